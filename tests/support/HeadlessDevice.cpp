/*
 * Builds a hidden popup window, a Direct3D object and a device, in that order, stopping at the
 * first step that fails. A failure leaves its reason in the error text and the later pointers
 * null, so the destructor can release just what exists, the device first and the window last.
 * Single pixels are read by fetching the whole back buffer each time.
 */
#include "tests/support/HeadlessDevice.h"

#include "platform/win32.h"

#include <cstdio>

namespace {
const char* const kClassName = "TessHeadlessDevice";

void RegisterClassOnce() {
    // The static's initialiser runs on the first call only, so later devices in the same process
    // reuse the class instead of registering a duplicate name, which would fail.
    static const bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = kClassName;
        return RegisterClassEx(&wc) != 0;
    }();
    (void)registered;
}
}  // namespace

HeadlessDevice::HeadlessDevice(platform::testing::Renderer renderer, UINT w, UINT h)
    : HeadlessDevice(Options{renderer, w, h}) {}

HeadlessDevice::HeadlessDevice(const Options& options) : width(options.width), height(options.height) {
    RegisterClassOnce();
    window = CreateWindowEx(0, kClassName, "headless device", WS_POPUP, 0, 0, int(width), int(height), nullptr,
                            nullptr, nullptr, nullptr);
    if (!window) {
        error = "no window";
        return;
    }
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) {
        error = "no Direct3D object";
        return;
    }
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = options.multiSample;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = options.depthFormat != D3DFMT_UNKNOWN;
    pp.AutoDepthStencilFormat = options.depthFormat;
    // The choice of renderer outlives this object, so it is set just around CreateDevice and put
    // back to Default before the result is looked at, on failure too.
    platform::testing::SetRenderer(options.renderer);
    const HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &device);
    platform::testing::SetRenderer(platform::testing::Renderer::Default);
    if (FAILED(hr)) {
        device = nullptr;
        char text[48];
        std::snprintf(text, sizeof text, "CreateDevice failed: 0x%08x", unsigned(hr));
        error = text;
    }
}

HeadlessDevice::~HeadlessDevice() {
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (window) DestroyWindow(window);
}

std::vector<uint32_t> HeadlessDevice::ReadBack() {
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    if (!device || !platform::testing::ReadBackBuffer(device, &pixels, &w, &h)) pixels.clear();
    return pixels;
}

uint32_t HeadlessDevice::Pixel(UINT x, UINT y) {
    std::vector<uint32_t> pixels = ReadBack();
    // Rows follow one another from the top: at width 64, (5, 5) is index 325. An index past the
    // end, as after an empty read-back, gives 0.
    const size_t at = size_t(y) * width + x;
    return at < pixels.size() ? pixels[at] : 0;
}
