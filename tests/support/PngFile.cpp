// PNG: signature, IHDR, one IDAT of stored deflate blocks, IEND.
#include "tests/support/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace testsupport {

namespace {

// Returns the running remainder without the final inversion; PutChunk applies that itself.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction turns the low bit into a mask: 1 gives 0xFFFFFFFF and the polynomial is
        // mixed in, 0 gives 0 and only the shift remains.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void PutBig(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts the body alone, while the checksum covers the four type characters and the
// body.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    PutBig(out, uint32_t(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig(out, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks, each at most 65535 bytes.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // Runs at least once, so empty input still yields a final block. 70000 bytes become blocks of
    // 65535 and 4465, only the second flagged as last.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        // Deflate wants the length low byte first, then its complement, unlike the big-endian
        // numbers elsewhere in a PNG.
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the raw bytes, without block headers; reducing at each step keeps both sums
    // within 16 bits for the packing below.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig(out, (b << 16) | a);
    return out;
}

}  // namespace

bool SavePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height) {
    // Surplus pixels are accepted and ignored. Widening before the multiplication keeps large
    // sizes from wrapping at 32 bits.
    if (width == 0 || height == 0 || pixels.size() < size_t(width) * height) return false;
    std::vector<uint8_t> raw;
    // One filter byte plus three per pixel in each row: 2 x 2 pixels take 14 bytes.
    raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
    for (unsigned y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    std::vector<uint8_t> header;
    PutBig(header, width);
    PutBig(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", Stored(raw));
    PutChunk(file, "IEND", {});

    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closing comes first so that it happens even after a short write; it also flushes, so its
    // failure counts too.
    return fclose(f) == 0 && written;
}

std::string PictureFolder() {
    const std::filesystem::path folder = std::filesystem::path(TESS_BINARY_DIR) / "pictures";
    // A failure here surfaces later, when SavePng cannot open its file and returns false.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

std::string ScreenshotPath(const std::string& name) {
    return (std::filesystem::path(PictureFolder()) / (name + ".png")).string();
}

}  // namespace testsupport
