// Monitors are SDL's displays; without video there is one 1024 x 768 monitor.
#include "platform/internal.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace {

// A handle is this base plus the monitor's index, so the first monitor's handle is not null.
constexpr uintptr_t firstMonitorHandle = 0x10001;

struct Monitor {
    RECT bounds;
    RECT work;
};

// Asks SDL anew on each call, so callers take the list once and use it for both the count and the
// entries. The result has at least one entry.
std::vector<Monitor> Monitors() {
    std::vector<Monitor> out;
    if (platform::internal::EnsureVideo()) {
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect b, u;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            // If SDL cannot tell the usable area, the whole display counts as usable.
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            // SDL gives position and size, RECT wants edges with right and bottom exclusive: x
            // 1920 and width 1280 become 1920 to 3200.
            out.push_back(Monitor{RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h}});
        }
    }
    // GetSystemMetrics takes front() and MonitorFromWindow falls back to index 0 without checking,
    // so the list must not be empty.
    if (out.empty()) out.push_back(Monitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
    return out;
}

HMONITOR HandleOfIndex(size_t index) { return reinterpret_cast<HMONITOR>(firstMonitorHandle + index); }

// Accepts only handles in the current list: with two monitors, 0x10001 and 0x10002. Otherwise
// index is left unset.
bool IndexOfHandle(HMONITOR monitor, size_t count, size_t* index) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(monitor);
    if (v < firstMonitorHandle || v >= firstMonitorHandle + count) return false;
    *index = v - firstMonitorHandle;
    return true;
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    // Built in a local, so out may point to one of the inputs, as in EnumDisplayMonitors.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch do not overlap: 0 to 1024 and 1024 to 2048 give left equal to
    // right.
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *out = r;
    return true;
}

}  // namespace

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    const std::vector<Monitor> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        // A copy, because clipping narrows it; the callback gets only the part inside clip.
        RECT r = monitors[i].bounds;
        if (clip && !Intersect(r, *clip, &r)) continue;
        if (!proc(HandleOfIndex(i), nullptr, &r, data)) break;
    }
    return TRUE;
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    const std::vector<Monitor> monitors = Monitors();
    size_t index;
    if (!info || !IndexOfHandle(monitor, monitors.size(), &index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = monitors[index].bounds;
    info->rcWork = monitors[index].work;
    // SDL's display 0 is taken as the primary one.
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    const std::vector<Monitor> monitors = Monitors();
    platform::sdl::WindowInfo info;
    if (platform::sdl::GetWindowInfo(hwnd, &info)) {
        if (info.sdlWindow) {
            const int index = SDL_GetWindowDisplayIndex(info.sdlWindow);
            if (index >= 0 && (size_t)index < monitors.size()) return HandleOfIndex((size_t)index);
        }
        // At least one pixel each way, so that a window of size 0 at 100, 100 still overlaps the
        // monitor its corner lies on.
        const RECT r{info.x, info.y, info.x + std::max(1, info.width), info.y + std::max(1, info.height)};
        RECT common;
        for (size_t i = 0; i < monitors.size(); ++i)
            if (Intersect(r, monitors[i].bounds, &common)) return HandleOfIndex(i);
    }
    // Reached for unknown windows and for those off every monitor; any flag but
    // MONITOR_DEFAULTTONULL gives the first monitor.
    return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOfIndex(0);
}

int GetSystemMetrics(int index) {
    const Monitor primary = Monitors().front();
    switch (index) {
    case SM_CXSCREEN: return primary.bounds.right - primary.bounds.left;
    case SM_CYSCREEN: return primary.bounds.bottom - primary.bounds.top;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}
