// ID3DXMesh on the device's vertex and index buffers.
#include "platform/d3dx/mesh.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace platform::d3dx {

namespace {

// These four bits apply to the mesh as a whole, so both buffers start from them before
// BufferPlacement adds the bits of their own group.
DWORD CommonUsage(DWORD options) {
    DWORD usage = 0;
    if (options & D3DXMESH_DONOTCLIP) usage |= D3DUSAGE_DONOTCLIP;
    if (options & D3DXMESH_POINTS) usage |= D3DUSAGE_POINTS;
    if (options & D3DXMESH_RTPATCHES) usage |= D3DUSAGE_RTPATCHES;
    if (options & D3DXMESH_NPATCHES) usage |= D3DUSAGE_NPATCHES;
    return usage;
}

// The usage and pool of one of the two buffers, from its group of option bits.
void BufferPlacement(DWORD options, DWORD systemMem, DWORD managed, DWORD writeOnly, DWORD dynamic,
                     DWORD software, DWORD* usage, D3DPOOL* pool) {
    *usage = CommonUsage(options);
    // The masks passed in pick the vertex or the index group of options, so one function serves
    // both buffers. For the pool, the managed bit wins over the system memory bit, and with
    // neither set the buffer goes to the default pool.
    if (options & writeOnly) *usage |= D3DUSAGE_WRITEONLY;
    if (options & dynamic) *usage |= D3DUSAGE_DYNAMIC;
    if (options & software) *usage |= D3DUSAGE_SOFTWAREPROCESSING;
    *pool = (options & managed) ? D3DPOOL_MANAGED : (options & systemMem) ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

}  // namespace

// Works in three stages: reject bad data, build the sorted memory copy, then fill the device
// buffers from it. The output pointer is cleared first and set only at the end, so a failing call
// with a valid output pointer leaves it null. On success the caller owns the single reference the
// object starts with.
HRESULT Mesh::Create(IDirect3DDevice8* device, DWORD options, MeshData data, ID3DXMesh** mesh) {
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    const DWORD stride = D3DXGetFVFVertexSize(data.fvf);
    // The stride test must come before the modulo, which would otherwise divide by zero. The
    // format must be plain XYZ because positions are later copied from the first bytes of each
    // vertex.
    if (!device || (data.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || stride == 0 ||
        data.vertices.size() % stride != 0 || data.indices.size() % 3 != 0 ||
        data.attributes.size() != data.indices.size() / 3)
        return D3DERR_INVALIDCALL;
    const size_t numVertices = data.vertices.size() / stride;
    const size_t numFaces = data.attributes.size();
    // Bounding the count by the stride keeps the vertex byte size within 32 bits, as the UINT cast
    // at buffer creation requires.
    if (numVertices == 0 || numFaces == 0 || numVertices > 0xFFFFFFFFu / stride) return D3DERR_INVALIDCALL;
    for (DWORD index : data.indices)
        if (index >= numVertices) return D3DERR_INVALIDCALL;

    // Faces by subset, in file order within each subset.
    std::vector<DWORD> order(numFaces);
    std::iota(order.begin(), order.end(), 0u);
    // Sorts face numbers rather than faces, so indices and attributes can be gathered by the same
    // order. Attributes 1, 0, 1, 0 give the order 1, 3, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](DWORD a, DWORD b) { return data.attributes[a] < data.attributes[b]; });

    Mesh* m = new Mesh();
    m->fvf_ = data.fvf;
    m->stride_ = stride;
    m->numVertices_ = (DWORD)numVertices;
    m->numFaces_ = (DWORD)numFaces;
    m->options_ = options;
    // With 65535 vertices the largest index is 65534 and 16 bits are enough; one vertex more
    // forces the 32-bit flag even if the caller did not ask for it.
    if (numVertices > 0xFFFF) m->options_ |= D3DXMESH_32BIT;
    m->indices_.resize(numFaces * 3);
    m->attributes_.resize(numFaces);
    for (size_t f = 0; f < numFaces; ++f) {
        std::copy_n(&data.indices[order[f] * 3], 3, &m->indices_[f * 3]);
        m->attributes_[f] = data.attributes[order[f]];
    }
    m->positions_.resize(numVertices);
    for (size_t v = 0; v < numVertices; ++v)
        std::memcpy(&m->positions_[v], &data.vertices[v * stride], sizeof(D3DXVECTOR3));
    m->BuildAttributeTable();
    // The reference is taken before any buffer is created, because a failure below goes through
    // Release and the destructor gives it back.
    m->device_ = device;
    device->AddRef();

    DWORD usage;
    D3DPOOL pool;
    BufferPlacement(options, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED, D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC,
                    D3DXMESH_VB_SOFTWAREPROCESSING, &usage, &pool);
    BYTE* p = nullptr;
    HRESULT hr = device->CreateVertexBuffer((UINT)data.vertices.size(), usage, data.fvf, pool, &m->vb_);
    if (SUCCEEDED(hr)) hr = m->vb_->Lock(0, 0, &p, 0);
    if (SUCCEEDED(hr)) {
        std::memcpy(p, data.vertices.data(), data.vertices.size());
        m->vb_->Unlock();
        BufferPlacement(options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED, D3DXMESH_IB_WRITEONLY,
                        D3DXMESH_IB_DYNAMIC, D3DXMESH_IB_SOFTWAREPROCESSING, &usage, &pool);
        // Reads the mesh's own options, not the parameter, since the 32-bit flag may have been
        // added above. UnlockIndexBuffer tests the same flag and so reads the width written here.
        const bool wide = (m->options_ & D3DXMESH_32BIT) != 0;
        hr = device->CreateIndexBuffer((UINT)(m->indices_.size() * (wide ? 4 : 2)), usage,
                                       wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool, &m->ib_);
        if (SUCCEEDED(hr)) hr = m->ib_->Lock(0, 0, &p, 0);
        if (SUCCEEDED(hr)) {
            for (size_t i = 0; i < m->indices_.size(); ++i) {
                if (wide) {
                    std::memcpy(p + i * 4, &m->indices_[i], 4);
                } else {
                    const WORD w = (WORD)m->indices_[i];
                    std::memcpy(p + i * 2, &w, 2);
                }
            }
            m->ib_->Unlock();
        }
    }
    // The count is still one here, so Release destroys the mesh together with whichever buffers
    // were made.
    if (FAILED(hr)) {
        m->Release();
        return hr;
    }
    *mesh = m;
    return D3D_OK;
}

// The pointers start out null and are tested because Create can fail before either buffer exists.
Mesh::~Mesh() {
    if (ib_) ib_->Release();
    if (vb_) vb_->Release();
    if (device_) device_->Release();
}

ULONG Mesh::AddRef() { return ++refs_; }

ULONG Mesh::Release() {
    // The new count is kept in a local because members may not be read after the delete. The
    // decrement is atomic, so just one caller sees zero.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Relies on the faces already being sorted: equal attributes are then adjacent, and each run
// becomes one range. Attributes 0, 0, 1 give subset 0 from face 0 with two faces and subset 1 from
// face 2 with one.
void Mesh::BuildAttributeTable() {
    table_.clear();
    for (DWORD f = 0; f < numFaces_; ++f) {
        if (table_.empty() || table_.back().AttribId != attributes_[f]) {
            table_.push_back(D3DXATTRIBUTERANGE{attributes_[f], f, 0, 0, 0});
        }
        table_.back().FaceCount++;
    }
    // The vertex range spans the smallest to the largest index of the subset, including vertices
    // between them that it does not use. Indices 4, 9, 6 give start 4 and count 6.
    for (D3DXATTRIBUTERANGE& range : table_) {
        auto first = indices_.begin() + range.FaceStart * 3;
        auto [lo, hi] = std::minmax_element(first, first + range.FaceCount * 3);
        range.VertexStart = *lo;
        range.VertexCount = *hi - *lo + 1;
    }
}

HRESULT Mesh::DrawSubset(DWORD attribId) {
    D3DXATTRIBUTERANGE range{};
    {
        // The range is copied out under the lock, so the mutex is not held during the device
        // calls.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(table_.begin(), table_.end(),
                               [attribId](const D3DXATTRIBUTERANGE& r) { return r.AttribId == attribId; });
        if (it == table_.end()) return D3D_OK;  // a subset without faces draws nothing
        range = *it;
    }
    // In Direct3D 8 a flexible vertex format code serves as the handle of a fixed-function vertex
    // shader. Each step runs only if the one before succeeded, and the first failure is returned.
    HRESULT hr = device_->SetVertexShader(fvf_);
    if (SUCCEEDED(hr)) hr = device_->SetStreamSource(0, vb_, stride_);
    // The base vertex is 0 because the stored indices count from the start of the vertex buffer.
    if (SUCCEEDED(hr)) hr = device_->SetIndices(ib_, 0);
    if (SUCCEEDED(hr))
        hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, range.VertexStart, range.VertexCount,
                                           range.FaceStart * 3, range.FaceCount);
    return hr;
}

HRESULT Mesh::GetDevice(IDirect3DDevice8** device) {
    if (!device) return D3DERR_INVALIDCALL;
    // The returned pointer carries its own reference, which the caller must release; the two
    // buffer getters below do the same.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT Mesh::GetVertexBuffer(IDirect3DVertexBuffer8** vb) {
    if (!vb) return D3DERR_INVALIDCALL;
    vb_->AddRef();
    *vb = vb_;
    return D3D_OK;
}

HRESULT Mesh::GetIndexBuffer(IDirect3DIndexBuffer8** ib) {
    if (!ib) return D3DERR_INVALIDCALL;
    ib_->AddRef();
    *ib = ib_;
    return D3D_OK;
}

HRESULT Mesh::LockVertexBuffer(DWORD flags, BYTE** data) {
    if (!data) return D3DERR_INVALIDCALL;
    const HRESULT hr = vb_->Lock(0, 0, data, flags);
    if (SUCCEEDED(hr)) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pointer is remembered so that UnlockVertexBuffer can read back what was written. A
        // read-only lock is noted so that the copy is skipped.
        lockedVertices_ = *data;
        vertexLockWrites_ = (flags & D3DLOCK_READONLY) == 0;
    }
    return hr;
}

// Takes what the caller wrote into the memory copy before the buffer is unlocked.
HRESULT Mesh::UnlockVertexBuffer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the leading position of each vertex is taken; the other components live in the
        // device buffer alone.
        if (lockedVertices_ && vertexLockWrites_) {
            for (DWORD v = 0; v < numVertices_; ++v)
                std::memcpy(&positions_[v], lockedVertices_ + (size_t)v * stride_, sizeof(D3DXVECTOR3));
        }
        lockedVertices_ = nullptr;
    }
    return vb_->Unlock();
}

HRESULT Mesh::LockIndexBuffer(DWORD flags, BYTE** data) {
    if (!data) return D3DERR_INVALIDCALL;
    const HRESULT hr = ib_->Lock(0, 0, data, flags);
    if (SUCCEEDED(hr)) {
        std::lock_guard<std::mutex> lock(mutex_);
        lockedIndices_ = *data;
        indexLockWrites_ = (flags & D3DLOCK_READONLY) == 0;
    }
    return hr;
}

HRESULT Mesh::UnlockIndexBuffer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The whole index list is read back, at the width chosen in Create, while the locked
        // pointer is still valid. The values are not range-checked here, which is why ForEachFace
        // tests them.
        if (lockedIndices_ && indexLockWrites_) {
            const bool wide = (options_ & D3DXMESH_32BIT) != 0;
            for (size_t i = 0; i < indices_.size(); ++i) {
                if (wide) {
                    std::memcpy(&indices_[i], lockedIndices_ + i * 4, 4);
                } else {
                    WORD w;
                    std::memcpy(&w, lockedIndices_ + i * 2, 2);
                    indices_[i] = w;
                }
            }
        }
        lockedIndices_ = nullptr;
    }
    return ib_->Unlock();
}

HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller's array must hold every range; passing a null table first yields the count
    // needed.
    if (table) std::copy(table_.begin(), table_.end(), table);
    if (tableSize) *tableSize = (DWORD)table_.size();
    return D3D_OK;
}

HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    return D3D_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() { return D3D_OK; }

void Mesh::ForEachFace(
    const std::function<void(DWORD, const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&)>& f) {
    // The mutex stays held while f runs and is not recursive, so f must not call back into
    // DrawSubset, GetAttributeTable or the vertex and index lock methods of this mesh.
    std::lock_guard<std::mutex> lock(mutex_);
    for (DWORD face = 0; face < numFaces_; ++face) {
        const DWORD* i = &indices_[face * 3];
        // Indices written through a lock are not trusted to stay in range.
        if (i[0] >= numVertices_ || i[1] >= numVertices_ || i[2] >= numVertices_) continue;
        f(face, positions_[i[0]], positions_[i[1]], positions_[i[2]]);
    }
}

}  // namespace platform::d3dx
