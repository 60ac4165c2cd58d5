#include "platform/d3dx/dds.h"

#include "platform/d3dx/pixels.h"
#include "platform/d3dx8.h"

#include <cstring>

namespace platform::d3dx {

namespace {

constexpr size_t kHeaderBytes = 4 + 124;  // "DDS " and the surface description
constexpr uint32_t kSizeOfDescription = 124, kSizeOfPixelFormat = 32;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1, kPixelAlphaOnly = 0x2, kPixelFourCC = 0x4, kPixelRgb = 0x40, kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200, kCaps2Volume = 0x200000;

// Builds the value byte by byte, low byte first, so neither alignment nor host byte order matters.
uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

struct PixelFormat {
    uint32_t flags, fourCC, bits, r, g, b, a;
};

// A format of our own for the layout, or UNKNOWN when the masks name none.
D3DFORMAT Match(const PixelFormat& pf) {
    // The alpha mask counts only when a flag announces alpha; otherwise 32-bit data matches
    // X8R8G8B8 whatever that field holds.
    const uint32_t a = (pf.flags & (kPixelAlpha | kPixelAlphaOnly)) ? pf.a : 0;
    static const D3DFORMAT candidates[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_R5G6B5,
                                           D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
                                           D3DFMT_R3G3B2,   D3DFMT_A8R3G3B2, D3DFMT_L8,       D3DFMT_A8L8,
                                           D3DFMT_A4L4,     D3DFMT_A8};
    for (D3DFORMAT f : candidates) {
        const MaskLayout l = LayoutOf(f);
        const bool luminance = (pf.flags & kPixelLuminance) != 0;
        // Luminance layouts compare only the red mask, which carries the grey channel. The last
        // test keeps a header with no masks from matching.
        if (l.bytes * 8 == pf.bits && l.a == a && l.r == pf.r && l.luminance == luminance &&
            (luminance || (l.g == pf.g && l.b == pf.b)) && (pf.r || a))
            return f;
    }
    return D3DFMT_UNKNOWN;
}

// The block format a file code names, or UNKNOWN for a code this reader does
// not know. Codes go through this table, never a cast: a file may hold any
// 32-bit value, and most are no value of the format enumeration.
D3DFORMAT BlockFormatOf(uint32_t fourCC) {
    static constexpr struct {
        uint32_t code;
        D3DFORMAT format;
    } kKnown[] = {{MAKEFOURCC('D', 'X', 'T', '1'), D3DFMT_DXT1},
                  {MAKEFOURCC('D', 'X', 'T', '3'), D3DFMT_DXT3},
                  {MAKEFOURCC('D', 'X', 'T', '5'), D3DFMT_DXT5}};
    for (const auto& known : kKnown)
        if (known.code == fourCC) return known.format;
    return D3DFMT_UNKNOWN;
}

}  // namespace

HRESULT ReadDds(const uint8_t* data, size_t size, DdsImage* image) {
    *image = DdsImage();
    if (!data || size < kHeaderBytes || std::memcmp(data, "DDS ", 4) != 0) return D3DXERR_INVALIDDATA;
    const uint8_t* d = data + 4;
    if (U32(d) != kSizeOfDescription || U32(d + 72) != kSizeOfPixelFormat) return D3DXERR_INVALIDDATA;
    const uint32_t flags = U32(d + 4), height = U32(d + 8), width = U32(d + 12);
    const uint32_t mipCount = U32(d + 24), caps2 = U32(d + 108);
    const PixelFormat pf{U32(d + 76), U32(d + 80), U32(d + 84), U32(d + 88), U32(d + 92), U32(d + 96), U32(d + 100)};
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return D3DXERR_INVALIDDATA;
    if (caps2 & (kCaps2CubeMap | kCaps2Volume)) return D3DXERR_INVALIDDATA;

    UINT fullChain = 1;
    for (uint32_t s = width > height ? width : height; s > 1; s /= 2) ++fullChain;
    const UINT levels = (flags & kFlagMipMapCount) && mipCount > 0 ? mipCount : 1;
    if (levels > fullChain) return D3DXERR_INVALIDDATA;

    // The stored format, and the layout to decode when it has no format of ours.
    D3DFORMAT stored = D3DFMT_UNKNOWN;
    bool generic = false;
    MaskLayout layout{};
    if (pf.flags & kPixelFourCC) {
        stored = BlockFormatOf(pf.fourCC);
        if (stored == D3DFMT_UNKNOWN) return D3DXERR_INVALIDDATA;
    } else if (pf.flags & (kPixelRgb | kPixelLuminance | kPixelAlpha | kPixelAlphaOnly)) {
        if (pf.bits != 8 && pf.bits != 16 && pf.bits != 24 && pf.bits != 32) return D3DXERR_INVALIDDATA;
        stored = Match(pf);
        if (stored == D3DFMT_UNKNOWN) {
            // Other orders of the channels (A8B8G8R8 and the like) are read by their masks.
            generic = true;
            const uint32_t a = (pf.flags & (kPixelAlpha | kPixelAlphaOnly)) ? pf.a : 0;
            layout = MaskLayout{pf.bits / 8, a, pf.r, pf.g, pf.b, (pf.flags & kPixelLuminance) != 0};
            if (!pf.r && !pf.g && !pf.b) return D3DXERR_INVALIDDATA;
        }
    } else {
        return D3DXERR_INVALIDDATA;
    }

    // Every level must lie inside the file before any of it is read.
    const D3DFORMAT sizing = generic ? D3DFMT_UNKNOWN : stored;
    auto levelBytes = [&](uint32_t w, uint32_t h) {
        return generic ? (uint64_t)w * h * layout.bytes : LevelBytes(sizing, w, h);
    };
    uint64_t needed = 0;
    for (UINT i = 0, w = width, h = height; i < levels; ++i, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
        needed += levelBytes(w, h);
    if (needed > size - kHeaderBytes) return D3DXERR_INVALIDDATA;

    image->format = generic ? (layout.a ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8) : stored;
    image->width = width;
    image->height = height;
    const uint8_t* p = data + kHeaderBytes;
    for (UINT i = 0, w = width, h = height; i < levels; ++i, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
        const size_t bytes = (size_t)levelBytes(w, h);
        if (generic) {
            const Image decoded = DecodeMasked(layout, p, (size_t)w * layout.bytes, w, h);
            std::vector<uint8_t> level((size_t)w * h * 4);
            Encode(decoded, image->format, level.data(), (size_t)w * 4);
            image->levels.push_back(std::move(level));
        } else {
            image->levels.emplace_back(p, p + bytes);
        }
        p += bytes;
    }
    return D3D_OK;
}

}  // namespace platform::d3dx
