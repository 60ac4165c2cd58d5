/*
 * Keeps textures and buffers as plain zero-filled memory that is allocated once at creation and
 * stays at the same address until the object goes. Create checks its arguments and builds the
 * object, a lock hands out a pointer straight into the memory, and the matching unlock raises a
 * version number unless the lock was read-only. A renderer that remembers the version it copied
 * can so tell when its copy is stale. Surfaces hold no pixels and pass each call to their texture
 * together with their level number. Locking, unlocking and version changes run under the device's
 * mutex.
 */
#include "platform/d3d8/Resources.h"

#include "platform/d3d8/Formats.h"

#include <algorithm>
#include <new>

namespace platform::d3d8 {

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
constexpr UINT kMaxTextureSize = 4096;
}  // namespace

// ---------------------------------------------------------------------------
// Surface levels
// ---------------------------------------------------------------------------
ULONG Surface::AddRef() { return owner->AddRef(); }
// The last reference may delete the texture, and this surface with it, so nothing may touch the
// surface after this call.
ULONG Surface::Release() { return owner->Release(); }
HRESULT Surface::GetDevice(IDirect3DDevice8** device) { return owner->GetDevice(device); }
HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) { return owner->GetLevelDesc(level, desc); }
HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    return owner->LockRect(level, lockedRect, rect, flags);
}
HRESULT Surface::UnlockRect() { return owner->UnlockRect(level); }

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------
Texture::Texture(const SharedPtr& shared, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : ResourceBase(shared, D3DRTYPE_TEXTURE), format(format), usage(usage), pool(pool) {}

// The result is nulled before the other checks, so a refused or failed call leaves the caller with
// null. On success the caller owns the one reference that a new texture starts with.
HRESULT Texture::Create(const SharedPtr& shared, UINT width, UINT height, UINT levelCount, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return D3DERR_INVALIDCALL;
    if (!DescribeFormat(format).texture) return D3DERR_INVALIDCALL;
    if (pool < D3DPOOL_DEFAULT || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    const UINT full = FullChainLevels(width, height);
    // A count of 0 asks for the full chain, and more than that is refused. An 8 x 2 texture has 8
    // x 2, 4 x 1, 2 x 1 and 1 x 1, so 4 levels are accepted and 5 are not.
    if (levelCount == 0) levelCount = full;
    if (levelCount > full) return D3DERR_INVALIDCALL;
    Texture* texture = nullptr;
    try {
        texture = new Texture(shared, format, usage, pool);
        // The one place that sizes the level list. Pointers given out by LockRect rely on it not
        // changing later.
        texture->levels.resize(levelCount);
        UINT w = width, h = height;
        for (UINT i = 0; i < levelCount; ++i) {
            Level& level = texture->levels[i];
            level.width = w;
            level.height = h;
            level.pitch = RowPitch(format, w);
            level.data.assign(LevelSize(format, w, h), 0);
            texture->surfaces.push_back(std::make_unique<Surface>(texture, i));
            // Each side halves with rounding down but stops at 1, so the longer side can go on
            // shrinking alone.
            w = std::max<UINT>(1, w / 2);
            h = std::max<UINT>(1, h / 2);
        }
    } catch (const std::bad_alloc&) {
        // The count is still 1 here, so this deletes the texture with whatever levels and surfaces
        // were already built. If the constructor's own allocation failed, the pointer is still
        // null.
        if (texture) texture->Release();
        return E_OUTOFMEMORY;
    }
    *out = texture;
    return D3D_OK;
}

// Has an effect in the managed pool only; elsewhere the old value comes back and nothing changes.
// The value is cut to the last level, which exists because Create makes at least one. The version
// rises so that renderers notice the new setting, even though no pixels changed.
DWORD Texture::SetLOD(DWORD value) {
    Guard lock(shared->mutex);
    DWORD old = lod;
    if (pool == D3DPOOL_MANAGED) {
        lod = std::min<DWORD>(value, DWORD(levels.size()) - 1);
        ++version;
    }
    return old;
}

DWORD Texture::GetLOD() {
    Guard lock(shared->mutex);
    return lod;
}

DWORD Texture::GetLevelCount() { return DWORD(levels.size()); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
    const Level& l = levels[level];
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = UINT(l.data.size());
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = l.width;
    desc->Height = l.height;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    // The surface has no count of its own, so the texture takes the reference, and the caller
    // gives it back by releasing the surface.
    AddRef();
    *surface = surfaces[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (!lockedRect) return D3DERR_INVALIDCALL;
    Guard lock(shared->mutex);
    // Cleared before the remaining checks, so a refused lock leaves no stale pointer behind.
    lockedRect->pBits = nullptr;
    lockedRect->Pitch = 0;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    // One lock at a time per level; different levels may be locked together.
    if (l.locked) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (rect) {
        // Right and bottom are exclusive, and an empty or inverted rectangle is refused. The sign
        // and order tests come first, so right and bottom are known to be positive when they are
        // cast to UINT.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            UINT(rect->right) > l.width || UINT(rect->bottom) > l.height)
            return D3DERR_INVALIDCALL;
        const FormatInfo info = DescribeFormat(format);
        // Compressed rows are rows of blocks, so pixel positions are divided by 4 and round down
        // to the block that holds them. With 8-byte blocks, left 8 and top 4 give one pitch plus
        // 16 bytes.
        if (info.compressed)
            offset = size_t(rect->top / 4) * l.pitch + size_t(rect->left / 4) * info.bytes;
        else
            offset = size_t(rect->top) * l.pitch + size_t(rect->left) * info.bytes;
    }
    // Set only once every check has passed. The flags are kept because UnlockRect is not told how
    // the level was locked.
    l.locked = true;
    l.lockFlags = flags;
    lockedRect->Pitch = INT(l.pitch);
    lockedRect->pBits = l.data.data() + offset;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    Guard lock(shared->mutex);
    if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
    levels[level].locked = false;
    if (!(levels[level].lockFlags & D3DLOCK_READONLY)) ++version;
    return D3D_OK;
}

// The rectangle is ignored: the whole texture counts as changed.
HRESULT Texture::AddDirtyRect(const RECT*) {
    Guard lock(shared->mutex);
    ++version;
    return D3D_OK;
}

// Takes no lock itself; the caller must already hold the device's.
bool Texture::AnyLevelLocked() const {
    return std::any_of(levels.begin(), levels.end(), [](const Level& l) { return l.locked; });
}

// ---------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------
HRESULT BufferStore::Lock(UINT offset, UINT size, BYTE** out, DWORD flags) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const size_t length = data.size();
    if (offset > length) return D3DERR_INVALIDCALL;
    // In a 100-byte buffer, offset 60 with size 0 locks the last 40 bytes. An offset equal to the
    // length passes too and gives an empty range.
    if (size == 0) size = UINT(length - offset);
    if (size_t(offset) + size > length) return D3DERR_INVALIDCALL;
    // Draws read the memory copy at once, so a discarded or not-overwritten
    // range needs nothing more than a plain lock.
    if (lockCount == 0) readOnlyLock = true;
    // Locks may nest, and one writing lock marks the whole nest as written. A read-only lock
    // followed by a writing one therefore raises the version once, at the second unlock.
    if (!(flags & D3DLOCK_READONLY)) readOnlyLock = false;
    ++lockCount;
    *out = data.data() + offset;
    return D3D_OK;
}

HRESULT BufferStore::Unlock() {
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    // The version waits for the outermost unlock, when no writer holds the memory any more.
    if (--lockCount == 0 && !readOnlyLock) ++version;
    return D3D_OK;
}


HRESULT VertexBuffer::Create(const SharedPtr& shared, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0 || pool < D3DPOOL_DEFAULT || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // The constructor is private, so the object is made in a lambda here, where it is accessible,
    // and not inside Allocate.
    return Allocate<VertexBuffer>(length, out, [&] { return new VertexBuffer(shared, usage, fvf, pool); });
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, UINT(store.data.size()), fvf};
    return D3D_OK;
}

HRESULT IndexBuffer::Create(const SharedPtr& shared, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Only these two formats may pass, because Is32Bit takes everything that is not INDEX32 as
    // 16-bit.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) || pool < D3DPOOL_DEFAULT ||
        pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    return Allocate<IndexBuffer>(length, out, [&] { return new IndexBuffer(shared, usage, format, pool); });
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_INDEXBUFFER, usage, pool, UINT(store.data.size())};
    return D3D_OK;
}

}  // namespace platform::d3d8
