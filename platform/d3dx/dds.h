// Our reader of DirectDraw surface files: a 2D texture with its mip chain,
// uncompressed (16-, 24- and 32-bit layouts, others by their bit masks) or DXT1/3/5.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>
#include <vector>

namespace platform::d3dx {

struct DdsImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;  // the format of `levels` (layouts with no format of their own arrive as A8R8G8B8 or X8R8G8B8)
    UINT width = 0;
    UINT height = 0;
    std::vector<std::vector<uint8_t>> levels;  // level i: rows tightly packed, RowBytes apart
};

// D3DXERR_INVALIDDATA for anything but a well-formed 2D texture whose every
// level lies inside the file; nothing is read before that is checked.
HRESULT ReadDds(const uint8_t* data, size_t size, DdsImage* image);

}  // namespace platform::d3dx
