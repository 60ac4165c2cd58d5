// Texel formats the texture loader reads and writes: uncompressed layouts
// described by bit masks, and the DXT1/3/5 block formats. Images travel
// between formats as 32-bit ARGB (0xAARRGGBB), top row first.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>
#include <vector>

namespace platform::d3dx {

struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> texels;  // width * height
};

// An uncompressed layout: bytes per texel and the mask of each channel
// (luminance formats put their mask in red and set luminance).
struct MaskLayout {
    UINT bytes;
    uint32_t a, r, g, b;
    bool luminance;
};

// Larger sides than any device takes; also keeps every size sum read from a
// file far from overflowing.
constexpr uint32_t kMaxImageSide = 16384;

// False for formats the loader does not read or write.
bool IsKnownFormat(D3DFORMAT format);
bool IsBlockFormat(D3DFORMAT format);
bool FormatHasAlpha(D3DFORMAT format);
// The layout of an uncompressed known format.
MaskLayout LayoutOf(D3DFORMAT format);

// Bytes in one row of texels (block formats: one row of 4 x 4 blocks) and the
// number of such rows. 64-bit so that sizes read from files cannot overflow.
uint64_t RowBytes(D3DFORMAT format, uint64_t width);
uint64_t RowCount(D3DFORMAT format, uint64_t height);
uint64_t LevelBytes(D3DFORMAT format, uint64_t width, uint64_t height);

// Rows are `pitch` bytes apart in the source or destination.
Image Decode(D3DFORMAT format, const uint8_t* data, size_t pitch, UINT width, UINT height);
Image DecodeMasked(const MaskLayout& layout, const uint8_t* data, size_t pitch, UINT width, UINT height);
void Encode(const Image& image, D3DFORMAT format, uint8_t* data, size_t pitch);

// The next smaller mip level: each texel the mean of a 2 x 2 box (or 2 x 1 once one side is 1).
Image HalfSize(const Image& image);
// A new size with a D3DX_FILTER_* choice: NONE copies into the top-left corner
// (transparent black elsewhere), POINT takes the nearest texel, the others a tent filter.
Image Resample(const Image& image, UINT width, UINT height, DWORD filter);

}  // namespace platform::d3dx
