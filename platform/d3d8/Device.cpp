/*
 * Holds the state of a Direct3D 8 device, checks the calls that change it and passes clears,
 * draws, presents and read-backs to a renderer. Setters store into one state object, and most
 * raise its vertexEpoch; a draw later checks that state against the bound buffers, fills a
 * DrawCall and goes through Submit. Buffers and textures share a DeviceShared block with the
 * device, which carries the mutex, a pointer back to the device and the list of released
 * resources. That list is offered to the renderer before it does any work that touches the frame.
 */
#include "platform/d3d8/Device.h"

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/MatrixMath.h"
#include "platform/d3d8/Resources.h"
#include "platform/d3d8/States.h"
#include "platform/d3d8/VertexFormat.h"

#include <algorithm>
#include <cmath>

namespace platform::d3d8 {

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
// The four draw methods refuse a larger primitive count.
constexpr UINT kMaxPrimitives = 0xFFFFF;

template <class T>
void Rebind(T*& slot, T* value) {
    // The new object gains its reference before the old one loses its own. When both are the same
    // object and the slot holds the last reference, the other order would destroy it just before
    // it is stored again.
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

// Lowest and highest of count indices.
template <class Index>
void IndexRange(const void* data, UINT count, UINT* lowest, UINT* highest) {
    // Needs count to be at least 1, as p[0] is read before the loop. The draws refuse an element
    // count of 0 before they scan.
    const Index* p = static_cast<const Index*>(data);
    Index lo = p[0], hi = p[0];
    for (UINT i = 1; i < count; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    *lowest = lo;
    *highest = hi;
}

void ScanIndices(const void* data, bool is32, UINT count, UINT* lowest, UINT* highest) {
    if (is32)
        IndexRange<uint32_t>(data, count, lowest, highest);
    else
        IndexRange<uint16_t>(data, count, lowest, highest);
}

// Vertices of a record of the given stride that fit in length bytes.
UINT VerticesIn(size_t length, UINT stride, UINT recordSize) {
    // The first test prevents a division by zero, the second keeps the unsigned subtraction from
    // wrapping. The last vertex needs only its record, not a full stride: 84 bytes with stride 32
    // and record size 20 give (84 - 20) / 32 + 1 = 3 vertices, at 0, 32 and 64.
    if (stride == 0 || length < recordSize) return 0;
    return UINT((length - recordSize) / stride + 1);
}
}  // namespace

Device::Device(const Config& c, std::unique_ptr<Renderer> r) : shared(std::make_shared<DeviceShared>()), config(c),
                                                                  renderer(std::move(r)),
                                                                  pacer(c.present.FullScreen_PresentationInterval,
                                                                        c.mode.RefreshRate) {
    // A plain pointer without a reference. The destructor sets it to null, because the shared
    // block can outlive the device through others that hold it.
    shared->device = this;
    // This reference is given back as the last step of the destructor.
    if (config.d3d) config.d3d->AddRef();
    const bool software = (config.behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    InitialRenderStates(state.renderStates, config.present.EnableAutoDepthStencil != FALSE, software);
    InitialTextureStageStates(state.stageStates);
    const D3DMATRIX identity = IdentityMatrix();
    state.world.fill(identity);
    state.view = identity;
    state.projection = identity;
    for (D3DMATRIX& m : state.texture) m = identity;
    // The first viewport covers the whole back buffer with the full depth range.
    state.viewport = {0, 0, config.present.BackBufferWidth, config.present.BackBufferHeight, 0.0f, 1.0f};
}

Device::~Device() {
    // The guard ends with the destructor's body, before the member shared is destroyed, so the
    // mutex still exists when it is unlocked.
    Guard lock(shared->mutex);
    shared->device = nullptr;
    // Bindings go first, while the renderer still exists. nullptr gives the compiler no type to
    // deduce, hence the explicit template arguments.
    for (Texture*& t : state.textures) Rebind<Texture>(t, nullptr);
    for (Stream& s : streams) Rebind<VertexBuffer>(s.buffer, nullptr);
    Rebind<IndexBuffer>(indices, nullptr);
    renderer.reset();
    // Cleared without a hand-over, since the renderer that would have taken the list is gone.
    shared->released.clear();
    if (config.d3d) config.d3d->Release();
}

ULONG Device::AddRef() { return ++refs; }

ULONG Device::Release() {
    // The count is copied because refs is a member and may not be read after delete this.
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// The device never reports itself as lost.
HRESULT Device::TestCooperativeLevel() { return D3D_OK; }

// A fixed answer, 268435456 bytes, which does not fall as textures are created.
UINT Device::GetAvailableTextureMem() { return 256u * 1024u * 1024u; }

HRESULT Device::GetDirect3D(IDirect3D8** d3d) {
    if (!d3d) return D3DERR_INVALIDCALL;
    *d3d = config.d3d;
    // The caller receives a reference of its own and has to release it.
    if (*d3d) (*d3d)->AddRef();
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = config.caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = config.mode;
    return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    *params = {config.adapter, config.type, config.focusWindow, config.behavior};
    return D3D_OK;
}

void Device::HandOverReleased() {
    // The list is emptied only if the renderer reports success; otherwise the entries stay and are
    // offered again at the next call. Callers must hold the lock.
    if (!shared->released.empty() && renderer->ResourcesReleased(shared->released)) shared->released.clear();
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND, const void*) {
    // Waits without the lock, so that a loader thread may go on meanwhile.
    pacer.BeforeSwap();
    HRESULT result;
    {
        Guard lock(shared->mutex);
        // Counts calls, whatever the renderer returns.
        ++counters.present;
        HandOverReleased();
        result = renderer->Present(sourceRect, destRect);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
    // Depth-stencil textures are refused here, before Texture::Create. The output pointer is set
    // to null so that the caller does not go on with an old value.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        if (texture) *texture = nullptr;
        return D3DERR_INVALIDCALL;
    }
    return Texture::Create(shared, width, height, levels, usage, format, pool, texture);
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
    // A format of 0 means the buffer declares no vertex layout, so nothing can be checked.
    // Otherwise the buffer must have room for at least one vertex: position plus diffuse colour
    // takes 16 bytes, so a length of 15 fails.
    if (fvf != 0) {
        VertexLayout layout = DecodeVertexFormat(fvf);
        if (!layout.valid || length < layout.stride) {
            if (buffer) *buffer = nullptr;
            return D3DERR_INVALIDCALL;
        }
    }
    return VertexBuffer::Create(shared, length, usage, fvf, pool, buffer);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
    return IndexBuffer::Create(shared, length, usage, format, pool, buffer);
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------
HRESULT Device::BeginScene() {
    Guard lock(shared->mutex);
    // The flag enforces that BeginScene and EndScene alternate. Clear, Present and the draws do
    // not look at it.
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    Guard lock(shared->mutex);
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    Guard lock(shared->mutex);
    // Refused calls count too, as the counter goes up before the checks.
    ++counters.clear;
    // A count of 0 is valid and makes rects irrelevant. Flags must name at least one target and
    // contain no unknown bits.
    if ((count > 0 && !rects) || flags == 0 ||
        (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    const D3DPRESENT_PARAMETERS& pp = config.present;
    // The automatic depth buffer is the only one considered here, so without it neither depth nor
    // stencil can be cleared.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !pp.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !DepthHasStencil(pp.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. z
    // is not checked when depth is not being cleared.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;

    const D3DVIEWPORT8& vp = state.viewport;
    // Right and bottom are exclusive. SetViewport keeps these sums within the back buffer.
    const RECT view{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    std::vector<RECT> areas;
    if (count == 0) {
        // Without rectangles the clear covers the viewport, not the whole back buffer.
        areas.push_back(view);
    } else {
        for (DWORD i = 0; i < count; ++i) {
            // Cuts the rectangle to the viewport: with a 640 x 480 viewport at the origin, (600,
            // 400)-(700, 500) becomes (600, 400)-(640, 480).
            RECT r{std::max(view.left, rects[i].x1), std::max(view.top, rects[i].y1),
                   std::min(view.right, rects[i].x2), std::min(view.bottom, rects[i].y2)};
            // Drops rectangles that lie outside the viewport and those given with swapped or equal
            // edges.
            if (r.left < r.right && r.top < r.bottom) areas.push_back(r);
        }
    }
    // Having nothing left to clear counts as success, and the renderer is not called.
    if (areas.empty()) return D3D_OK;
    HandOverReleased();
    return renderer->Clear(state, areas, flags, colour, z, stencil);
}

// ---------------------------------------------------------------------------
// Transforms, viewport, material, lights
// ---------------------------------------------------------------------------
D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE which) {
    const DWORD n = DWORD(which);
    if (n == D3DTS_VIEW) return &state.view;
    if (n == D3DTS_PROJECTION) return &state.projection;
    if (n >= D3DTS_TEXTURE0 && n <= D3DTS_TEXTURE7) return &state.texture[n - D3DTS_TEXTURE0];
    // World matrices take the numbers 256 to 511, so 257 is world[1]. A number outside all the
    // ranges gives null, which the three transform methods turn into D3DERR_INVALIDCALL.
    if (n >= 256 && n < 512) return &state.world[n - 256];
    return nullptr;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) {
    Guard lock(shared->mutex);
    ++counters.setTransform;
    D3DMATRIX* slot = TransformSlot(which);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *slot = *matrix;
    // The number rises with each stored change to this kind of state, even if the value is the
    // same as before, so comparing two readings shows whether anything was set in between. A new
    // setter for such state must raise it too.
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE which, D3DMATRIX* matrix) {
    Guard lock(shared->mutex);
    D3DMATRIX* slot = TransformSlot(which);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) {
    Guard lock(shared->mutex);
    D3DMATRIX* slot = TransformSlot(which);
    // Matrix products depend on order: the given matrix goes in as the first factor and the stored
    // one as the second. Unlike SetTransform, this call does not add to the setTransform counter.
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *slot = Multiply(*matrix, *slot);
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
    Guard lock(shared->mutex);
    if (!viewport) return D3DERR_INVALIDCALL;
    const D3DPRESENT_PARAMETERS& pp = config.present;
    const D3DVIEWPORT8& v = *viewport;
    // The sums are made in 64 bits, since X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits
    // and pass. The negated ranges also refuse NaN. A refused viewport leaves the current one in
    // place.
    if (v.Width == 0 || v.Height == 0 || uint64_t(v.X) + v.Width > pp.BackBufferWidth ||
        uint64_t(v.Y) + v.Height > pp.BackBufferHeight || !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) ||
        !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    state.viewport = v;
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
    Guard lock(shared->mutex);
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = state.viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
    Guard lock(shared->mutex);
    if (!material) return D3DERR_INVALIDCALL;
    state.material = *material;
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
    Guard lock(shared->mutex);
    if (!material) return D3DERR_INVALIDCALL;
    *material = state.material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
    Guard lock(shared->mutex);
    if (!light) return D3DERR_INVALIDCALL;
    if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // Range is checked for point and spot lights only; a directional light has no position to
    // measure from.
    if (light->Type != D3DLIGHT_DIRECTIONAL && !(light->Range >= 0.0f)) return D3DERR_INVALIDCALL;
    // Creates the slot on first use. For a light already there only its description is replaced,
    // so it stays enabled or disabled as it was.
    state.lights[index].light = *light;
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
    Guard lock(shared->mutex);
    auto it = state.lights.find(index);
    if (!light || it == state.lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    Guard lock(shared->mutex);
    auto it = state.lights.find(index);
    // This also happens when a light never set is being disabled, so GetLight and GetLightEnable
    // succeed for that index afterwards.
    if (it == state.lights.end()) {
        // Enabling a light never set gives the default white directional light.
        LightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.Direction = {0.0f, 0.0f, 1.0f};
        it = state.lights.emplace(index, slot).first;
    }
    it->second.enabled = enable != FALSE;
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    Guard lock(shared->mutex);
    auto it = state.lights.find(index);
    if (!enable || it == state.lights.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE which, DWORD value) {
    Guard lock(shared->mutex);
    ++counters.setRenderState;
    if (!IsRenderState(DWORD(which))) return D3DERR_INVALIDCALL;
    // Without mixed vertex processing the mode is fixed at creation. Setting the mode already in
    // force is accepted: with 0 stored, 0 passes and 1 fails.
    if (which == D3DRS_SOFTWAREVERTEXPROCESSING && !(config.behavior & D3DCREATE_MIXED_VERTEXPROCESSING) &&
        (value != 0) != (state.renderStates[which] != 0))
        return D3DERR_INVALIDCALL;
    // The index is not checked again, so IsRenderState must accept only numbers that lie inside
    // the array.
    state.renderStates[which] = value;
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE which, DWORD* value) {
    Guard lock(shared->mutex);
    if (!value) return D3DERR_INVALIDCALL;
    // Looser than SetRenderState: a number inside the array that is no known state can still be
    // read. Outside it the caller gets 0 along with the error.
    if (DWORD(which) >= D3D_RENDER_STATE_COUNT) {
        *value = 0;
        return D3DERR_INVALIDCALL;
    }
    *value = state.renderStates[which];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    Guard lock(shared->mutex);
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The output is already null at this point, so a bad stage does not leave an old pointer with
    // the caller.
    if (stage >= D3D_TEXTURE_STAGE_COUNT) return D3DERR_INVALIDCALL;
    *texture = state.textures[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    Guard lock(shared->mutex);
    ++counters.setTexture;
    if (stage >= D3D_TEXTURE_STAGE_COUNT) return D3DERR_INVALIDCALL;
    Texture* ours = nullptr;
    // A null texture is valid and unbinds the stage.
    if (texture) {
        ours = dynamic_cast<Texture*>(texture);
        // The cast fails for an object of another class, and the comparison refuses a texture that
        // belongs to another device.
        if (!ours || ours->Shared() != shared) return D3DERR_INVALIDCALL;
    }
    // The binding holds its own reference, so the texture stays alive if the caller releases it.
    // vertexEpoch is not raised here.
    Rebind(state.textures[stage], ours);
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    Guard lock(shared->mutex);
    if (!value) return D3DERR_INVALIDCALL;
    // As with render states, reading checks just the array bounds, while SetTextureStageState
    // accepts known types only.
    if (stage >= D3D_TEXTURE_STAGE_COUNT || DWORD(type) >= D3D_TEXTURE_STAGE_STATE_COUNT) {
        *value = 0;
        return D3DERR_INVALIDCALL;
    }
    *value = state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Guard lock(shared->mutex);
    ++counters.setTextureStageState;
    if (stage >= D3D_TEXTURE_STAGE_COUNT || !IsTextureStageState(DWORD(type))) return D3DERR_INVALIDCALL;
    state.stageStates[stage][type] = value;
    ++state.vertexEpoch;
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Vertex format, streams, indices
// ---------------------------------------------------------------------------
HRESULT Device::SetVertexShader(DWORD handle) {
    Guard lock(shared->mutex);
    // The handle is treated as a vertex format code. One that does not decode is refused and the
    // current format stays.
    if (!DecodeVertexFormat(handle).valid) return D3DERR_INVALIDCALL;
    state.fvf = handle;
    ++state.vertexEpoch;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
    Guard lock(shared->mutex);
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = state.fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT number, IDirect3DVertexBuffer8* data, UINT stride) {
    Guard lock(shared->mutex);
    if (number >= kStreams) return D3DERR_INVALIDCALL;
    VertexBuffer* ours = nullptr;
    if (data) {
        ours = dynamic_cast<VertexBuffer*>(data);
        if (!ours || ours->Shared() != shared) return D3DERR_INVALIDCALL;
    }
    Rebind(streams[number].buffer, ours);
    // Stored unchecked, because the vertex format may still change before the draw. The draws
    // compare the stride with the layout then in force.
    streams[number].stride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT number, IDirect3DVertexBuffer8** data, UINT* stride) {
    Guard lock(shared->mutex);
    if (!data || !stride || number >= kStreams) return D3DERR_INVALIDCALL;
    *data = streams[number].buffer;
    if (*data) (*data)->AddRef();
    *stride = streams[number].stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* data, UINT base) {
    Guard lock(shared->mutex);
    IndexBuffer* ours = nullptr;
    if (data) {
        ours = dynamic_cast<IndexBuffer*>(data);
        if (!ours || ours->Shared() != shared) return D3DERR_INVALIDCALL;
    }
    Rebind(indices, ours);
    // Added to each index by DrawIndexedPrimitive, which also checks the sum, since the vertex
    // buffer may be replaced after this call.
    baseVertex = base;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** data, UINT* base) {
    Guard lock(shared->mutex);
    if (!data || !base) return D3DERR_INVALIDCALL;
    *data = indices;
    if (*data) (*data)->AddRef();
    *base = baseVertex;
    return D3D_OK;
}

// Handle 0, meaning no pixel shader, is the only one accepted, which is why GetPixelShader can
// answer 0 without looking anything up.
HRESULT Device::SetPixelShader(DWORD handle) { return handle == 0 ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT Device::GetPixelShader(DWORD* handle) {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = 0;
    return D3D_OK;
}

// The caller must hold the lock. The stride and base go back to 0 along with the bindings.
void Device::UnbindStreamZeroAndIndices() {
    Rebind<VertexBuffer>(streams[0].buffer, nullptr);
    streams[0].stride = 0;
    Rebind<IndexBuffer>(indices, nullptr);
    baseVertex = 0;
}

// ---------------------------------------------------------------------------
// Draws. Every draw is checked so that nothing reads outside a buffer.
// ---------------------------------------------------------------------------
HRESULT Device::Submit(DrawCall& call, UINT primitiveCount) {
    HandOverReleased();
    HRESULT hr = renderer->Draw(state, call);
    // Counts primitives of successful draws only, whereas the call counters in the draw methods
    // also include refused calls.
    if (SUCCEEDED(hr)) counters.primitivesDrawn += primitiveCount;
    return hr;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    Guard lock(shared->mutex);
    ++counters.drawPrimitive;
    const VertexLayout layout = DecodeVertexFormat(state.fvf);
    const Stream& s = streams[0];
    const UINT n = ElementsForPrimitives(type, primitiveCount);
    // The stride may be larger than the layout, leaving unused bytes between vertices, but not
    // smaller, or records would overlap and the vertex count would be wrong.
    if (!layout.hasPosition || !s.buffer || s.stride < layout.stride || n == 0 || primitiveCount > kMaxPrimitives)
        return D3DERR_INVALIDCALL;
    const std::vector<BYTE>& data = s.buffer->Store().data;
    const UINT total = VerticesIn(data.size(), s.stride, layout.stride);
    // With 4 vertices in the buffer, start 2 and 3 elements need 5 and are refused. The 64-bit sum
    // cannot wrap for a huge startVertex.
    if (uint64_t(startVertex) + n > total) return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.elementCount = n;
    // Points straight into the buffer's storage without a copy; the lock is held until Submit
    // returns.
    call.vertexData = data.data();
    call.stride = s.stride;
    call.vertexTotal = total;
    call.firstVertex = startVertex;
    call.lowest = startVertex;
    // n is at least 1 here, so the subtraction cannot wrap.
    call.highest = startVertex + n - 1;
    // The serial and version say which buffer, and which state of its contents, the vertices come
    // from. The draws from caller memory leave both at their defaults.
    call.sourceSerial = s.buffer->Serial();
    call.sourceVersion = s.buffer->Store().version;
    return Submit(call, primitiveCount);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex, UINT primitiveCount) {
    // The two unnamed parameters are the caller's claim about the vertex range. They are ignored,
    // and the range is taken from the indices themselves.
    Guard lock(shared->mutex);
    ++counters.drawIndexedPrimitive;
    const VertexLayout layout = DecodeVertexFormat(state.fvf);
    const Stream& s = streams[0];
    const UINT n = ElementsForPrimitives(type, primitiveCount);
    if (!layout.hasPosition || !s.buffer || !indices || s.stride < layout.stride || n == 0 ||
        primitiveCount > kMaxPrimitives)
        return D3DERR_INVALIDCALL;
    const std::vector<BYTE>& idata = indices->Store().data;
    const UINT indexSize = indices->Is32Bit() ? 4 : 2;
    // This must come before the scan, which reads n indices from startIndex on. Start 6 with 6
    // indices of 16 bits needs 24 bytes.
    if ((uint64_t(startIndex) + n) * indexSize > idata.size()) return D3DERR_INVALIDCALL;
    const std::vector<BYTE>& vdata = s.buffer->Store().data;
    const UINT total = VerticesIn(vdata.size(), s.stride, layout.stride);
    const BYTE* first = idata.data() + size_t(startIndex) * indexSize;
    UINT lo = 0, hi = 0;
    ScanIndices(first, indices->Is32Bit(), n, &lo, &hi);
    // Index i reads vertex base + i.
    if (uint64_t(baseVertex) + hi >= total) return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.elementCount = n;
    call.vertexData = vdata.data();
    call.stride = s.stride;
    call.vertexTotal = total;
    // Both bounds include the base: base 100 with indices 0 to 3 gives 100 to 103. The check above
    // keeps the sums below total.
    call.lowest = baseVertex + lo;
    call.highest = baseVertex + hi;
    // startIndex is already applied to this pointer, while baseVertex is not yet added to the
    // indices and is passed separately.
    call.indices = first;
    call.indices32 = indices->Is32Bit();
    call.baseVertex = baseVertex;
    call.sourceSerial = s.buffer->Serial();
    call.sourceVersion = s.buffer->Store().version;
    return Submit(call, primitiveCount);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                UINT vertexStride) {
    Guard lock(shared->mutex);
    ++counters.drawPrimitive;
    // The length of the caller's memory is unknown, so it must really hold n vertices of the given
    // stride.
    const VertexLayout layout = DecodeVertexFormat(state.fvf);
    const UINT n = ElementsForPrimitives(type, primitiveCount);
    if (!layout.hasPosition || !vertexData || vertexStride < layout.stride || n == 0 ||
        primitiveCount > kMaxPrimitives)
        return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.elementCount = n;
    call.vertexData = static_cast<const BYTE*>(vertexData);
    call.stride = vertexStride;
    call.vertexTotal = n;
    call.lowest = 0;
    call.highest = n - 1;
    // The unbinding below follows whether or not the renderer succeeds. A call refused by the
    // checks above has already returned and leaves stream 0 bound.
    HRESULT hr = Submit(call, primitiveCount);
    // As the original: drawing from caller memory leaves stream 0 unset.
    Rebind<VertexBuffer>(streams[0].buffer, nullptr);
    streams[0].stride = 0;
    return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertexData, UINT vertexStride) {
    Guard lock(shared->mutex);
    ++counters.drawIndexedPrimitive;
    const VertexLayout layout = DecodeVertexFormat(state.fvf);
    const UINT n = ElementsForPrimitives(type, primitiveCount);
    if (!layout.hasPosition || !indexData || !vertexData || vertexStride < layout.stride || n == 0 ||
        primitiveCount > kMaxPrimitives || numVertexIndices == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const bool is32 = indexFormat == D3DFMT_INDEX32;
    UINT lo = 0, hi = 0;
    // Reads n indices from the caller's memory, whose length cannot be checked here.
    ScanIndices(indexData, is32, n, &lo, &hi);
    // The caller's memory holds the vertices it named, nothing more.
    if (lo < minVertexIndex || uint64_t(hi) >= uint64_t(minVertexIndex) + numVertexIndices)
        return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.elementCount = n;
    call.vertexData = static_cast<const BYTE*>(vertexData);
    call.stride = vertexStride;
    // Counted from vertex 0, where vertexData points, not from minVertexIndex: a minimum of 10
    // with 4 vertices allows indices 10 to 13 and gives 14.
    call.vertexTotal = minVertexIndex + numVertexIndices;
    call.lowest = lo;
    call.highest = hi;
    call.indices = indexData;
    call.indices32 = is32;
    // baseVertex is not filled in, so the base given to SetIndices plays no part in this draw.
    HRESULT hr = Submit(call, primitiveCount);
    // Stream 0 and the index buffer are both cleared, even when the renderer fails; refused calls
    // returned earlier and keep them.
    UnbindStreamZeroAndIndices();
    return hr;
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------
testing::DeviceCounters Device::Counters() {
    // Returns a copy made under the lock, so the numbers belong together even if another thread is
    // drawing.
    Guard lock(shared->mutex);
    return counters;
}

void Device::ResetCounters() {
    Guard lock(shared->mutex);
    counters = {};
}

bool Device::ReadBack(std::vector<uint32_t>* pixels, UINT* width, UINT* height) {
    Guard lock(shared->mutex);
    HandOverReleased();
    return renderer->ReadBack(pixels, width, height);
}

}  // namespace platform::d3d8
