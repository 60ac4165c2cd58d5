// The level's dynamic vertex and index buffers seen as one batch of overlay
// shapes: both locked whole with discard, shapes appended with indices
// relative to their own first vertex, drawn and refilled when full. The
// overlays (selection boxes, placement footprint, chunk outlines, paths)
// fill it; it never writes past either buffer's capacity, and a failed lock
// leaves nothing locked and no pointer to write through.
#pragma once

#include "engine/terrain/TerrainChunkData.h"
#include "platform/d3d8.h"

class OverlayBatch {
public:
    OverlayBatch(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vb, IDirect3DIndexBuffer8* ib,
                 unsigned int vertexCapacity, unsigned int indexCapacity);
    // Unlocks what is still locked; draws nothing.
    ~OverlayBatch();

    OverlayBatch(const OverlayBatch&) = delete;
    OverlayBatch& operator=(const OverlayBatch&) = delete;

    // Both buffers, discarding their contents; counts back to 0. False, with
    // neither locked, when a lock fails.
    bool Lock();
    void Unlock();
    // Room for this many more vertices and indices.
    bool Fits(unsigned int vertices, unsigned int indices) const;
    // Appends the shape; false (nothing written) when it does not fit or
    // nothing is locked.
    bool Add(const TERRAIN_FVF_VERTEX1* shapeVertices, unsigned int vertexCount, const WORD* shapeIndices,
             unsigned int indexCount);
    // Unlocks and draws what is held (primitives of `type`, `perPrimitive`
    // indices each); nothing is drawn when either count is 0.
    void Draw(D3DPRIMITIVETYPE type, unsigned int perPrimitive);

    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;

private:
    IDirect3DDevice8* device;
    IDirect3DVertexBuffer8* vb;
    IDirect3DIndexBuffer8* ib;
    unsigned int vertexCapacity, indexCapacity;
    TERRAIN_FVF_VERTEX1* vertices = nullptr;
    WORD* indices = nullptr;
};
