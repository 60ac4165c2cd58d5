// The Direct3D object: adapters from a test table and from SDL's displays,
// their modes, capabilities and format checks, and device creation's checks.
#include "platform/d3d8.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using platform::testing::AdapterDesc;

// The adapter table and the renderer choice are state outside the object, shared by the tests of
// this process. TearDown therefore puts both back, after releasing the Direct3D object made from
// them, and it does so even when an assertion ended the test early.
class D3D8Adapters : public ::testing::Test {
protected:
    void TearDown() override {
        if (d3d) d3d->Release();
        platform::testing::ResetAdapters();
        platform::testing::SetRenderer(platform::testing::Renderer::Default);
    }
    // The table goes in first, so that the object is created with it in place. The result is also
    // kept in d3d for TearDown to release; a second call in one test would overwrite that pointer
    // and lose the first object's reference.
    IDirect3D8* Make(const std::vector<AdapterDesc>& table) {
        platform::testing::SetAdapters(table);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        return d3d;
    }
    IDirect3D8* d3d = nullptr;
};

TEST_F(D3D8Adapters, TableModesAndIdentifiers) {
    AdapterDesc desktop1280;
    desktop1280.description = "Desk 1280";
    // Only the desktop mode is given here, so the mode list of adapter 0 has to be derived from
    // it, while adapter 1 below brings its own list of two.
    desktop1280.desktop = {1280, 1024, 75, D3DFMT_X8R8G8B8};
    AdapterDesc listed;
    listed.description = "Listed";
    listed.modes = {{800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    listed.hardwareTnL = false;
    ASSERT_NE(Make({desktop1280, listed}), nullptr);
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);

    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Listed");
    // Two adapters take the indices 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);

    // Without a mode list: the common sizes up to the desktop, 16 and 32 bits each, smallest first.
    std::vector<D3DDISPLAYMODE> modes(d3d->GetAdapterModeCount(0));
    for (UINT i = 0; i < modes.size(); ++i) ASSERT_EQ(d3d->EnumAdapterModes(0, i, &modes[i]), D3D_OK);
    // Stops the test before modes[0], modes[1] and back() are read from a list too short to hold
    // them.
    ASSERT_GE(modes.size(), 4u);
    EXPECT_EQ(modes[0].Width, 640u);
    EXPECT_EQ(modes[0].Format, D3DFMT_R5G6B5);
    EXPECT_EQ(modes[1].Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(modes.back().Width, 1280u);
    EXPECT_EQ(modes.back().Height, 1024u);
    EXPECT_EQ(modes.back().RefreshRate, 75u);
    for (const D3DDISPLAYMODE& m : modes) EXPECT_TRUE(m.Width <= 1280 && m.Height <= 1024);
    // Only width and height are compared. The 16-bit and 32-bit entries of one size count as
    // equal, so the pairs pass, and the check fails only when a larger size comes before a smaller
    // one.
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        return a.Width < b.Width || (a.Width == b.Width && a.Height < b.Height);
    }));
    D3DDISPLAYMODE m;
    EXPECT_EQ(d3d->EnumAdapterModes(0, UINT(modes.size()), &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterModeCount(1), 2u);
    // A count has no error code to return, so an adapter out of range reports 0 modes; a loop over
    // them then simply does nothing.
    EXPECT_EQ(d3d->GetAdapterModeCount(7), 0u);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
    EXPECT_EQ(m.Width, 1280u);

    D3DCAPS8 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The flag follows hardwareTnL in the table: adapter 0 keeps the default and has it, adapter 1
    // was set to false and must not. Code that picks a vertex processing mode from the caps
    // depends on this.
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
}

// Adapter 0 keeps the table's defaults and adapter 1 is cut down, so a call repeated with index 0
// and then 1 shows that the answer comes from the table entry and not from a fixed list.
TEST_F(D3D8Adapters, FormatChecksFollowTheTable) {
    AdapterDesc full;  // the default table offers D16, D24X8, D32, D24S8 and D15S1
    AdapterDesc sparse;
    sparse.depthFormats = {D3DFMT_D16};
    sparse.multisample4 = false;
    ASSERT_NE(Make({full, sparse}), nullptr);
    const D3DFORMAT x8 = D3DFMT_X8R8G8B8;
    for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D15S1}) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth), D3D_OK)
            << depth;
        // Both questions must agree: a depth format that can be made as a surface must also pair
        // with an X8R8G8B8 target.
        EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, depth), D3D_OK) << depth;
    }
    // D24X4S4 is a genuine depth format, but not one of the default five, hence "not available"
    // and not "invalid call".
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, x8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, x8, x8, D3DFMT_D24S8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), D3D_OK);
    // Palettised textures are refused although the compressed DXT5 is accepted, so a caller has to
    // convert P8 images before it makes a texture.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, x8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8), D3DERR_NOTAVAILABLE);

    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, x8, TRUE, D3DMULTISAMPLE_4_SAMPLES), D3D_OK);
    // The depth buffer has to be multisampled along with the colour target, so the check must pass
    // for a depth format too.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, TRUE, D3DMULTISAMPLE_4_SAMPLES), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(1, D3DDEVTYPE_HAL, x8, TRUE, D3DMULTISAMPLE_4_SAMPLES),
              D3DERR_NOTAVAILABLE);
    // No format at all is not a surface that can be multisampled.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_UNKNOWN, TRUE, D3DMULTISAMPLE_4_SAMPLES),
              D3DERR_INVALIDCALL);

    // Full-screen display formats are those of the mode list.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    // The back buffer may add alpha to the display format when the colour bits are the same.
    // R5G6B5 behind an X8R8G8B8 display, two checks further on, has other colour bits and is
    // refused.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, x8, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    // An adapter index out of range is an invalid call, whereas a combination the adapter cannot
    // do is "not available". Callers can tell the two apart.
    EXPECT_EQ(d3d->CheckDeviceType(3, D3DDEVTYPE_HAL, x8, x8, FALSE), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Adapters, CreationFailsWhileAskedTo) {
    platform::testing::SetDirect3DCreateFails(true);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    // TearDown does not reset this switch, so it is turned off here before other tests create
    // their objects. The next call then fails for its version number alone.
    platform::testing::SetDirect3DCreateFails(false);
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
}

TEST_F(D3D8Adapters, SdlDisplaysUnderTheOffscreenDriver) {
    platform::testing::ResetAdapters();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_GE(d3d->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_GE(desktop.Width, 640u);
    EXPECT_GE(desktop.Height, 480u);
    bool found = false;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
        D3DDISPLAYMODE m;
        d3d->EnumAdapterModes(0, i, &m);
        // The refresh rate is left out of the match: size and format are enough. The |= keeps an
        // earlier hit when later modes differ.
        found |= m.Width == desktop.Width && m.Height == desktop.Height && m.Format == desktop.Format;
    }
    EXPECT_TRUE(found) << "the desktop's own mode is listed";
    // The window layer names the first display by this handle.
    EXPECT_EQ(d3d->GetAdapterMonitor(0), reinterpret_cast<HMONITOR>(uintptr_t(0x10001)));
    EXPECT_EQ(d3d->GetAdapterMonitor(99), nullptr);
}

// Device creation with one thing wrong at a time.
struct CreateCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // arguments come by reference, so a case can alter the parameters, the behaviour flags or the
    // adapter index before the call.
    void (*change)(D3DPRESENT_PARAMETERS&, DWORD& behavior, UINT& adapter);
    HRESULT expected;
};

// Each entry edits the valid windowed setup built in DeviceCreationChecksItsParameters. The first
// one changes nothing and proves that setup good, so a refusal further down can be put down to the
// entry's own edit. A new case should likewise break one rule only, or it no longer shows which
// check refused it.
const CreateCase kCreateCases[] = {
    {"valid windowed", [](D3DPRESENT_PARAMETERS&, DWORD&, UINT&) {}, D3D_OK},
    {"valid full screen",
     [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) {
         p.Windowed = FALSE;
         p.BackBufferWidth = 800;
         p.BackBufferHeight = 600;
         p.BackBufferFormat = D3DFMT_R5G6B5;
         p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
     },
     D3D_OK},
    {"adapter beyond the table", [](D3DPRESENT_PARAMETERS&, DWORD&, UINT& a) { a = 2; }, D3DERR_INVALIDCALL},
    {"no vertex processing chosen", [](D3DPRESENT_PARAMETERS&, DWORD& b, UINT&) { b = D3DCREATE_MULTITHREADED; },
     D3DERR_INVALIDCALL},
    {"two kinds of vertex processing",
     [](D3DPRESENT_PARAMETERS&, DWORD& b, UINT&) {
         // Exactly one kind of vertex processing must be chosen: the case before has none and this
         // one has two.
         b = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING;
     },
     D3DERR_INVALIDCALL},
    {"hardware processing without hardware T&L", [](D3DPRESENT_PARAMETERS&, DWORD&, UINT& a) { a = 1; },
     D3DERR_INVALIDCALL},
    {"full-screen size not listed",
     [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) {
         p.Windowed = FALSE;
         // One pixel wider than the 800x600 accepted above, so sizes must match a listed mode
         // exactly and are not rounded to the nearest.
         p.BackBufferWidth = 801;
         p.BackBufferHeight = 600;
     },
     D3DERR_INVALIDCALL},
    {"windowed with a refresh rate", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) { p.FullScreen_RefreshRateInHz = 60; },
     D3DERR_INVALIDCALL},
    {"back buffer format that is no display's", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) {
         p.BackBufferFormat = D3DFMT_R5G6B5;
     }, D3DERR_INVALIDCALL},
    {"depth format the adapter lacks", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) {
         // This and the next case separate two refusals: a depth format the adapter does not offer
         // is "not available", while a colour format in the depth field is an invalid call.
         p.AutoDepthStencilFormat = D3DFMT_D24X4S4;
     }, D3DERR_NOTAVAILABLE},
    {"depth format that is no depth format", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) {
         p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
     }, D3DERR_INVALIDCALL},
    {"multisampling with a copying swap", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) {
         p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
         p.SwapEffect = D3DSWAPEFFECT_COPY;
     }, D3DERR_INVALIDCALL},
    {"too many back buffers", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) { p.BackBufferCount = 4; },
     D3DERR_INVALIDCALL},
    {"no window at all", [](D3DPRESENT_PARAMETERS& p, DWORD&, UINT&) { p.hDeviceWindow = nullptr; },
     D3DERR_INVALIDCALL},
};

TEST_F(D3D8Adapters, DeviceCreationChecksItsParameters) {
    AdapterDesc hardware;
    AdapterDesc software;
    // Needed by the case that moves to adapter 1 while still asking for hardware vertex
    // processing.
    software.hardwareTnL = false;
    ASSERT_NE(Make({hardware, software}), nullptr);
    platform::testing::SetRenderer(platform::testing::Renderer::Null);
    for (const CreateCase& c : kCreateCases) {
        // Built anew for each case, because both the case's change and CreateDevice itself write
        // into it.
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 48;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t(0x1234));
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
        UINT adapter = 0;
        c.change(pp, behavior, adapter);
        // Starts as a non-null dummy, so the null check below fails unless CreateDevice clears the
        // pointer itself when it refuses.
        IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
        // Taken after the change, so the case without a window passes null both as focus window
        // and as device window, and neither can stand in for the other.
        HWND focus = pp.hDeviceWindow;
        EXPECT_EQ(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, focus, behavior, &pp, &device), c.expected) << c.what;
        if (c.expected == D3D_OK) {
            ASSERT_NE(device, nullptr);
            EXPECT_EQ(pp.BackBufferCount, 1u) << "written back as the device took it";
            D3DDISPLAYMODE mode;
            device->GetDisplayMode(&mode);
            // In a window the display keeps its desktop mode, 1024 wide here, whatever the
            // 64-pixel back buffer says. Full screen switches to the requested 800.
            EXPECT_EQ(mode.Width, pp.Windowed ? 1024u : 800u);
            device->Release();
        } else {
            EXPECT_EQ(device, nullptr) << c.what;
        }
    }
}

TEST_F(D3D8Adapters, AnAdapterThatFailsCreation) {
    AdapterDesc failing;
    // The parameters are otherwise acceptable, so the refusal comes from this switch, and it is
    // reported as "not available" and not as an invalid call.
    failing.createDeviceFails = true;
    ASSERT_NE(Make({failing}), nullptr);
    platform::testing::SetRenderer(platform::testing::Renderer::Null);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 32;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
}

}  // namespace
