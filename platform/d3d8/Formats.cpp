/*
 * Describes pixel formats and works out how much memory their images take. DescribeFormat is the
 * one table; RowPitch and RowCount read it, and LevelSize multiplies their results. Depth formats
 * have no row there and are recognised by separate functions.
 */
#include "platform/d3d8/Formats.h"

#include <algorithm>

namespace platform::d3d8 {

// The byte count is per pixel for plain formats but per 4x4 block for the DXT ones.
FormatInfo DescribeFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return {true, false, 4, true};
    case D3DFMT_X8R8G8B8: return {true, false, 4, false};
    case D3DFMT_R8G8B8: return {true, false, 3, false};
    case D3DFMT_R5G6B5: return {true, false, 2, false};
    case D3DFMT_X1R5G5B5: return {true, false, 2, false};
    case D3DFMT_A1R5G5B5: return {true, false, 2, true};
    case D3DFMT_A4R4G4B4: return {true, false, 2, true};
    case D3DFMT_X4R4G4B4: return {true, false, 2, false};
    case D3DFMT_A8: return {true, false, 1, true};
    case D3DFMT_L8: return {true, false, 1, false};
    case D3DFMT_A8L8: return {true, false, 2, true};
    case D3DFMT_DXT1: return {true, true, 8, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return {true, true, 16, true};
    default: return {};
    }
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D16:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: return true;
    default: return false;
    }
}

bool DepthHasStencil(D3DFORMAT format) {
    return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4;
}

UINT RowPitch(D3DFORMAT format, UINT width) {
    FormatInfo info = DescribeFormat(format);
    // Rounds up to whole blocks: DXT1 at width 5 needs 2 blocks, so 16 bytes.
    if (info.compressed) return std::max<UINT>(1, (width + 3) / 4) * info.bytes;
    return width * info.bytes;
}

UINT RowCount(D3DFORMAT format, UINT height) {
    return DescribeFormat(format).compressed ? std::max<UINT>(1, (height + 3) / 4) : height;
}

size_t LevelSize(D3DFORMAT format, UINT width, UINT height) {
    // Widened before multiplying, so a 64-bit build does not wrap at 32 bits.
    return size_t(RowPitch(format, width)) * RowCount(format, height);
}

UINT FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    // Each side halves but stops at 1: 8x2, 4x1, 2x1, 1x1 gives 4 levels.
    while (width > 1 || height > 1) {
        width = std::max<UINT>(1, width / 2);
        height = std::max<UINT>(1, height / 2);
        ++levels;
    }
    return levels;
}

}  // namespace platform::d3d8
