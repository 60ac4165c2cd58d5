// The mesh behind ID3DXMesh: geometry in the device's vertex and index
// buffers, faces sorted by attribute (subset) with an attribute table, and a
// memory copy of positions and indices for the ray tests.
#pragma once

#include "platform/d3dx8.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::d3dx {

// Geometry as a loader produces it: packed vertices of one flexible vertex
// format (starting with an XYZ position), three indices and one attribute per face.
struct MeshData {
    DWORD fvf = D3DFVF_XYZ;
    std::vector<BYTE> vertices;
    std::vector<DWORD> indices;
    std::vector<DWORD> attributes;
};

class Mesh final : public ID3DXMesh {
public:
    // Checks the data (every index names a vertex), sorts the faces by
    // attribute keeping their order within a subset, and creates the buffers.
    static HRESULT Create(IDirect3DDevice8* device, DWORD options, MeshData data, ID3DXMesh** mesh);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT DrawSubset(DWORD attribId) override;
    DWORD GetNumFaces() override { return numFaces_; }
    DWORD GetNumVertices() override { return numVertices_; }
    DWORD GetFVF() override { return fvf_; }
    DWORD GetOptions() override { return options_; }
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** vb) override;
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** ib) override;
    HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override;
    HRESULT UnlockVertexBuffer() override;
    HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override;
    HRESULT UnlockIndexBuffer() override;
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) override;
    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override;

    // Calls f(face, p0, p1, p2) for every face, from the memory copy.
    void ForEachFace(
        const std::function<void(DWORD, const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&)>& f);

private:
    Mesh() = default;
    ~Mesh() override;
    void BuildAttributeTable();

    std::atomic<ULONG> refs_{1};
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DVertexBuffer8* vb_ = nullptr;
    IDirect3DIndexBuffer8* ib_ = nullptr;
    DWORD options_ = 0;
    DWORD fvf_ = 0;
    DWORD stride_ = 0;
    DWORD numVertices_ = 0;
    DWORD numFaces_ = 0;

    std::mutex mutex_;  // guards the memory copy and the lock pointers
    std::vector<D3DXVECTOR3> positions_;
    std::vector<DWORD> indices_;
    std::vector<DWORD> attributes_;
    std::vector<D3DXATTRIBUTERANGE> table_;
    BYTE* lockedVertices_ = nullptr;
    BYTE* lockedIndices_ = nullptr;
    bool vertexLockWrites_ = false;
    bool indexLockWrites_ = false;
};

}  // namespace platform::d3dx
