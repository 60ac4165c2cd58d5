// Test hooks that reach into a device: read-back and call counters.
#include "platform/d3d8/Device.h"
#include "platform/testing.h"

#include <cstdio>

namespace platform::testing {

namespace {
// Gives null for a null pointer and for a device of another class; the hooks below test for that
// instead of failing.
d3d8::Device* Ours(IDirect3DDevice8* device) { return dynamic_cast<d3d8::Device*>(device); }

// Low byte first, as bitmaps need it whatever the machine's own order: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

bool ReadBackBuffer(IDirect3DDevice8* device, std::vector<uint32_t>* pixels, UINT* width, UINT* height) {
    d3d8::Device* ours = Ours(device);
    return ours && pixels && ours->ReadBack(pixels, width, height);
}

bool SaveBackBufferBMP(IDirect3DDevice8* device, const char* path) {
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    if (!path || !ReadBackBuffer(device, &pixels, &w, &h)) return false;
    // 24-bit bottom-up bitmap, rows padded to four bytes.
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    // The whole file is built in memory first, so nothing is created on disk when the read-back
    // fails.
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    // 54 bytes of headers (14 + 40) and then the pixels. A 5 x 2 image has 15 bytes of colour per
    // row, padded to 16, so the file takes 54 + 32 = 86 bytes.
    Put32(file, 54 + rowBytes * h);
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, w);
    // A positive height marks the rows as bottom-up, which is why the loop below starts with the
    // last one.
    Put32(file, h);
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);
    Put32(file, rowBytes * h);
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    for (UINT y = h; y-- > 0;) {
        const size_t start = file.size();
        for (UINT x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * w + x];
            // Pixels are ARGB, so the low byte is blue. The file wants blue, green, red; alpha is
            // dropped.
            file.push_back(uint8_t(p));
            file.push_back(uint8_t(p >> 8));
            file.push_back(uint8_t(p >> 16));
        }
        file.resize(start + rowBytes, 0);
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The file is closed even after a short write, and a failing close counts too, since buffered
    // bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

DeviceCounters GetDeviceCounters(IDirect3DDevice8* device) {
    d3d8::Device* ours = Ours(device);
    return ours ? ours->Counters() : DeviceCounters{};
}

void ResetDeviceCounters(IDirect3DDevice8* device) {
    if (d3d8::Device* ours = Ours(device)) ours->ResetCounters();
}

}  // namespace platform::testing
