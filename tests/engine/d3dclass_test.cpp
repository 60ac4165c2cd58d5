// The display device manager against configured adapter tables: tables and
// their log, the depth-format choice, the status codes, windowed mode,
// anti-aliasing, re-creation and the frame calls.
#include "engine/D3DClass.h"
#include "engine/RenderStateManager.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using enginetest::DeviceTest;
using enginetest::Mode;
using enginetest::StandardAdapter;
using platform::testing::AdapterDesc;

namespace {

// The first adapter brings the four modes of StandardAdapter and the second just one, so tables
// mixed up between adapters would show. Adapter 2 is one past the end and must read as empty.
TEST_F(DeviceTest, InitialisationReadsEveryAdapterAndLogsIt) {
    AdapterDesc first = StandardAdapter();
    first.description = "First card";
    AdapterDesc second = StandardAdapter();
    second.description = "Second card";
    second.modes = {Mode(800, 600, D3DFMT_R5G6B5)};
    second.workArea = RECT{1024, 0, 2048, 740};
    Open({first, second});

    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->GetModeCount(0), 4u);
    EXPECT_EQ(d3d->GetModeCount(1), 1u);
    ASSERT_EQ(d3d->GetModes(1).size(), 1u);
    EXPECT_EQ(d3d->GetModes(1)[0].Width, 800u);
    EXPECT_EQ(d3d->GetModes(1)[0].Format, D3DFMT_R5G6B5);
    EXPECT_TRUE(d3d->GetModes(2).empty());
    EXPECT_EQ(d3d->GetModeCount(2), 0u);

    const auto lines = log.Lines();
    const std::vector<std::string> expected = {
        "Creating a D3D COM object...succeeded with 2 adapter(s):",
        "First card",
        "Second card",
    };
    // Guards the begin() + 3 in the next check, which needs at least three lines.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    // The monitors are those of the machine running the test, so their number is not fixed: the
    // log must agree with the count, and two adapters cap it at 2.
    EXPECT_EQ(log.Count("D3DClass::AddMonitor: #"), static_cast<size_t>(d3d->GetMonitorCount()));
    EXPECT_LE(d3d->GetMonitorCount(), 2);
    EXPECT_EQ(log.Count("D3DClass::InitD3D : Entire desktop:("), 1u);
    EXPECT_EQ(lines.back(), "D3DCLASS - Initialised D3D ok");
    // No device yet: nothing to draw with.
    EXPECT_EQ(d3d->GetDevice(0), nullptr);
    EXPECT_EQ(d3d->GetRenderStateManager(0), nullptr);
}

// Callback for EnumDisplayMonitors: data carries the address of the caller's vector, and returning
// TRUE keeps the enumeration going to the next monitor.
BOOL CALLBACK CountMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return TRUE;
}

// The monitor table has one slot per adapter; further monitors are not stored.
TEST_F(DeviceTest, MonitorTableHoldsOneSlotPerAdapter) {
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&monitors));
    ASSERT_FALSE(monitors.empty());
    MONITORINFO first{};
    // GetMonitorInfo requires cbSize to be filled in before the call and fails otherwise.
    first.cbSize = sizeof(first);
    ASSERT_TRUE(GetMonitorInfo(monitors[0], &first));

    // With two monitors, for instance, the three passes store 0, 1 and 2 of them: the smaller of
    // adapters and monitors each time. Each pass opens and closes its own device manager.
    for (size_t adapters : {size_t(0), size_t(1), size_t(3)}) {
        Open(std::vector<AdapterDesc>(adapters, StandardAdapter()));
        const size_t stored = std::min(adapters, monitors.size());
        EXPECT_EQ(static_cast<size_t>(d3d->GetMonitorCount()), stored) << adapters;
        Close();
    }
    // The log runs on across all three passes. Those with one and three adapters each store a
    // monitor 0, the one without adapters stores none, which makes two lines.
    EXPECT_EQ(log.Count("D3DClass::AddMonitor: #0 "), 2u);
    // Comes from the pass without adapters: no monitor is stored, so the bounds keep their
    // inverted starting values, with left and top greater than right and bottom.
    EXPECT_TRUE(log.Has("D3DClass::InitD3D : Entire desktop:(1048576,1048576)-(-1048576,-1048576)"));
    char line[160];
    // The logged rectangle is the work area, which leaves out the taskbar, and #0 is the first
    // monitor in enumeration order.
    std::snprintf(line, sizeof(line), "D3DClass::AddMonitor: #0 (%d,%d)-(%d,%d)", first.rcWork.left, first.rcWork.top,
                  first.rcWork.right, first.rcWork.bottom);
    EXPECT_TRUE(log.Has(line)) << line;
}

// When Direct3D cannot be made every later call must fail cleanly instead of
// reading tables that do not exist.
TEST_F(DeviceTest, FailedInitialisationLeavesNothingToUse) {
    // Has to be set before Open, which is where the Direct3D object is requested.
    platform::testing::SetDirect3DCreateFails(true);
    Open();
    EXPECT_TRUE(log.Has("Creating a D3D COM object...failed"));
    EXPECT_TRUE(log.Has("D3DCLASS - Initialised D3D ok"));
    EXPECT_EQ(d3d->GetAdapterCount(), 0u);
    EXPECT_EQ(d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f), D3DClass::CREATE_BAD_ADAPTER);
    // This overload looks a mode up by width and height instead of by index. With no adapters,
    // both overloads stop at the adapter check.
    EXPECT_EQ(d3d->CreateDevice(0, false, 640u, 480u, true, true, false, false, false, true),
              D3DClass::CREATE_BAD_ADAPTER);
    EXPECT_EQ(d3d->GetDevice(0), nullptr);
    EXPECT_EQ(d3d->GetPresentParameters(0), nullptr);
    EXPECT_EQ(d3d->BeginScene(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->Clear(0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->EndScene(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->Present(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->SetViewPort(0, 0, 640, 480, 0), D3DERR_INVALIDCALL);
}

// One request for a depth buffer: the formats the adapter offers, what is asked for, and the
// status and format that should result. chosen is D3DFMT_UNKNOWN when creation fails or no depth
// buffer is made.
struct DepthCase {
    const char* name;
    std::vector<D3DFORMAT> offered;
    bool depth;
    bool stencil;
    long status;
    D3DFORMAT chosen;
    const char* logLine;  // null: none expected
};

class DepthFormatTest : public DeviceTest, public ::testing::WithParamInterface<DepthCase> {};

// Each case offers a set of formats and asks for depth and stencil through the fourth and fifth
// arguments. The status is checked first, since a failed creation leaves no device to inspect.
TEST_P(DepthFormatTest, ChoosesTheLastAcceptedCandidate) {
    const DepthCase& c = GetParam();
    AdapterDesc adapter = StandardAdapter();
    adapter.depthFormats = c.offered;
    Open({adapter});

    EXPECT_EQ(d3d->CreateDevice(0, false, 3, c.depth, c.stencil, false, false, true, 1.0f), c.status);
    if (c.logLine) {
        EXPECT_TRUE(log.Has(c.logLine)) << c.logLine;
    }
    if (c.status != 0) {
        EXPECT_EQ(d3d->GetDevice(0), nullptr);
        // After a failure only the status, the log line and the missing device matter; the checks
        // below need a created device.
        return;
    }
    ASSERT_NE(d3d->GetDevice(0), nullptr);
    const D3DPRESENT_PARAMETERS* pp = d3d->GetPresentParameters(0);
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->AutoDepthStencilFormat, c.chosen);
    EXPECT_EQ(pp->EnableAutoDepthStencil, c.depth ? TRUE : FALSE);
    EXPECT_EQ(d3d->HasDepthBuffer(), c.depth);
    // Stencil counts only together with depth: asking for stencil alone creates a device that has
    // neither.
    EXPECT_EQ(d3d->HasStencilBuffer(), c.depth && c.stencil);
}

// Depth alone takes D32 when D16, D24X8 and D32 are all on offer. A format with stencil does not
// serve a plain depth request (status -4), nor a format without stencil a stencil request (status
// -3). Case names become test names, so they must be unique and consist of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, DepthFormatTest,
    ::testing::Values(
        DepthCase{"AllThreeGiveD32", {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}, true, false, 0, D3DFMT_D32, nullptr},
        DepthCase{"D16Alone", {D3DFMT_D16}, true, false, 0, D3DFMT_D16, nullptr},
        DepthCase{"StencilGivesD24S8", {D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D16}, true, true, 0, D3DFMT_D24S8, nullptr},
        DepthCase{"StencilD15S1Alone", {D3DFMT_D15S1, D3DFMT_D32}, true, true, 0, D3DFMT_D15S1, nullptr},
        DepthCase{"NoDepthFormat", {D3DFMT_D24S8}, true, false, -4, D3DFMT_UNKNOWN,
                  "D3DClass::CreateDevice : Couldn't find Z surface format"},
        DepthCase{"NoStencilFormat", {D3DFMT_D16, D3DFMT_D32}, true, true, -3, D3DFMT_UNKNOWN,
                  "D3DClass::CreateDevice : Couldn't find Z+stencil surface format"},
        DepthCase{"NoDepthWanted", {}, false, false, 0, D3DFMT_UNKNOWN, nullptr},
        DepthCase{"StencilWithoutDepthMakesNoBuffer", {D3DFMT_D24S8}, false, true, 0, D3DFMT_UNKNOWN, nullptr}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, SuccessfulCreationLogsItsSteps) {
    AdapterDesc adapter = StandardAdapter();
    adapter.description = "Card";
    // Leaves a single depth format so that the log line is predictable: D3DFMT_X8R8G8B8 has the
    // value 22 and D3DFMT_D16 the value 80, printed as F and Df.
    adapter.depthFormats = {D3DFMT_D16};
    Open({adapter});
    ASSERT_EQ(d3d->CreateDevice(0, false, 2, true, false, false, false, true, 1.0f), 0);

    EXPECT_TRUE(log.Has("D3DClass::CreateDevice(0=Card) : Using HW vertex processing"));
    EXPECT_TRUE(log.Has("D3DClass::CreateDevice : About to set 800x600, F=22 Df=80...SUCCEEDED with return value 0x0"));
    EXPECT_TRUE(log.Has("D3DClass::CreateDevice - D3D has now been fully initialised, Present()=0x0"));
    EXPECT_EQ(log.Count("FSAA"), 0u);
    ASSERT_NE(d3d->GetRenderStateManager(0), nullptr);

    const D3DPRESENT_PARAMETERS* pp = d3d->GetPresentParameters(0);
    EXPECT_EQ(pp->BackBufferWidth, 800u);
    EXPECT_EQ(pp->BackBufferHeight, 600u);
    EXPECT_EQ(pp->BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp->BackBufferCount, 1u);
    EXPECT_EQ(pp->SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp->Windowed, FALSE);
    // The seventh argument is false here, which gives immediate presentation in full screen; the
    // next test passes true and gets D3DPRESENT_INTERVAL_ONE.
    EXPECT_EQ(pp->FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_EQ(pp->hDeviceWindow, d3d->GetMainWindow());

    // One empty frame ran on the new device.
    const auto counters = platform::testing::GetDeviceCounters(d3d->GetDevice(0));
    // Creation itself clears and presents once, so counters read after CreateDevice start at 1,
    // not at 0.
    EXPECT_EQ(counters.clear, 1u);
    EXPECT_EQ(counters.present, 1u);
}

// An adapter without hardware transform still gets a device, only with vertices processed in
// software.
TEST_F(DeviceTest, SoftwareVertexProcessingWithoutHardwareTransform) {
    AdapterDesc adapter = StandardAdapter();
    adapter.description = "Old card";
    adapter.hardwareTnL = false;
    Open({adapter});
    ASSERT_EQ(d3d->CreateDevice(0, false, 0, false, false, false, true, true, 1.0f), 0);
    EXPECT_TRUE(log.Has("D3DClass::CreateDevice(0=Old card) : Using SW vertex processing"));
    EXPECT_EQ(d3d->GetPresentParameters(0)->FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
}

TEST_F(DeviceTest, FailedDeviceCreationReturnsMinusFive) {
    AdapterDesc adapter = StandardAdapter();
    adapter.createDeviceFails = true;
    adapter.depthFormats = {D3DFMT_D16};
    Open({adapter});
    // Mode and depth format are valid, so the failure comes from the device call itself. The count
    // of 1 below shows that it is not tried a second time.
    EXPECT_EQ(d3d->CreateDevice(0, false, 3, true, false, false, false, true, 1.0f), D3DClass::CREATE_DEVICE_FAILED);
    EXPECT_EQ(log.Count("D3DClass::CreateDevice : About to set 1024x768, F=22 Df=80...FAILED"), 1u);
    EXPECT_EQ(d3d->GetDevice(0), nullptr);
    EXPECT_EQ(d3d->GetRenderStateManager(0), nullptr);
    EXPECT_EQ(d3d->BeginScene(0), D3DERR_INVALIDCALL);
}

// The mode index comes from the screen-mode file: an index past the list or
// an adapter that does not exist is refused before anything is made.
TEST_F(DeviceTest, ModeIndexAndAdapterAreChecked) {
    // StandardAdapter has four modes, so 0 to 3 are valid; 4 is the first index past the end and
    // -1 the first below the start. The adapter number is unsigned, so 0xFFFFFFFF tests its upper
    // bound.
    Open();
    EXPECT_EQ(d3d->CreateDevice(0, false, 4, true, false, false, false, true, 1.0f), D3DClass::CREATE_NO_MODE);
    EXPECT_EQ(d3d->CreateDevice(0, false, -1, true, false, false, false, true, 1.0f), D3DClass::CREATE_NO_MODE);
    EXPECT_EQ(d3d->CreateDevice(1, false, 0, true, false, false, false, true, 1.0f), D3DClass::CREATE_BAD_ADAPTER);
    EXPECT_EQ(d3d->CreateDevice(0xFFFFFFFFu, true, 0, true, false, false, false, true, 1.0f),
              D3DClass::CREATE_BAD_ADAPTER);
    EXPECT_TRUE(log.Has("D3DClass::CreateDevice : ERROR - mode index 4 out of range (4 modes)"));
    EXPECT_TRUE(log.Has("D3DClass::CreateDevice : ERROR - adapter 1 out of range (1 adapters)"));
    // No attempt was logged, so the refusal came before Direct3D was asked for a device.
    EXPECT_EQ(log.Count("About to set"), 0u);
    EXPECT_EQ(d3d->GetDevice(0), nullptr);
}

TEST_F(DeviceTest, WindowedDeviceUsesTheDesktopModeWhateverIndexIsGiven) {
    AdapterDesc adapter = StandardAdapter();
    // Index 1 has the desktop's size but the wrong format, and only the last two entries match in
    // both; a search by size alone would stop at the 16-bit mode.
    adapter.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_R5G6B5),
                     Mode(1280, 1024, D3DFMT_X8R8G8B8, 75), Mode(1280, 1024, D3DFMT_X8R8G8B8, 60)};
    adapter.desktop = Mode(1280, 1024, D3DFMT_X8R8G8B8, 60);
    adapter.workArea = RECT{0, 0, 1280, 1024};
    Open({adapter});

    // The first mode of the desktop's size and format, whatever its refresh rate;
    // even an index past the list is replaced.
    for (int given : {0, 3, 99}) {
        // Each pass creates the device again on the same manager, so the present parameters are
        // fetched anew afterwards.
        ASSERT_EQ(d3d->CreateDevice(0, true, given, true, false, false, false, true, 1.0f), 0) << given;
        const D3DPRESENT_PARAMETERS* pp = d3d->GetPresentParameters(0);
        EXPECT_EQ(pp->BackBufferWidth, 1280u);
        EXPECT_EQ(pp->BackBufferHeight, 1024u);
        EXPECT_EQ(pp->BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(pp->Windowed, TRUE);
        // Direct3D 8 accepts only the default presentation interval for a windowed device.
        EXPECT_EQ(pp->FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
    }
}

TEST_F(DeviceTest, WindowedWithoutTheDesktopModeKeepsTheIndexGiven) {
    AdapterDesc adapter = StandardAdapter();
    adapter.desktop = Mode(1600, 900, D3DFMT_X8R8G8B8);
    Open({adapter});
    // No mode matches a 1600 x 900 desktop, so index 2, the 800 x 600 mode, stays in force and the
    // last argument scales it: 0.5 gives 400 x 300.
    ASSERT_EQ(d3d->CreateDevice(0, true, 2, false, false, false, false, true, 0.5f), 0);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferWidth, 400u);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferHeight, 300u);
    // Without a matching desktop mode nothing replaces the index, so one past the list is refused,
    // unlike 99 in the test above.
    EXPECT_EQ(d3d->CreateDevice(0, true, 4, false, false, false, false, true, 1.0f), D3DClass::CREATE_NO_MODE);
}

// supported is what the adapter reports for four samples, depth whether a depth buffer is asked
// for, and enabled whether four samples should be in use afterwards.
struct AntiAliasCase {
    const char* name;
    bool supported;
    bool depth;
    bool enabled;
};

class AntiAliasTest : public DeviceTest, public ::testing::WithParamInterface<AntiAliasCase> {};

// Both the back buffer and the depth surface must take four samples; without
// a depth buffer the depth check is made for format 0, which no surface has.
TEST_P(AntiAliasTest, FourSamplesOnlyWhenBothChecksPass) {
    const AntiAliasCase& c = GetParam();
    AdapterDesc adapter = StandardAdapter();
    adapter.multisample4 = c.supported;
    Open({adapter});
    // The sixth argument asks for anti-aliasing. A failed check does not fail the creation: the
    // device is made with D3DMULTISAMPLE_NONE and the log line is left out.
    ASSERT_EQ(d3d->CreateDevice(0, true, 0, c.depth, false, true, false, true, 1.0f), 0);
    EXPECT_EQ(d3d->GetPresentParameters(0)->MultiSampleType, c.enabled ? D3DMULTISAMPLE_4_SAMPLES : D3DMULTISAMPLE_NONE);
    EXPECT_EQ(log.Count("D3DClass::CreateDevice : FSAA available->enabling as requested"), c.enabled ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Samples, AntiAliasTest,
                         ::testing::Values(AntiAliasCase{"SupportedWithDepth", true, true, true},
                                           AntiAliasCase{"SupportedWithoutDepth", true, false, false},
                                           AntiAliasCase{"UnsupportedWithDepth", false, true, false}),
                         [](const ::testing::TestParamInfo<AntiAliasCase>& info) {
                             return std::string(info.param.name);
                         });

// Looking up by resolution reports the same codes as looking up by index: an adapter past the
// table, and a size such as 1000 x 700 that no mode has.
TEST_F(DeviceTest, ByResolutionStatusCodes) {
    Open();
    EXPECT_EQ(d3d->CreateDevice(5, false, 640u, 480u, true, true, false, false, false, true),
              D3DClass::CREATE_BAD_ADAPTER);
    EXPECT_EQ(d3d->CreateDevice(0, false, 1000u, 700u, true, true, false, false, false, true),
              D3DClass::CREATE_NO_MODE);
    EXPECT_EQ(d3d->GetDevice(0), nullptr);
}

TEST_F(DeviceTest, ByResolutionFullScreenTakesTheLastModeOfTheLastAcceptedFormat) {
    AdapterDesc adapter = StandardAdapter();
    // 800 x 600 exists in both formats, and its last entry is a 16-bit one. Taking simply the last
    // mode of that size would give R5G6B5 in both creations below.
    adapter.modes = {Mode(800, 600, D3DFMT_R5G6B5, 60), Mode(800, 600, D3DFMT_X8R8G8B8, 60),
                     Mode(800, 600, D3DFMT_R5G6B5, 75), Mode(1024, 768, D3DFMT_X8R8G8B8)};
    Open({adapter});

    // A separate Direct3D object, used only to confirm that both formats are accepted; without
    // that, the two expectations below would not hold. It is released at once because this
    // reference belongs to the test.
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    const bool deepAccepted =
        SUCCEEDED(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    const bool shallowAccepted =
        SUCCEEDED(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE));
    direct3d->Release();
    ASSERT_TRUE(deepAccepted && shallowAccepted) << "the layer should accept both display formats";

    ASSERT_EQ(d3d->CreateDevice(0, false, 800u, 600u, false, false, false, false, false, true), 0);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferFormat, D3DFMT_R5G6B5);
    // Only the fifth argument differs from the creation before: false ends at R5G6B5, true at
    // X8R8G8B8.
    ASSERT_EQ(d3d->CreateDevice(0, false, 800u, 600u, true, false, false, false, false, true), 0);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetPresentParameters(0)->Windowed, FALSE);
}

TEST_F(DeviceTest, ByResolutionWindowedScalesTheDesktopToTheRequestedWidth) {
    AdapterDesc adapter = StandardAdapter();
    adapter.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_X8R8G8B8)};
    adapter.desktop = Mode(1280, 1024, D3DFMT_X8R8G8B8);
    Open({adapter});
    // The scale is requested width over desktop width, 640 / 1280 = 0.5, and it applies to both
    // sides: 1024 * 0.5 = 512. The requested height of 480 has no effect on the result, although a
    // 640 x 480 mode exists.
    ASSERT_EQ(d3d->CreateDevice(0, true, 640u, 480u, false, true, false, false, false, true), 0);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferWidth, 640u);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferHeight, 512u);  // the desktop's shape
    EXPECT_EQ(d3d->GetPresentParameters(0)->Windowed, TRUE);
}

TEST_F(DeviceTest, SecondCreationStartsAfreshAndTakesTheMainWindowAgain) {
    Open();
    ASSERT_EQ(d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f), 0);
    RenderStateManager* firstManager = d3d->GetRenderStateManager(0);
    ASSERT_NE(firstManager, nullptr);
    ASSERT_EQ(d3d->CreateDevice(0, false, 1, true, false, false, false, true, 1.0f), 0);

    // One line comes from Open and one from the second CreateDevice, which sets Direct3D up again.
    // Pointers fetched before it, such as firstManager, must not be used any more.
    EXPECT_EQ(log.Count("Creating a D3D COM object...succeeded with 1 adapter(s):"), 2u);
    EXPECT_EQ(d3d->GetPresentParameters(0)->hDeviceWindow, d3d->GetMainWindow());
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferWidth, 640u);
    EXPECT_EQ(d3d->GetPresentParameters(0)->BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_NE(d3d->GetRenderStateManager(0), nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
}

TEST_F(DeviceTest, SecondAdapterGetsAWindowOfItsOwn) {
    AdapterDesc second = StandardAdapter();
    second.workArea = RECT{1024, 0, 1824, 600};
    Open({StandardAdapter(), second});
    ASSERT_EQ(d3d->CreateDevice(0, false, 0, false, false, false, false, true, 1.0f), 0);
    // Creating a device on another adapter leaves the first one in place: both sets of present
    // parameters are read afterwards, and adapter 0 still has the main window.
    ASSERT_EQ(d3d->CreateDevice(1, false, 0, false, false, false, false, true, 1.0f), 0);
    HWND first = d3d->GetPresentParameters(0)->hDeviceWindow;
    HWND other = d3d->GetPresentParameters(1)->hDeviceWindow;
    EXPECT_EQ(first, d3d->GetMainWindow());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_NE(d3d->GetDevice(1), nullptr);
    EXPECT_NE(d3d->GetRenderStateManager(1), nullptr);
    // Empties the adapter and monitor tables, so the window handles had to be read out before this
    // call.
    d3d->ShutD3D();
    EXPECT_EQ(d3d->GetAdapterCount(), 0u);
    EXPECT_EQ(d3d->GetMonitorCount(), 0);
    EXPECT_EQ(d3d->GetDevice(1), nullptr);
    DestroyWindow(other);
}

// Direct3D rejects a Clear that names a depth or stencil buffer the device lacks. D3D_OK in both
// set-ups therefore shows that the flags follow the buffers actually created.
TEST_F(DeviceTest, ClearTouchesOnlyTheBuffersTheDeviceHas) {
    Open();
    ASSERT_EQ(d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f), 0);
    EXPECT_FALSE(d3d->HasDepthBuffer());
    EXPECT_EQ(d3d->Clear(0, 0xFF102030), D3D_OK);
    ASSERT_EQ(d3d->CreateDevice(0, true, 0, true, true, false, false, true, 1.0f), 0);
    EXPECT_TRUE(d3d->HasDepthBuffer());
    EXPECT_TRUE(d3d->HasStencilBuffer());
    EXPECT_EQ(d3d->Clear(0, 0), D3D_OK);
}

TEST_F(DeviceTest, ViewportIsStoredAndSetOnlyWithADevice) {
    Open();
    EXPECT_EQ(d3d->SetViewPort(1, 2, 3, 4, 0), D3DERR_INVALIDCALL);
    // A refused call must not touch the stored viewport, so it still has its initial width of 0.
    EXPECT_EQ(d3d->GetViewPort().Width, 0u);
    ASSERT_EQ(d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f), 0);
    EXPECT_EQ(d3d->SetViewPort(10, 20, 300, 200, 0), D3D_OK);
    // Read back from the device itself, since GetViewPort returns only the manager's own copy.
    // MaxZ has to be 1, or the depth range would shrink.
    D3DVIEWPORT8 onDevice{};
    d3d->GetDevice(0)->GetViewport(&onDevice);
    EXPECT_EQ(onDevice.X, 10u);
    EXPECT_EQ(onDevice.Y, 20u);
    EXPECT_EQ(onDevice.Width, 300u);
    EXPECT_EQ(onDevice.Height, 200u);
    EXPECT_EQ(onDevice.MaxZ, 1.0f);
    EXPECT_EQ(d3d->GetViewPort().Width, 300u);
    // Adapter 1 does not exist, so the call fails and the viewport stored for adapter 0 stays at
    // width 300.
    EXPECT_EQ(d3d->SetViewPort(0, 0, 1, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetViewPort().Width, 300u);
}

TEST_F(DeviceTest, DestructionLogsAndReleasesTheDevice) {
    Open();
    ASSERT_EQ(d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f), 0);
    // The log belongs to the fixture and outlives the manager, so the destructor's line can still
    // be read after Close, as the last one written.
    Close();
    EXPECT_EQ(log.Lines().back(), "D3DClass::~D3DClass");
}

}  // namespace
