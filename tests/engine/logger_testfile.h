// File names of their own for each test, so that tests run side by side in
// one working directory do not write into each other's files.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace enginetest {

inline std::string PerTestFile(const std::string& stem, const std::string& extension) {
    std::string name = stem;
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ' ') c = '_';
    return name + extension;
}

}  // namespace enginetest
