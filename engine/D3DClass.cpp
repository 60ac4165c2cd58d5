/*
 * Opens or adopts the application's window, reads what each display adapter offers into tables
 * indexed by adapter number, and creates Direct3D 8 devices from them. Both constructors end in
 * InitD3D, which fills the tables but makes no device, so CreateDevice must follow before a scene
 * can be drawn. The overload taking a resolution turns it into a mode index or a scale and hands
 * over to the one taking an index. Creating a device on an adapter that already has one rebuilds
 * the whole state, so the devices of other adapters go too.
 */
#include "engine/D3DClass.h"

#include "engine/Logger.h"
#include "engine/RenderStateManager.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
constexpr const char* kWindowClass = "WinApp";
// Must lie beyond any real monitor coordinate in both directions, because InitD3D starts its
// search for the desktop's bounds from it.
constexpr int kDesktopBoundStart = 1048576;

// Widens the pointer through uintptr_t so that it matches %llx in 32-bit and 64-bit builds alike.
unsigned long long HandleValue(const void* handle) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle));
}

// The back-buffer side for a mode side and a scale, truncated toward zero;
// a scale that is not a finite positive number gives 0 (creation then fails).
UINT ScaledSize(UINT size, float scale) {
    double value = static_cast<double>(size) * static_cast<double>(scale);
    // The comparison is negated so that NaN, for which every comparison is false, is caught along
    // with negative products.
    if (!(value >= 0.0) || !std::isfinite(value)) return 0;
    // Converting a double beyond the range of UINT is undefined, so larger products are clamped.
    // Ordinary ones just lose their fraction: 1023 at scale 0.5 is 511.5 and gives 511.
    if (value > 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<UINT>(value);
}
}  // namespace

D3DClass::D3DClass(HINSTANCE instance, int showCommand, WNDPROC windowProc, const char* iconName,
                   const char* menuName, const char* title, bool maximise, int width, int height)
    : instance(instance), showCommand(showCommand) {
    windowClass.cbSize = sizeof(WNDCLASSEX);
    // Without this style Windows sends the window no double-click messages.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, iconName);
    windowClass.hIconSm = windowClass.hIcon;
    // With no class cursor, Windows does not restore a pointer shape when the mouse moves over the
    // window; the shape is left to the window procedure.
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = menuName;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassEx(&windowClass);

    // windowProc already receives messages such as WM_CREATE during this call, while mainWindow is
    // still null and no table has been filled.
    mainWindow = CreateWindowEx(0, kWindowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                instance, nullptr);
    // Stored in the member rather than the parameter because PlaceDeviceWindow later shows the
    // secondary windows with the same command.
    if (maximise) this->showCommand |= SW_MAXIMIZE;
    ShowWindow(mainWindow, this->showCommand);
    UpdateWindow(mainWindow);
    SetFocus(mainWindow);

    InitD3D();
    Logger::OutputLine("D3DCLASS - Initialised D3D ok");
}

// Adopts a window that the caller has already made and shown as it likes: no class is registered
// here, and a null menuName leaves the present menu alone.
D3DClass::D3DClass(HWND window, HINSTANCE instance, int showCommand, const char* menuName, const char* title)
    : instance(instance), showCommand(showCommand), mainWindow(window) {
    SetWindowText(mainWindow, title);
    if (menuName) SetMenu(mainWindow, LoadMenu(instance, menuName));
    InitD3D();
    Logger::OutputLine("D3DCLASS - Initialised D3D ok");
}

D3DClass::~D3DClass() {
    ShutD3D();
    Logger::OutputLine("D3DClass::~D3DClass");
}

// Fills every per-adapter table and the monitor list. If the Direct3D object cannot be made,
// adapterCount stays 0, so a later CreateDevice answers CREATE_BAD_ADAPTER before it touches d3d.
int D3DClass::InitD3D() {
    // Reading the tables afresh drops whatever an earlier call made.
    if (d3d) ShutD3D();

    Logger::OutputText("Creating a D3D COM object...");
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
        Logger::OutputLine("failed");
        return 0;
    }
    adapterCount = d3d->GetAdapterCount();
    Logger::OutputLineF("succeeded with %u adapter(s):", adapterCount);

    devices.assign(adapterCount, nullptr);
    identifiers.assign(adapterCount, D3DADAPTER_IDENTIFIER8{});
    caps.assign(adapterCount, D3DCAPS8{});
    modeCounts.assign(adapterCount, 0);
    presentParameters.assign(adapterCount, D3DPRESENT_PARAMETERS{});
    // A unique_ptr cannot be copied, so this table is cleared and resized where the others use
    // assign; each slot stays null until CreateDevice fills it.
    renderStateManagers.clear();
    renderStateManagers.resize(adapterCount);
    modes.assign(adapterCount, {});

    for (unsigned int i = 0; i < adapterCount; ++i) {
        D3DADAPTER_IDENTIFIER8& identifier = identifiers[i];
        // The flag skips the lookup of the driver's certification date, which can be slow.
        d3d->GetAdapterIdentifier(i, D3DENUM_NO_WHQL_LEVEL, &identifier);
        // Ends the text inside its array whatever the driver wrote, since OutputLine reads up to
        // the terminator.
        identifier.Description[MAX_DEVICE_IDENTIFIER_STRING - 1] = '\0';
        Logger::OutputLine(identifier.Description);
        d3d->GetDeviceCaps(i, D3DDEVTYPE_HAL, &caps[i]);
        modeCounts[i] = d3d->GetAdapterModeCount(i);
        // Position in this list is the mode index that CreateDevice takes, so the enumeration
        // order must be kept.
        modes[i].assign(modeCounts[i], D3DDISPLAYMODE{});
        for (unsigned int m = 0; m < modeCounts[i]; ++m) d3d->EnumAdapterModes(i, m, &modes[i][m]);
    }

    // AddMonitor uses monitorCount as the next free slot, so it has to be 0 before the
    // enumeration. EnumDisplayMonitors returns only after its last callback, which makes the count
    // final for the loop below.
    monitorCount = 0;
    monitors.assign(adapterCount, MonitorRecord{});
    EnumDisplayMonitors(nullptr, nullptr, MonitorCallBack, reinterpret_cast<LPARAM>(this));

    // The bounds start inside out, so the first monitor replaces all four and later ones can only
    // widen them. Work areas (0,0)-(1600,1170) and (1600,0)-(2880,1024) give (0,0)-(2880,1170).
    // With no monitor the inverted starting values remain.
    desktopLeft = kDesktopBoundStart;
    desktopTop = kDesktopBoundStart;
    desktopRight = -kDesktopBoundStart;
    desktopBottom = -kDesktopBoundStart;
    for (int i = 0; i < monitorCount; ++i) {
        const RECT& area = monitors[i].workArea;
        if (area.left < desktopLeft) desktopLeft = area.left;
        if (area.top < desktopTop) desktopTop = area.top;
        if (area.right > desktopRight) desktopRight = area.right;
        if (area.bottom > desktopBottom) desktopBottom = area.bottom;
    }
    Logger::OutputLineF("D3DClass::InitD3D : Entire desktop:(%d,%d)-(%d,%d)", desktopLeft, desktopTop, desktopRight,
                        desktopBottom);
    return 1;
}

// Windows needs a plain function here, so InitD3D passes the object through the data argument.
// Returning TRUE keeps the enumeration going, even once the table is full.
BOOL CALLBACK D3DClass::MonitorCallBack(HMONITOR monitor, HDC, RECT*, LPARAM data) {
    reinterpret_cast<D3DClass*>(data)->AddMonitor(monitor);
    return TRUE;
}

void D3DClass::AddMonitor(HMONITOR monitor) {
    // The table has one slot per adapter; monitors beyond it carry no device.
    if (monitorCount < 0 || static_cast<size_t>(monitorCount) >= monitors.size()) return;
    // GetMonitorInfo fails unless cbSize is set. Because the rest starts at zero, a failed query
    // leaves an empty work area, which PlaceDeviceWindow treats as having no position to use.
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfo(monitor, &info);
    MonitorRecord& record = monitors[monitorCount];
    record.monitor = monitor;
    record.workArea = info.rcWork;
    record.deviceWindow = nullptr;
    Logger::OutputLineF("D3DClass::AddMonitor: #%d (%d,%d)-(%d,%d)", monitorCount, info.rcWork.left,
                        info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
    ++monitorCount;
}

BOOL CALLBACK D3DClass::DDEnumCallbackEx(GUID*, LPSTR description, LPSTR driverName, LPVOID, HMONITOR monitor) {
    Logger::OutputLineF("DDEnumCallbackEx::Got monitor %llx, '%s', '%s'", HandleValue(monitor),
                        description ? description : "", driverName ? driverName : "");
    return TRUE;
}

// The adapter is tested first so that modes is not indexed out of range, and the sign is tested
// before the cast to an unsigned type.
bool D3DClass::ModeIndexInRange(unsigned int adapter, int modeIndex) const {
    return adapter < adapterCount && modeIndex >= 0 && static_cast<size_t>(modeIndex) < modes[adapter].size();
}

// Gives the adapter's record the window its device will present to. The first device since the
// last ShutD3D takes the main window; each later one gets a window of its own. A work area of
// (1600,0)-(2880,1024) puts a 1280 by 1024 window at (1600,0).
void D3DClass::PlaceDeviceWindow(unsigned int adapter) {
    MonitorRecord& record = monitors[adapter];
    const RECT& area = record.workArea;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // A slot that no monitor filled is all zero; the main window then stays where it is and a new
    // window takes the system's default place.
    bool haveArea = width > 0 && height > 0;
    HWND window;
    if (deviceWindowsUsed == 0) {
        window = mainWindow;
        if (haveArea) SetWindowPos(mainWindow, HWND_TOP, area.left, area.top, width, height, 0);
    } else {
        window = CreateWindowEx(0, kWindowClass, "D3D secondary monitor", WS_OVERLAPPEDWINDOW,
                                haveArea ? area.left : CW_USEDEFAULT, haveArea ? area.top : CW_USEDEFAULT,
                                haveArea ? width : CW_USEDEFAULT, haveArea ? height : CW_USEDEFAULT, nullptr, nullptr,
                                instance, nullptr);
        ShowWindow(window, showCommand);
    }
    record.deviceWindow = window;
    ++deviceWindowsUsed;
}

// Two questions are asked: whether the adapter can make a depth surface of this format at all, and
// whether that surface can be paired with the back buffer. The back-buffer format also stands for
// the display format, as CreateDevice uses one format for both.
bool D3DClass::DepthFormatSupported(unsigned int adapter, D3DFORMAT backBufferFormat, D3DFORMAT depthFormat) const {
    return SUCCEEDED(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, backBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, depthFormat)) &&
           SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, backBufferFormat, backBufferFormat,
                                                 depthFormat));
}

long D3DClass::CreateDevice(unsigned int adapter, bool windowed, int modeIndex, bool depth, bool stencil,
                            bool antiAliasing, bool waitForRetrace, bool hardwareVertexProcessing, float scale) {
    // The adapter and the mode index come from the screen-mode file or the
    // dialog: check them before any table is read.
    if (adapter >= adapterCount) {
        Logger::OutputLineF("D3DClass::CreateDevice : ERROR - adapter %u out of range (%u adapters)", adapter,
                            adapterCount);
        return CREATE_BAD_ADAPTER;
    }
    // The teardown covers all adapters, so pointers obtained earlier from GetDevice,
    // GetRenderStateManager or GetPresentParameters are dead for every one of them. The adapter is
    // then checked again because the new enumeration may find fewer adapters, or none if it fails.
    if (devices[adapter]) {
        ShutD3D();
        InitD3D();
        if (adapter >= adapterCount) {
            Logger::OutputLineF("D3DClass::CreateDevice : ERROR - adapter %u out of range (%u adapters)", adapter,
                                adapterCount);
            return CREATE_BAD_ADAPTER;
        }
    }

    // A windowed device shares the desktop's display mode, so the caller's index is replaced by
    // that of the matching list entry. Without a match the caller's index stands and goes through
    // the range check below.
    if (windowed) {
        desktopMode = D3DDISPLAYMODE{};
        d3d->GetAdapterDisplayMode(adapter, &desktopMode);
        const std::vector<D3DDISPLAYMODE>& list = modes[adapter];
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].Width == desktopMode.Width && list[i].Height == desktopMode.Height &&
                list[i].Format == desktopMode.Format) {
                modeIndex = static_cast<int>(i);
                break;
            }
        }
    }
    if (!ModeIndexInRange(adapter, modeIndex)) {
        Logger::OutputLineF("D3DClass::CreateDevice : ERROR - mode index %d out of range (%u modes)", modeIndex,
                            modeCounts[adapter]);
        return CREATE_NO_MODE;
    }

    PlaceDeviceWindow(adapter);

    const D3DDISPLAYMODE mode = modes[adapter][modeIndex];
    const D3DFORMAT backBufferFormat = mode.Format;
    depthBuffer = false;
    stencilBuffer = false;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;

    if (depth) {
        // The last candidate the adapter accepts wins.
        static const D3DFORMAT withStencil[] = {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8};
        static const D3DFORMAT withoutStencil[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};
        // Both tables must keep the same length: the conditional then yields an array the loop can
        // walk, whereas unequal lengths would not compile. An adapter that accepts D16 and D24X8
        // but not D32 ends up with D24X8.
        for (D3DFORMAT candidate : stencil ? withStencil : withoutStencil)
            if (DepthFormatSupported(adapter, backBufferFormat, candidate)) depthFormat = candidate;
        if (depthFormat == D3DFMT_UNKNOWN) {
            Logger::OutputLine(stencil ? "D3DClass::CreateDevice : Couldn't find Z+stencil surface format"
                                       : "D3DClass::CreateDevice : Couldn't find Z surface format");
            return stencil ? CREATE_NO_DEPTH_STENCIL_FORMAT : CREATE_NO_DEPTH_FORMAT;
        }
        depthBuffer = true;
        stencilBuffer = stencil;
    }

    // The back buffer and the depth surface must use the same sample type, so both are asked about
    // four samples. If either says no, the device is made without antialiasing instead of failing.
    if (antiAliasing &&
        SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, backBufferFormat, windowed,
                                                  D3DMULTISAMPLE_4_SAMPLES)) &&
        SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, depthFormat, windowed,
                                                  D3DMULTISAMPLE_4_SAMPLES))) {
        Logger::OutputLine("D3DClass::CreateDevice : FSAA available->enabling as requested");
        samples = D3DMULTISAMPLE_4_SAMPLES;
    }

    D3DPRESENT_PARAMETERS& pp = presentParameters[adapter];
    pp = D3DPRESENT_PARAMETERS{};
    pp.BackBufferWidth = ScaledSize(mode.Width, scale);
    pp.BackBufferHeight = ScaledSize(mode.Height, scale);
    pp.BackBufferFormat = backBufferFormat;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = samples;
    // Direct3D 8 allows multisampling only with this swap effect. The back buffer's content is
    // undefined after Present, so each frame has to be drawn in full.
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = monitors[adapter].deviceWindow;
    pp.Windowed = windowed;
    pp.EnableAutoDepthStencil = depth;
    pp.AutoDepthStencilFormat = depthFormat;
    pp.Flags = 0;
    pp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    // Direct3D 8 accepts only the default interval for a windowed device, so waitForRetrace
    // matters in full screen alone.
    if (windowed)
        pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    else
        pp.FullScreen_PresentationInterval = waitForRetrace ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    // Hardware processing needs both the request and the adapter's capability; a request the
    // adapter cannot meet falls back to software.
    const bool hardware = hardwareVertexProcessing && (caps[adapter].DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    const DWORD behaviour = (hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) |
                            D3DCREATE_MULTITHREADED;
    Logger::OutputLineF(hardware ? "D3DClass::CreateDevice(%d=%s) : Using HW vertex processing"
                                 : "D3DClass::CreateDevice(%d=%s) : Using SW vertex processing",
                        static_cast<int>(adapter), identifiers[adapter].Description);

    Logger::OutputTextF("D3DClass::CreateDevice : About to set %dx%d, F=%d Df=%d...",
                        static_cast<int>(pp.BackBufferWidth), static_cast<int>(pp.BackBufferHeight),
                        static_cast<int>(pp.BackBufferFormat), static_cast<int>(pp.AutoDepthStencilFormat));
    IDirect3DDevice8* device = nullptr;
    // The main window is the focus window for the devices of all adapters, while the window each
    // one presents to is pp.hDeviceWindow.
    HRESULT result = d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, mainWindow, behaviour, &pp, &device);
    if (FAILED(result) || !device) {
        Logger::OutputText("FAILED");
        devices[adapter] = nullptr;
        return CREATE_DEVICE_FAILED;
    }
    Logger::OutputText("SUCCEEDED");
    Logger::OutputLineF(" with return value 0x%x", static_cast<unsigned>(result));
    devices[adapter] = device;
    renderStateManagers[adapter] = std::make_unique<RenderStateManager>(device);

    // Shows one cleared frame at once. These calls find the device through the table, so it must
    // be stored first. The result of Present is only logged and does not alter the return value.
    BeginScene(adapter);
    Clear(adapter, 0);
    EndScene(adapter);
    HRESULT presented = Present(adapter);
    Logger::OutputLineF("D3DClass::CreateDevice - D3D has now been fully initialised, Present()=0x%x",
                        static_cast<unsigned>(presented));
    return CREATE_OK;
}

// In full screen this looks for a mode of exactly the given size; in a window it expresses the
// width as a fraction of the desktop's and lets the height follow in proportion.
long D3DClass::CreateDevice(unsigned int adapter, bool windowed, unsigned int width, unsigned int height,
                            bool deepFormats, bool depth, bool stencil, bool antiAliasing, bool waitForRetrace,
                            bool hardwareVertexProcessing) {
    if (adapter >= adapterCount) return CREATE_BAD_ADAPTER;
    if (devices[adapter]) {
        ShutD3D();
        InitD3D();
        if (adapter >= adapterCount) return CREATE_BAD_ADAPTER;
    }

    // Taken only after the possible rebuild above, which replaces the lists. The adapter has no
    // device by now, so the other overload will not rebuild again and the index found here stays
    // valid.
    const std::vector<D3DDISPLAYMODE>& list = modes[adapter];
    if (!windowed) {
        std::vector<D3DFORMAT> formats{D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
        if (deepFormats) {
            formats.push_back(D3DFMT_R8G8B8);
            formats.push_back(D3DFMT_X8R8G8B8);
        }
        int chosen = -1;
        // Later formats override earlier ones, and within a format the last entry of the right
        // size wins. With R5G6B5 at index 4 and X8R8G8B8 at index 9, both usable, deepFormats
        // gives 9 and its absence gives 4.
        for (D3DFORMAT format : formats) {
            if (FAILED(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, format, format, FALSE))) continue;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].Width == width && list[i].Height == height && list[i].Format == format)
                    chosen = static_cast<int>(i);
        }
        if (chosen < 0) return CREATE_NO_MODE;
        return CreateDevice(adapter, false, chosen, depth, stencil, antiAliasing, waitForRetrace,
                            hardwareVertexProcessing, 1.0f);
    }

    desktopMode = D3DDISPLAYMODE{};
    d3d->GetAdapterDisplayMode(adapter, &desktopMode);
    float scale = 1.0f;
    for (const D3DDISPLAYMODE& mode : list) {
        if (mode.Width == desktopMode.Width && mode.Height == desktopMode.Height &&
            mode.Format == desktopMode.Format) {
            // A desktop without width keeps the scale at 1.
            if (desktopMode.Width > 0) scale = static_cast<float>(width) / static_cast<float>(desktopMode.Width);
            break;
        }
    }
    // Index 0 is only a fallback: the callee puts the desktop's own index in its place when the
    // list holds it.
    return CreateDevice(adapter, true, 0, depth, stencil, antiAliasing, waitForRetrace, hardwareVertexProcessing,
                        scale);
}

void D3DClass::ShutD3D() {
    // The managers were built on the devices, so they go first; the devices in turn are released
    // before the Direct3D object that made them. Everything is left empty or null, so a repeated
    // call finds nothing to release.
    renderStateManagers.clear();
    for (IDirect3DDevice8*& device : devices) {
        if (device) device->Release();
        device = nullptr;
    }
    devices.clear();
    if (d3d) d3d->Release();
    d3d = nullptr;
    identifiers.clear();
    caps.clear();
    modeCounts.clear();
    modes.clear();
    presentParameters.clear();
    monitors.clear();
    adapterCount = 0;
    monitorCount = 0;
    // Lets the next device take the main window again.
    deviceWindowsUsed = 0;
}

HRESULT D3DClass::BeginScene(unsigned int adapter) {
    IDirect3DDevice8* device = GetDevice(adapter);
    return device ? device->BeginScene() : D3DERR_INVALIDCALL;
}

HRESULT D3DClass::EndScene(unsigned int adapter) {
    IDirect3DDevice8* device = GetDevice(adapter);
    return device ? device->EndScene() : D3DERR_INVALIDCALL;
}

HRESULT D3DClass::Present(unsigned int adapter) {
    IDirect3DDevice8* device = GetDevice(adapter);
    return device ? device->Present(nullptr, nullptr, nullptr, nullptr) : D3DERR_INVALIDCALL;
}

HRESULT D3DClass::Clear(unsigned int adapter, D3DCOLOR colour) {
    IDirect3DDevice8* device = GetDevice(adapter);
    if (!device) return D3DERR_INVALIDCALL;
    DWORD flags = D3DCLEAR_TARGET;
    // Direct3D rejects a clear that names a depth or stencil buffer the device lacks, so the flags
    // follow what CreateDevice chose. Depth is cleared to 1, the far end of the range.
    if (depthBuffer) flags |= D3DCLEAR_ZBUFFER;
    if (stencilBuffer) flags |= D3DCLEAR_STENCIL;
    return device->Clear(0, nullptr, flags, colour, 1.0f, 0);
}

HRESULT D3DClass::SetViewPort(WORD x, WORD y, WORD width, WORD height, unsigned int adapter) {
    IDirect3DDevice8* device = GetDevice(adapter);
    if (!device) return D3DERR_INVALIDCALL;
    // One viewport record serves all adapters, so GetViewPort reports the latest request made for
    // an adapter with a device.
    viewport.X = x;
    viewport.Y = y;
    viewport.Width = width;
    viewport.Height = height;
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    return device->SetViewport(&viewport);
}

IDirect3DDevice8* D3DClass::GetDevice(unsigned int adapter) const {
    // Testing the table's own size, not adapterCount, also covers the time after ShutD3D, when the
    // table is empty.
    return adapter < devices.size() ? devices[adapter] : nullptr;
}

RenderStateManager* D3DClass::GetRenderStateManager(unsigned int adapter) const {
    return adapter < renderStateManagers.size() ? renderStateManagers[adapter].get() : nullptr;
}

D3DPRESENT_PARAMETERS* D3DClass::GetPresentParameters(unsigned int adapter) {
    // The pointer leads into the table and is valid only until the next InitD3D or ShutD3D.
    return adapter < presentParameters.size() ? &presentParameters[adapter] : nullptr;
}

unsigned int D3DClass::GetModeCount(unsigned int adapter) const {
    return adapter < modeCounts.size() ? modeCounts[adapter] : 0;
}

const std::vector<D3DDISPLAYMODE>& D3DClass::GetModes(unsigned int adapter) const {
    // A static empty list gives the returned reference something lasting to refer to.
    static const std::vector<D3DDISPLAYMODE> none;
    return adapter < modes.size() ? modes[adapter] : none;
}
