// Sends the game's log to a plain-text file for the life of the object, so a
// test can look for the lines that the code under test wrote.
#pragma once

#include "engine/Logger.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class LogCapture {
public:
    // The path is fixed at construction, so a test may change directory meanwhile.
    explicit LogCapture(const std::string& path = "captured-log.txt") : path_(std::filesystem::absolute(path).string()) {
        Logger::Destroy();
        Logger::Initialise(path_.c_str(), Logger::PLAIN);
    }
    ~LogCapture() { Logger::Destroy(); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line written since the capture began, without the opening banner.
    std::vector<std::string> Lines() const {
        std::ifstream file(path_);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line)) lines.push_back(line);
        if (!lines.empty() && lines.front().find("Opened a log file") != std::string::npos) lines.erase(lines.begin());
        return lines;
    }
    bool Has(const std::string& line) const {
        auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Lines that contain the text.
    size_t Count(const std::string& text) const {
        auto lines = Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    std::string path_;
};
