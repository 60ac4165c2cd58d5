// Surface formats the device keeps in memory, and the sizes of their levels and rows.
#pragma once

#include "platform/d3d8.h"

#include <cstddef>

namespace platform::d3d8 {

struct FormatInfo {
    bool texture = false;      // may be a texture format
    bool compressed = false;   // 4 x 4 blocks
    UINT bytes = 0;            // bytes per pixel, or per block when compressed
    bool alpha = false;        // carries an alpha channel
};
FormatInfo DescribeFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
bool DepthHasStencil(D3DFORMAT format);

// Bytes of one row of pixels (or of blocks) and of a whole level.
UINT RowPitch(D3DFORMAT format, UINT width);
UINT RowCount(D3DFORMAT format, UINT height);
size_t LevelSize(D3DFORMAT format, UINT width, UINT height);
// Levels of a full chain down to 1 x 1.
UINT FullChainLevels(UINT width, UINT height);

}  // namespace platform::d3d8
