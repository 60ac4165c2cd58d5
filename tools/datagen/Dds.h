// Images and DDS texture files for the data set.
//
//   datagen::Image img(256, 256);              // 0xAARRGGBB pixels, top row first
//   img.At(x, y) = datagen::Argb(255, r, g, b);
//   datagen::WriteDds(out, "data\\Textures\\grass.dds", img, datagen::DdsFormat::R5G6B5);
//
// Files are uncompressed DDS (the "DDS " magic, a 124-byte header, then each
// level's rows top first, tightly packed). With Mips::Full the file holds the
// whole chain down to 1 x 1, each level the 2 x 2 box average of the one above
// (so a tileable image stays tileable at every level).
#pragma once

#include "tools/datagen/DataSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

inline uint32_t Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}
// Channels given as 0..1 floats, rounded and clamped.
uint32_t ArgbF(float a, float r, float g, float b);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row y at y * width

    Image() = default;
    Image(int w, int h, uint32_t fill = 0xFF000000) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class DdsFormat {
    A8R8G8B8,  // 32-bit with alpha
    X8R8G8B8,  // 32-bit, alpha ignored (written as 0xFF)
    R5G6B5,    // 16-bit, alpha dropped
};
enum class Mips { None, Full };

// The level below: half size (at least 1) by 2 x 2 box average of every channel.
Image HalveImage(const Image& image);
// The image and every level below it down to 1 x 1.
std::vector<Image> MipChain(const Image& image);
// Number of levels of a full chain for this size (256 x 256 -> 9, 512 x 256 -> 10).
int FullMipCount(int width, int height);

std::vector<uint8_t> EncodeDds(const Image& image, DdsFormat format, Mips mips = Mips::Full);
bool WriteDds(const Output& out, const std::string& gamePath, const Image& image, DdsFormat format,
              Mips mips = Mips::Full);

// Reading back what EncodeDds writes (the three formats above); for checks and tests.
struct DdsFile {
    DdsFormat format = DdsFormat::A8R8G8B8;
    std::vector<Image> levels;  // decoded to 0xAARRGGBB (alpha 0xFF for X8 and R5G6B5)
};
// False (with a reason) for anything that is not a well-formed file of those formats.
bool DecodeDds(const std::vector<uint8_t>& bytes, DdsFile* file, std::string* error = nullptr);

}  // namespace datagen
