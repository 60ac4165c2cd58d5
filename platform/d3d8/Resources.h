// Textures, their surface levels, and vertex and index buffers. Each keeps its
// own memory copy; renderers read it (under the device's lock) and keep their
// own GPU copies by the resource's serial number and version.
#pragma once

#include "platform/d3d8/Shared.h"

#include <memory>
#include <new>
#include <vector>

namespace platform::d3d8 {

// Surface points to its Texture, and Texture owns its Surfaces, so one of the two has to be
// declared ahead.
class Texture;

// A thin handle on one level of a texture. It holds no pixels and no reference count, and exists
// from the creation of the texture to its end.
class Surface final : public IDirect3DSurface8 {
public:
    Surface(Texture* owner, UINT level) : owner(owner), level(level) {}
    ~Surface() override = default;
    // A level lives as long as its texture: references go to the texture.
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

private:
    // A plain pointer, not a counted reference: the texture owns this object, and counting back
    // would keep both alive for good.
    Texture* owner;
    UINT level;
};

// A chain of levels in memory, each with one surface object. Instances come from Create and end
// when Release drops the last reference.
class Texture final : public ResourceBase<IDirect3DTexture8> {
public:
    // One mip level: its size, its memory and the state of its lock.
    struct Level {
        UINT width = 0;
        UINT height = 0;
        // Bytes from one row to the next; for compressed formats, from one row of 4 x 4 blocks to
        // the next.
        UINT pitch = 0;
        // Sized once in Create. Resizing it later would invalidate pointers held by a caller with
        // an open lock.
        std::vector<BYTE> data;
        bool locked = false;
        // Flags of the latest lock, read by UnlockRect to decide whether the version rises.
        DWORD lockFlags = 0;
    };

    static HRESULT Create(const SharedPtr& shared, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override;
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirtyRect) override;

    // For renderers, under the device's lock.
    D3DFORMAT Format() const { return format; }
    const std::vector<Level>& Levels() const { return levels; }
    // Rises with each writing unlock, dirty mark and managed LOD change. It starts at 1, so a
    // remembered 0 matches no texture.
    uint64_t Version() const { return version; }
    bool AnyLevelLocked() const;
    DWORD Lod() const { return lod; }

private:
    Texture(const SharedPtr& shared, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    // Private, so outside code cannot delete a texture and has to go through Release.
    ~Texture() override = default;

    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    // Between 0 and the last level; stays 0 outside the managed pool.
    DWORD lod = 0;
    uint64_t version = 1;
    std::vector<Level> levels;
    // Entry i serves level i. Each surface is allocated separately, so the pointers given to
    // callers do not depend on where the vector keeps its elements.
    std::vector<std::unique_ptr<Surface>> surfaces;
};

// Lock bookkeeping shared by vertex and index buffers.
struct BufferStore {
    // Full length from creation on; the buffer descriptions report its size as the buffer's.
    std::vector<BYTE> data;
    // Number of open locks. Unlike texture levels, buffers accept nested locks.
    UINT lockCount = 0;
    uint64_t version = 1;
    // True while every lock of the current nest was read-only. It is set again when a new nest
    // begins.
    bool readOnlyLock = true;

    HRESULT Lock(UINT offset, UINT size, BYTE** out, DWORD flags);
    HRESULT Unlock();
};

// Common base of both buffer kinds: it guards the store with the device's mutex and leaves only
// the description and the extra format field to the derived class.
template <class Interface>
class BufferResource : public ResourceBase<Interface> {
public:
    // A size of 0 locks from the offset to the end.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
        // The mutex is recursive, so a thread that already holds the device's lock can still lock
        // a buffer. The this-> is needed because the member comes from a base that depends on the
        // template parameter.
        std::lock_guard<std::recursive_mutex> lock(this->shared->mutex);
        return store.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override {
        std::lock_guard<std::recursive_mutex> lock(this->shared->mutex);
        return store.Unlock();
    }
    // Takes no lock; read the contents only while holding the device's.
    const BufferStore& Store() const { return store; }

protected:
    BufferResource(const SharedPtr& shared, D3DRESOURCETYPE type, DWORD usage, D3DPOOL pool)
        : ResourceBase<Interface>(shared, type), usage(usage), pool(pool) {}
    // Gives a new buffer its memory; a failed allocation leaves nothing behind.
    template <class Buffer, class Make>
    static HRESULT Allocate(UINT length, Interface** out, Make make);

    DWORD usage;
    D3DPOOL pool;
    BufferStore store;
};

class VertexBuffer final : public BufferResource<IDirect3DVertexBuffer8> {
public:
    static HRESULT Create(const SharedPtr& shared, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer8** buffer);
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    VertexBuffer(const SharedPtr& shared, DWORD usage, DWORD fvf, D3DPOOL pool)
        : BufferResource(shared, D3DRTYPE_VERTEXBUFFER, usage, pool), fvf(fvf) {}
    ~VertexBuffer() override = default;

    // Kept as the caller gave it and reported by GetDesc; Create does not check it against the
    // length.
    DWORD fvf;
};

class IndexBuffer final : public BufferResource<IDirect3DIndexBuffer8> {
public:
    static HRESULT Create(const SharedPtr& shared, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer8** buffer);
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    // False means 16-bit, since Create admits no third format.
    bool Is32Bit() const { return format == D3DFMT_INDEX32; }

private:
    IndexBuffer(const SharedPtr& shared, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : BufferResource(shared, D3DRTYPE_INDEXBUFFER, usage, pool), format(format) {}
    ~IndexBuffer() override = default;

    D3DFORMAT format;
};

// Construction and memory share one try block. If make throws, the pointer is still null and there
// is nothing to undo; if the assignment throws, Release drops the only reference and deletes the
// buffer. The result is written on success alone, so callers null it beforehand.
template <class Interface>
template <class Buffer, class Make>
HRESULT BufferResource<Interface>::Allocate(UINT length, Interface** out, Make make) {
    Buffer* buffer = nullptr;
    try {
        buffer = make();
        buffer->store.data.assign(length, 0);
    } catch (const std::bad_alloc&) {
        if (buffer) buffer->Release();
        return E_OUTOFMEMORY;
    }
    *out = buffer;
    return D3D_OK;
}

}  // namespace platform::d3d8
