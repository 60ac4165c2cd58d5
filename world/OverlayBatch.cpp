/*
 * Gathers many small indexed shapes into one vertex and one index buffer so that they go out in a
 * single draw call. The two data pointers double as the lock state: Lock sets both or neither, Add
 * writes only while both are set, and Draw gives them up before the device reads the buffers. A
 * caller locks, adds until a shape no longer fits, draws, then locks again, which starts the
 * counts from 0.
 */
#include "world/OverlayBatch.h"

#include <algorithm>

OverlayBatch::OverlayBatch(IDirect3DDevice8* d, IDirect3DVertexBuffer8* v, IDirect3DIndexBuffer8* i,
                           unsigned int vCapacity, unsigned int iCapacity)
    : device(d), vb(v), ib(i), vertexCapacity(vCapacity), indexCapacity(iCapacity) {}

OverlayBatch::~OverlayBatch() { Unlock(); }

bool OverlayBatch::Lock() {
    Unlock();
    vertexCount = indexCount = 0;
    BYTE* vData = nullptr;
    BYTE* iData = nullptr;
    if (!vb || !ib || FAILED(vb->Lock(0, 0, &vData, D3DLOCK_DISCARD)) || !vData) return false;
    if (FAILED(ib->Lock(0, 0, &iData, D3DLOCK_DISCARD)) || !iData) {
        vb->Unlock();
        return false;
    }
    vertices = reinterpret_cast<TERRAIN_FVF_VERTEX1*>(vData);
    indices = reinterpret_cast<WORD*>(iData);
    return true;
}

void OverlayBatch::Unlock() {
    if (vertices) vb->Unlock();
    if (indices) ib->Unlock();
    vertices = nullptr;
    indices = nullptr;
}

bool OverlayBatch::Fits(unsigned int moreVertices, unsigned int moreIndices) const {
    return vertexCount + moreVertices <= vertexCapacity && indexCount + moreIndices <= indexCapacity;
}

bool OverlayBatch::Add(const TERRAIN_FVF_VERTEX1* shapeVertices, unsigned int n, const WORD* shapeIndices,
                       unsigned int m) {
    if (!vertices || !indices || !Fits(n, m)) return false;
    std::copy(shapeVertices, shapeVertices + n, vertices + vertexCount);
    // Shape indices count from the shape's own first vertex: with 8 vertices already held, index 2
    // is stored as 10.
    for (unsigned int j = 0; j < m; ++j) indices[indexCount + j] = static_cast<WORD>(vertexCount + shapeIndices[j]);
    vertexCount += n;
    indexCount += m;
    return true;
}

void OverlayBatch::Draw(D3DPRIMITIVETYPE type, unsigned int perPrimitive) {
    Unlock();
    if (vertexCount == 0 || indexCount == 0 || !device) return;
    device->DrawIndexedPrimitive(type, 0, vertexCount, 0, indexCount / perPrimitive);
}
