/*
 * Turns a vertex format code into byte offsets by walking the elements in their fixed order with a
 * running offset, and counts the vertices a primitive list needs. The layout is marked valid only
 * at the very end, so each early return hands back a refused format.
 */
#include "platform/d3d8/VertexFormat.h"

namespace platform::d3d8 {

VertexLayout DecodeVertexFormat(DWORD fvf) {
    VertexLayout layout;
    if (fvf & D3DFVF_RESERVED0) return layout;
    UINT offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case 0: break;
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
        offset = 16;
        layout.pretransformed = true;
        break;
    // The codes go up in steps of 2: XYZB3 lies 4 above XYZB1, so 4 / 2 + 1 = 3 weights and an
    // offset of 12 + 12 = 24.
    default:
        // XYZB1 .. XYZB5: the position, then 1 to 5 blend weights.
        offset = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) / 2 + 1);
        break;
    }
    layout.hasPosition = offset != 0;
    if (fvf & D3DFVF_NORMAL) {
        // Vertices already in screen space cannot carry a normal; the layout stays invalid.
        if (layout.pretransformed) return layout;
        layout.normal = int(offset);
        offset += 12;
    }
    // The point size is stepped over but its offset is not recorded.
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = int(offset);
        offset += 4;
    }
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The field can hold more than 8, but the layout arrays cannot.
    if (sets > 8) return layout;
    layout.texSets = sets;
    for (UINT i = 0; i < sets; ++i) {
        // Two bits per set, starting at bit 16. Code 0 means two floats, so a format that sets
        // none of these bits has ordinary 2D coordinates.
        static constexpr UINT kSizes[4] = {2, 3, 4, 1};
        layout.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout.texOffset[i] = offset;
        offset += 4 * layout.texSize[i];
    }
    // Position, normal, diffuse and one 2D set give offsets 0, 12, 24 and 28 and a stride of 36.
    layout.stride = offset;
    layout.valid = true;
    return layout;
}

// Strips and fans share vertices: 4 triangles take 12 elements as a list but 6 as a strip.
UINT ElementsForPrimitives(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
    }
}

}  // namespace platform::d3d8
