// Writes a picture as a PNG file, so that people can look at what a test drew
// (32-bit ARGB pixels, top row first, as the back-buffer read-back gives them;
// alpha is dropped). The data is stored uncompressed: no library needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

bool SavePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height);

// The folder under the build tree where tests leave their pictures (made when missing).
std::string PictureFolder();
// <picture folder>/<name>.png.
std::string ScreenshotPath(const std::string& name);

}  // namespace testsupport
