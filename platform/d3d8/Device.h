// The device: keeps every state and resource binding, checks every call and
// hands clears, draws and presents to its renderer. Every call takes the
// device's lock, which the resources share.
#pragma once

#include "platform/d3d8/FramePacer.h"
#include "platform/d3d8/Renderer.h"
#include "platform/d3d8/Shared.h"
#include "platform/testing.h"

#include <memory>

namespace platform::d3d8 {

// Forward declarations are enough here because the header holds buffers by pointer alone. Code
// that calls their methods needs the full definitions.
class VertexBuffer;
class IndexBuffer;

class Device final : public IDirect3DDevice8 {
public:
    // Direct3D8::CreateDevice fills this in after its checks, so present arrives with a nonzero
    // size, a back buffer count of 1 to 3 and hDeviceWindow set to the window really used.
    struct Config {
        IDirect3D8* d3d = nullptr;
        UINT adapter = 0;
        D3DDEVTYPE type = D3DDEVTYPE_HAL;
        HWND focusWindow = nullptr;
        DWORD behavior = 0;
        D3DPRESENT_PARAMETERS present{};
        // Built by MakeCaps, the same function that answers GetDeviceCaps on the Direct3D object,
        // so both agree.
        D3DCAPS8 caps{};
        // The desktop mode for a windowed device; for full screen, a mode put together from the
        // back buffer's size and format.
        D3DDISPLAYMODE mode{};
    };
    // Takes over the renderer through the unique_ptr. The new device already counts one reference,
    // which belongs to whoever asked for it.
    Device(const Config& config, std::unique_ptr<Renderer> renderer);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D8** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;

    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;
    // Direct3D 8 leaves stream 0 unbound after this call, so a caller must set it again before the
    // next DrawPrimitive.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    // Direct3D 8 unbinds the index buffer as well as stream 0 after this call.
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;

    // In Direct3D 8 the handle may be an FVF code describing a fixed vertex layout. MakeCaps
    // announces no shader version, so applications are told to expect that form.
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* data, UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8** data, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex) override;
    HRESULT SetPixelShader(DWORD handle) override;
    HRESULT GetPixelShader(DWORD* handle) override;

    // Test hooks.
    testing::DeviceCounters Counters();
    void ResetCounters();
    bool ReadBack(std::vector<uint32_t>* pixels, UINT* width, UINT* height);

    // Valid stream numbers run from 0 to 15. MakeCaps reports this same constant as MaxStreams, so
    // the array and the announced limit change together.
    static constexpr UINT kStreams = 16;

private:
    // Private, so outside code can't delete a device or put one on the stack; its life is ruled by
    // the reference count.
    ~Device() override;
    HRESULT Submit(DrawCall& call, UINT primitiveCount);
    void HandOverReleased();
    D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
    void UnbindStreamZeroAndIndices();

    // Members are destroyed in reverse order, so this handle, declared first, outlasts the
    // renderer and the state below.
    SharedPtr shared;
    std::atomic<ULONG> refs{1};
    // The d3d pointer inside is a bare one: copying the config takes no reference by itself.
    Config config;
    std::unique_ptr<Renderer> renderer;
    // Used by Present alone, on the drawing thread.
    FramePacer pacer;
    DeviceState state;
    // The buffer is a bare pointer, so assigning or clearing an entry changes no reference count
    // by itself. A fresh entry has no buffer and a stride of zero.
    struct Stream {
        VertexBuffer* buffer = nullptr;
        UINT stride = 0;
    };
    Stream streams[kStreams];
    IndexBuffer* indices = nullptr;
    // Direct3D 8 sets this with SetIndices, not per draw, so it must be kept between calls. With a
    // base of 100, index 5 reads vertex 105.
    UINT baseVertex = 0;
    bool inScene = false;
    testing::DeviceCounters counters;
};

}  // namespace platform::d3d8
