// 24-bit BMP encoding: a 14-byte file header, a 40-byte info header, rows.
#include "tools/datagen/Bmp.h"

namespace datagen {

namespace {

// Appends the low bytes of value, least significant first, using shifts so that the host's byte
// order plays no part. At most 4 bytes may be asked for, since a shift by 32 is undefined.
// Put(out, 54, 4) appends 54, 0, 0, 0.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Image& image) {
    // Rounds the row up to a multiple of four: width 5 gives 15 bytes, 15 + 3 = 18, and clearing
    // the low two bits leaves 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put(out, 54 + pixelBytes, 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, static_cast<uint32_t>(image.width), 4);
    Put(out, static_cast<uint32_t>(image.height), 4);  // positive: bottom row first
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, 0, 4);  // no compression
    Put(out, pixelBytes, 4);
    Put(out, 2835, 4);  // 72 dots per inch
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            // Lowest byte first gives blue, green, red, the order a 24-bit bitmap stores.
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    return out;
}

bool WriteBmp(const Output& out, const std::string& gamePath, const Image& image) {
    return out.WriteBytes(gamePath, EncodeBmp(image));
}

}  // namespace datagen
