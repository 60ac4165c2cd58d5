// Pictures of drawn screens for people to look at: 32-bit ARGB pixels (top
// row first, as ReadBackBuffer gives them) written as an 8-bit RGB PNG.
//
//   std::vector<uint32_t> pixels = device.ReadBack();
//   SavePng(ScreenshotPath("gui-screen"), pixels, width, height);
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
