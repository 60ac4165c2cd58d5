// A fresh output folder for generator tests, removed afterwards, and reading
// back what a generator wrote.
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Dds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ArtOutput {
public:
    ArtOutput() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("tess-art-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~ArtOutput() { std::filesystem::remove_all(root_); }
    ArtOutput(const ArtOutput&) = delete;
    ArtOutput& operator=(const ArtOutput&) = delete;

    datagen::Output Out() const { return datagen::Output(root_.string()); }
    const std::filesystem::path& Root() const { return root_; }

    std::vector<uint8_t> Bytes(const std::string& gamePath) const {
        std::ifstream file(Out().PathFor(gamePath), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
    // Decodes a DDS file the generator wrote; fails the test when it is not one.
    datagen::DdsFile Dds(const std::string& gamePath) const {
        datagen::DdsFile dds;
        std::string why;
        EXPECT_TRUE(datagen::DecodeDds(Bytes(gamePath), &dds, &why)) << gamePath << ": " << why;
        return dds;
    }

private:
    std::filesystem::path root_;
};
