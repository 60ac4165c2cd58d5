/*
 * Builds the list of display adapters from one of three sources: a list stored by a test, SDL's
 * displays, or a single fixed entry when neither gives one. Test and display entries alike fall
 * back on StandardModes for their modes. The settings live in variables under one mutex; the
 * platform::testing setters at the end write them and the readers return copies, so a change
 * affects later reads and leaves tables already handed out as they were.
 */
#include "platform/d3d8/Adapters.h"

#include "platform/internal.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace platform::d3d8 {

namespace {

std::mutex settingsMutex;
// Unset and empty differ: with an empty list set, ReadAdapters returns no adapters and does not
// turn to SDL.
std::optional<std::vector<testing::AdapterDesc>> testAdapters;
testing::Renderer rendererChoice = testing::Renderer::Default;
bool createFails = false;

struct Size {
    UINT w, h;
};
// Sorted by width, then height. StandardModes copies this order into its result.
constexpr Size kCommonSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

// The refresh rate is left out, so a desktop that reports rate 0 still matches the listed mode,
// which carries 60.
bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

AdapterInfo FromTest(const testing::AdapterDesc& desc) {
    AdapterInfo info;
    info.description = desc.description;
    info.driver = "tessarandel-test";
    info.desktop = desc.desktop;
    info.modes = desc.modes.empty() ? StandardModes(desc.desktop) : desc.modes;
    info.workArea = desc.workArea;
    info.depthFormats = desc.depthFormats;
    // 4 or 0, not -1, so a test's adapter never sends anyone to the GL driver.
    info.multisampleMax = desc.multisample4 ? 4 : 0;
    info.hardwareTnL = desc.hardwareTnL;
    info.createDeviceFails = desc.createDeviceFails;
    info.maxTextureSize = desc.maxTextureSize;
    info.fromTest = true;
    return info;
}

AdapterInfo NoVideoAdapter() {
    AdapterInfo info;
    info.description = "Null display adapter";
    info.driver = "tessarandel-null";
    info.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    info.modes = StandardModes(info.desktop);
    info.workArea = {0, 0, 1024, 768};
    info.depthFormats = RendererDepthFormats();
    info.multisampleMax = 0;
    return info;
}

AdapterInfo FromDisplay(int index) {
    AdapterInfo info;
    const char* name = SDL_GetDisplayName(index);
    info.description = std::string("OpenGL display ") + (name && *name ? name : std::to_string(index));
    info.driver = "tessarandel-gl";
    info.displayIndex = index;

    // Both structs start zeroed, so a query that writes nothing ends in the fallbacks below.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0) SDL_GetDisplayBounds(index, &usable);
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(index, &mode);
    const bool offscreen = !internal::HaveRealDisplay();
    UINT w = UINT(mode.w), h = UINT(mode.h);
    if (offscreen || w == 0 || h == 0) {
        // Clamped first, because a negative int turned into UINT would become a huge size.
        w = UINT(std::max(usable.w, 0));
        h = UINT(std::max(usable.h, 0));
    }
    if (w == 0 || h == 0) {
        w = 1024;
        h = 768;
    }
    const bool sixteen = mode.format != SDL_PIXELFORMAT_UNKNOWN && SDL_BITSPERPIXEL(mode.format) == 16;
    info.desktop = {w, h, mode.refresh_rate > 0 ? UINT(mode.refresh_rate) : 60u,
                    sixteen ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
    info.modes = StandardModes(info.desktop);
    // SDL gives a size, RECT wants edges: y 40 with height 1040 gives bottom 1080.
    if (usable.w > 0 && usable.h > 0)
        info.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    else
        info.workArea = {0, 0, LONG(w), LONG(h)};
    info.depthFormats = RendererDepthFormats();
    info.multisampleMax = -1;
    return info;
}

}  // namespace

std::vector<D3DDISPLAYMODE> StandardModes(const D3DDISPLAYMODE& desktop) {
    std::vector<D3DDISPLAYMODE> modes;
    const UINT refresh = desktop.RefreshRate ? desktop.RefreshRate : 60;
    for (const Size& s : kCommonSizes) {
        if (s.w > desktop.Width || s.h > desktop.Height) continue;
        modes.push_back({s.w, s.h, refresh, D3DFMT_R5G6B5});
        modes.push_back({s.w, s.h, refresh, D3DFMT_X8R8G8B8});
    }
    // The desktop's mode may be missing because of its size or its format.
    bool present = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) { return SameMode(m, desktop); });
    if (!present) {
        // The loop kept nothing larger than the desktop, so its mode goes in last: 1400 x 1050
        // lands after 1366 x 768.
        auto at = std::find_if(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width > desktop.Width || (m.Width == desktop.Width && m.Height > desktop.Height);
        });
        modes.insert(at, {desktop.Width, desktop.Height, refresh, desktop.Format});
    }
    return modes;
}

const std::vector<D3DFORMAT>& RendererDepthFormats() {
    static const std::vector<D3DFORMAT> formats{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8};
    return formats;
}

std::vector<AdapterInfo> ReadAdapters() {
    {
        // The lock covers just the test's list and is dropped before the SDL calls.
        std::lock_guard<std::mutex> lock(settingsMutex);
        if (testAdapters) {
            std::vector<AdapterInfo> table;
            for (const testing::AdapterDesc& desc : *testAdapters) table.push_back(FromTest(desc));
            return table;
        }
    }
    if (!internal::EnsureVideo()) return {NoVideoAdapter()};
    std::vector<AdapterInfo> table;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) table.push_back(FromDisplay(i));
    // Reached for a count of 0 and for SDL's negative error result, since the loop runs for
    // neither.
    if (table.empty()) table.push_back(NoVideoAdapter());
    return table;
}

testing::Renderer ChosenRenderer() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return rendererChoice;
}

bool Direct3DCreateFails() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return createFails;
}

}  // namespace platform::d3d8

namespace platform::testing {

void SetRenderer(Renderer renderer) {
    std::lock_guard<std::mutex> lock(d3d8::settingsMutex);
    d3d8::rendererChoice = renderer;
}

void SetAdapters(const std::vector<AdapterDesc>& adapters) {
    std::lock_guard<std::mutex> lock(d3d8::settingsMutex);
    d3d8::testAdapters = adapters;
}

// Goes back to SDL's displays, which setting an empty list would not do.
void ResetAdapters() {
    std::lock_guard<std::mutex> lock(d3d8::settingsMutex);
    d3d8::testAdapters.reset();
}

void SetDirect3DCreateFails(bool fails) {
    std::lock_guard<std::mutex> lock(d3d8::settingsMutex);
    d3d8::createFails = fails;
}

}  // namespace platform::testing
