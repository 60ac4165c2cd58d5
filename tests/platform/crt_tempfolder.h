// A fresh folder under /tmp for one test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace crttest {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/tess-files-XXXXXX";
        // mkdtemp fills in the X's in place, so pattern must be a writable array. On failure path_
        // stays empty and the destructor removes nothing.
        if (mkdtemp(pattern)) path_ = pattern;
        EXPECT_FALSE(path_.empty());
    }
    ~TempFolder() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    // A copy's destructor would delete the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    void MakeFolder(const std::string& relative) const {
        EXPECT_EQ(mkdir((path_ + "/" + relative).c_str(), 0755), 0) << relative;
    }
    // The temporary stream closes, and so flushes, at the end of the statement.
    void Write(const std::string& relative, const char* text) const { std::ofstream(path_ + "/" + relative) << text; }

private:
    std::string path_;
};

}  // namespace crttest
