// Where each element of a flexible-vertex-format record lies.
#pragma once

#include "platform/d3d8.h"

namespace platform::d3d8 {

struct VertexLayout {
    bool valid = false;
    bool pretransformed = false;  // XYZRHW: x, y in back-buffer pixels, z depth, then 1/w
    bool hasPosition = false;
    UINT stride = 0;
    int normal = -1;              // byte offsets, -1 when absent
    int diffuse = -1;
    int specular = -1;
    UINT texSets = 0;
    UINT texOffset[8]{};
    UINT texSize[8]{};            // floats per set, 1..4
};

// False (and an invalid layout) for codes a fixed-function device refuses.
VertexLayout DecodeVertexFormat(DWORD fvf);

// Vertices (or indices) that primitiveCount primitives of the type take; 0 for
// an unknown type.
UINT ElementsForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);

}  // namespace platform::d3d8
