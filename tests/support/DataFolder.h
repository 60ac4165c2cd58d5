// A fresh folder under the working directory with the generated data set
// linked in as "data", made the working directory until destroyed, so code
// that opens game paths ("data\music\...") finds the data set and files a
// test writes alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class DataFolder {
public:
    DataFolder() {
        namespace fs = std::filesystem;
        previous_ = fs::current_path().string();
        std::string pattern = (fs::current_path() / "data-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make a folder under " << previous_;
            return;
        }
        path_ = pattern;
        std::error_code error;
        fs::create_directory_symlink(fs::path(TESS_DATA_SET_DIR) / "data", fs::path(path_) / "data", error);
        EXPECT_FALSE(error) << error.message();
        fs::current_path(path_);
    }
    ~DataFolder() {
        if (path_.empty()) return;
        std::filesystem::current_path(previous_);
        std::error_code error;
        std::filesystem::remove_all(path_, error);  // the link goes, not the data set
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(std::filesystem::path(path_) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) const {
        Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    std::string previous_;
    std::string path_;
};
