// The Direct3D object: adapters, their modes and capabilities, the format
// checks answered from what the renderers support, and device creation.
#include "platform/d3d8/Adapters.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Formats.h"
#include "platform/gl/GLRenderer.h"
#include "platform/internal.h"
#include "platform/null/NullRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace platform::d3d8 {

namespace {

// A format counts as a display format once one listed mode uses it. The desktop mode isn't
// consulted, and an adapter with no modes refuses all formats.
bool IsDisplayFormat(const AdapterInfo& a, D3DFORMAT format) {
    return std::any_of(a.modes.begin(), a.modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == format; });
}

// A back buffer in this format may show on a display of that format.
bool BackBufferMatches(D3DFORMAT display, D3DFORMAT back) {
    // The pairs with alpha work one way: an X8R8G8B8 display accepts an A8R8G8B8 back buffer, but
    // an A8R8G8B8 display would accept just its own format.
    return back == display || (display == D3DFMT_X8R8G8B8 && back == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && back == D3DFMT_A1R5G5B5);
}

// Texture and surface checks, multisampling, depth matching and back buffer creation share this
// list, so a format added here is accepted by all four and the renderers must be able to draw to
// it.
bool IsRenderTargetFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_R5G6B5;
}

bool OffersDepth(const AdapterInfo& a, D3DFORMAT f) {
    return std::find(a.depthFormats.begin(), a.depthFormats.end(), f) != a.depthFormats.end();
}

// Starts from a zeroed structure, so a capability not set below is reported as absent.
// GetDeviceCaps and CreateDevice both call this, which keeps the answers the same before and after
// a device exists.
D3DCAPS8 MakeCaps(UINT adapter, const AdapterInfo& a) {
    D3DCAPS8 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = adapter;
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION;
    // CreateDevice tests the same flag before it allows hardware, mixed or pure processing, so
    // what is announced here matches what is accepted there.
    if (a.hardwareTnL) c.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS |
                   D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_ANISOTROPY;
    c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;     // every comparison
    c.SrcBlendCaps = c.DestBlendCaps = 0x1FFF;  // every blend factor
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                    D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
    c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
    c.MaxTextureWidth = c.MaxTextureHeight = a.maxTextureSize;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = 16;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = c.GuardBandTop = -16384.0f;
    c.GuardBandRight = c.GuardBandBottom = 16384.0f;
    c.StencilCaps = 0xFF;  // every stencil operation
    c.FVFCaps = 8;         // texture coordinate sets
    // Sets bits 0 to 25, one for each texture operation: operation n is reported by bit n - 1, so
    // D3DTOP_LERP, number 26, is the highest.
    c.TextureOpCaps = (1u << 26) - 1;
    c.MaxTextureBlendStages = c.MaxSimultaneousTextures = D3D_TEXTURE_STAGE_COUNT;
    c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                             D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    c.MaxActiveLights = 8;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    // A value above 0xFFFF tells applications that 32-bit indices work, in step with
    // CheckDeviceFormat accepting D3DFMT_INDEX32.
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = Device::kStreams;
    c.MaxStreamStride = 255;
    return c;
}

// The adapter list is read once, at construction, and an adapter's position in it is the ordinal
// that callers pass. Afterwards just the cached multisample limit changes.
class Direct3D8 final : public IDirect3D8 {
public:
    Direct3D8() : adapters(ReadAdapters()) {}

    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // Tests the value the decrement returned instead of reading refs again: once the count has
        // dropped, another thread may release the last reference and delete the object.
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

    UINT GetAdapterCount() override { return UINT(adapters.size()); }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* id) override {
        if (adapter >= adapters.size() || !id) return D3DERR_INVALIDCALL;
        std::memset(id, 0, sizeof *id);
        const AdapterInfo& a = adapters[adapter];
        // Copying one character less than the field holds keeps the last zero from the memset, so
        // an overlong name is cut short but still terminated.
        std::strncpy(id->Driver, a.driver.c_str(), MAX_DEVICE_IDENTIFIER_STRING - 1);
        std::strncpy(id->Description, a.description.c_str(), MAX_DEVICE_IDENTIFIER_STRING - 1);
        // The topmost 16 bits hold the product number, so this reads as version 1.0.0.0.
        id->DriverVersion.QuadPart = 0x0001000000000000LL;
        // Adding the ordinal gives each adapter its own identifier, which stays the same between
        // runs as long as the order of adapters does.
        id->DeviceIdentifier = {0x7e55a4d0u + adapter, 0x3d38, 0x4c21, {0x9a, 0x11, 0x52, 0x65, 0x6e, 0x64, 0x65, 0x72}};
        id->WHQLLevel = (flags & D3DENUM_NO_WHQL_LEVEL) ? 0 : 1;
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        // The interface returns a plain count with no error code, so an unknown adapter reports
        // zero modes.
        return adapter < adapters.size() ? UINT(adapters[adapter].modes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
        // The adapter is tested first because the last condition indexes the list with it.
        if (adapter >= adapters.size() || !out || mode >= adapters[adapter].modes.size()) return D3DERR_INVALIDCALL;
        *out = adapters[adapter].modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
        if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
        *out = adapters[adapter].desktop;
        return D3D_OK;
    }

    // The unnamed last parameter asks about windowed use; the answer is the same for both.
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back, BOOL) override {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        const AdapterInfo& a = adapters[adapter];
        if (!IsDisplayFormat(a, display) || !BackBufferMatches(display, back)) return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        const AdapterInfo& a = adapters[adapter];
        if (!IsDisplayFormat(a, adapterFormat)) return D3DERR_NOTAVAILABLE;
        // Depth usage is settled before the switch: it is granted for surfaces alone, so a depth
        // texture is refused whatever its format.
        if (usage & D3DUSAGE_DEPTHSTENCIL) {
            return (resourceType == D3DRTYPE_SURFACE && OffersDepth(a, format)) ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        switch (resourceType) {
        case D3DRTYPE_SURFACE:
        case D3DRTYPE_TEXTURE:
            // Render targets are held to the short list; other textures and surfaces go by the
            // format table, which may allow many more.
            if (usage & D3DUSAGE_RENDERTARGET) return IsRenderTargetFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
            return DescribeFormat(format).texture ? D3D_OK : D3DERR_NOTAVAILABLE;
        case D3DRTYPE_VERTEXBUFFER: return format == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
        case D3DRTYPE_INDEXBUFFER:
            return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
        // Cube and volume textures end up here and are refused.
        default: return D3DERR_NOTAVAILABLE;
        }
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                       D3DMULTISAMPLE_TYPE samples) override {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        const AdapterInfo& a = adapters[adapter];
        if (!IsRenderTargetFormat(format) && !OffersDepth(a, format)) return D3DERR_INVALIDCALL;
        // No multisampling succeeds for a usable format without asking OpenGL for its limit.
        if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
        if (samples != D3DMULTISAMPLE_2_SAMPLES && samples != D3DMULTISAMPLE_4_SAMPLES) return D3DERR_NOTAVAILABLE;
        // The enum values equal their sample counts, so they compare directly with the limit: a
        // maximum of 2 accepts two samples and refuses four.
        return int(samples) <= MultisampleMax(adapter) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT target,
                                   D3DFORMAT depth) override {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        const AdapterInfo& a = adapters[adapter];
        // Each format is checked by itself; a target and a depth format that both pass may be
        // combined freely.
        if (!IsDisplayFormat(a, adapterFormat) || !IsRenderTargetFormat(target) || !OffersDepth(a, depth))
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (adapter >= adapters.size() || !caps) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        *caps = MakeCaps(adapter, adapters[adapter]);
        return D3D_OK;
    }

    HMONITOR GetAdapterMonitor(UINT adapter) override {
        if (adapter >= adapters.size()) return nullptr;
        // The window layer names display i by the handle 0x10001 + i.
        const int display = adapters[adapter].displayIndex;
        // An adapter without a display, marked by a negative index, falls back to its ordinal.
        // Display 2 gives 0x10003.
        return reinterpret_cast<HMONITOR>(uintptr_t(0x10001) + uintptr_t(display >= 0 ? display : int(adapter)));
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) override;

private:
    ~Direct3D8() override = default;
    // A negative value means the limit has not been asked for yet. The first query stores OpenGL's
    // answer in the adapter's entry, and later ones reuse it.
    int MultisampleMax(UINT adapter) {
        AdapterInfo& a = adapters[adapter];
        if (a.multisampleMax < 0) a.multisampleMax = gl::MaxSamples();
        return a.multisampleMax;
    }
    HRESULT CheckPresentParameters(UINT adapter, D3DPRESENT_PARAMETERS& pp, HWND window);

    std::atomic<ULONG> refs{1};
    std::vector<AdapterInfo> adapters;
};

// Checks the parameters and also fills in defaults, writing to pp as it goes. A failure can leave
// pp half changed, so the caller passes a copy.
HRESULT Direct3D8::CheckPresentParameters(UINT adapter, D3DPRESENT_PARAMETERS& pp, HWND window) {
    const AdapterInfo& a = adapters[adapter];
    if (pp.BackBufferCount > 3) return D3DERR_INVALIDCALL;
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
    if (pp.Windowed) {
        // A window shares the desktop's refresh, so a windowed device may not ask for a rate or an
        // interval of its own.
        if (pp.FullScreen_RefreshRateInHz != 0 || pp.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
            return D3DERR_INVALIDCALL;
        // Each zero side is filled separately: a request of 640 by 0 in a window with an 800 by
        // 600 client area becomes 640 by 600.
        if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
            int w = 0, h = 0;
            // A window with no usable client size takes the desktop's, so the back buffer isn't
            // left empty.
            if (!internal::ClientSize(window, &w, &h) || w <= 0 || h <= 0) {
                w = int(a.desktop.Width);
                h = int(a.desktop.Height);
            }
            if (pp.BackBufferWidth == 0) pp.BackBufferWidth = UINT(w);
            if (pp.BackBufferHeight == 0) pp.BackBufferHeight = UINT(h);
        }
        // A windowed back buffer is matched against the desktop's format, as the display mode
        // stays as it is.
        if (CheckDeviceType(adapter, D3DDEVTYPE_HAL, a.desktop.Format, pp.BackBufferFormat, TRUE) != D3D_OK)
            return D3DERR_INVALIDCALL;
    } else {
        // Full screen must match a listed mode exactly in size, so zero sizes are not filled in
        // here. A refresh rate of zero accepts whatever rate the mode has.
        bool listed = std::any_of(a.modes.begin(), a.modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width == pp.BackBufferWidth && m.Height == pp.BackBufferHeight &&
                   BackBufferMatches(m.Format, pp.BackBufferFormat) &&
                   (pp.FullScreen_RefreshRateInHz == 0 || pp.FullScreen_RefreshRateInHz == m.RefreshRate);
        });
        if (!listed) return D3DERR_INVALIDCALL;
        const DWORD interval = pp.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_TWO && interval != D3DPRESENT_INTERVAL_IMMEDIATE)
            return D3DERR_INVALIDCALL;
    }
    // Comes after both branches so that sizes taken from the window or desktop are held to the
    // limit too.
    if (pp.BackBufferWidth > 8192 || pp.BackBufferHeight > 8192 || !IsRenderTargetFormat(pp.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    if (pp.EnableAutoDepthStencil) {
        // The two errors differ: a format that isn't a depth format at all is an invalid call,
        // while a real one this adapter lacks is not available.
        if (!IsDepthFormat(pp.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
        if (!OffersDepth(a, pp.AutoDepthStencilFormat)) return D3DERR_NOTAVAILABLE;
    }
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE) {
        // Multisampling requires the discard effect, which promises nothing about the back buffer
        // after a present, and rules out locking it.
        if (pp.SwapEffect != D3DSWAPEFFECT_DISCARD || (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
            return D3DERR_INVALIDCALL;
        if (CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, pp.BackBufferFormat, pp.Windowed,
                                       pp.MultiSampleType) != D3D_OK)
            return D3DERR_NOTAVAILABLE;
    }
    // Zero back buffers is a request for one, so a successful check leaves a count of 1 to 3.
    if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
    return D3D_OK;
}

HRESULT Direct3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                                D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** out) {
    // The output is cleared before the remaining checks, so each later failure leaves the caller
    // with null and not a stale pointer.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter >= adapters.size() || !pp) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING);
    // Comparing for equality demands exactly one of the three flags: none of them, or software
    // together with hardware, matches no case and fails.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    const AdapterInfo& a = adapters[adapter];
    // Software processing needs nothing from the adapter unless a pure device is asked for.
    if ((processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING || (behavior & D3DCREATE_PUREDEVICE)) && !a.hardwareTnL)
        return D3DERR_INVALIDCALL;
    // The device window wins over the focus window, which serves as the fallback; one of them must
    // be given.
    HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focusWindow;
    if (!window) return D3DERR_INVALIDCALL;

    // Works on a copy so that the application's structure changes on success alone, where the
    // filled-in sizes and count are written back.
    D3DPRESENT_PARAMETERS checked = *pp;
    HRESULT hr = CheckPresentParameters(adapter, checked, window);
    if (FAILED(hr)) return hr;
    // Placed after the checks, so bad parameters still report their own error first.
    if (a.createDeviceFails) return D3DERR_NOTAVAILABLE;

    std::unique_ptr<Renderer> renderer;
    testing::Renderer choice = ChosenRenderer();
    if (choice == testing::Renderer::Default) {
        // OpenGL needs a real display or a test adapter, and working video. The short-circuit
        // means video isn't started for an adapter with neither; a renderer chosen explicitly
        // skips this test.
        choice = (a.displayIndex >= 0 || a.fromTest) && internal::EnsureVideo() ? testing::Renderer::OpenGL
                                                                                 : testing::Renderer::Null;
    }
    if (choice == testing::Renderer::OpenGL) {
        gl::RendererSetup setup;
        // The renderer keeps the SDL window until it goes, even past DestroyWindow.
        setup.window = internal::HoldSdlWindow(window);
        setup.present = checked;
        // The monitor's mode is switched just for full screen on a real adapter; a test adapter's
        // modes need not exist on the monitor.
        setup.changeDisplayMode = !checked.Windowed && !a.fromTest;
        setup.refreshRate = checked.FullScreen_RefreshRateInHz;
        std::string error;
        renderer = gl::CreateRenderer(setup, &error);
        // Returning here leaves the application's parameters as they were and the output null.
        if (!renderer) {
            internal::ReportToStderr("OpenGL", error.c_str());
            return D3DERR_NOTAVAILABLE;
        }
    } else {
        renderer = null::CreateRenderer(checked);
    }

    Device::Config config;
    config.d3d = this;
    config.adapter = adapter;
    config.type = type;
    config.focusWindow = focusWindow;
    config.behavior = behavior;
    config.present = checked;
    // The device keeps the window that was resolved above, while the structure handed back to the
    // application retains its own hDeviceWindow, even if null.
    config.present.hDeviceWindow = window;
    config.caps = MakeCaps(adapter, a);
    // Full screen reports the mode it asked for, with gaps filled: 640 by 480 in A8R8G8B8 with
    // rate 0 on a 60 Hz desktop becomes 640 by 480 at 60 Hz in X8R8G8B8, since a display format
    // carries no alpha.
    config.mode = checked.Windowed ? a.desktop
                                   : D3DDISPLAYMODE{checked.BackBufferWidth, checked.BackBufferHeight,
                                                    checked.FullScreen_RefreshRateInHz ? checked.FullScreen_RefreshRateInHz
                                                                                       : a.desktop.RefreshRate,
                                                    checked.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8
                                                                                                : checked.BackBufferFormat};
    *pp = checked;
    *out = new Device(config, std::move(renderer));
    return D3D_OK;
}

}  // namespace

}  // namespace platform::d3d8

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    // The version must match the header exactly. Failure is a null pointer, as the function has no
    // error code to return.
    if (sdkVersion != D3D_SDK_VERSION || platform::d3d8::Direct3DCreateFails()) return nullptr;
    // The object starts with one reference, which the caller owns and gives up with Release.
    return new platform::d3d8::Direct3D8();
}
