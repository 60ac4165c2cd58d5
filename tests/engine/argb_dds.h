// Uncompressed 32-bit DDS textures that tests write texel by texel.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// A width x height A8R8G8B8 texture without mipmaps; texel(x, y) gives the
// ARGB of column x in row y, row 0 lying at v = 0 and column 0 at u = 0.
inline void WriteArgbDds(const std::string& path, uint32_t width, uint32_t height,
                         const std::function<uint32_t(uint32_t, uint32_t)>& texel) {
    std::vector<uint32_t> words(31, 0);
    words[0] = 124;              // header size
    words[1] = 0x100F;           // caps, height, width, pitch, pixel format
    words[2] = height;
    words[3] = width;
    words[4] = width * 4;        // pitch
    words[18] = 32;              // pixel format size
    words[19] = 0x41;            // RGB with alpha
    words[21] = 32;              // bits per texel
    words[22] = 0x00FF0000u;     // red, green, blue and alpha masks
    words[23] = 0x0000FF00u;
    words[24] = 0x000000FFu;
    words[25] = 0xFF000000u;
    words[26] = 0x1000;          // texture
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) words.push_back(texel(x, y));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write("DDS ", 4);
    file.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
}

}  // namespace enginetest
