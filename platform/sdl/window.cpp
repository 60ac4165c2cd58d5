// Window classes and windows. A window is a record kept here; with video it
// also has an SDL window (made for OpenGL, hidden until shown).
#include "platform/internal.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::sdl {

namespace {

// Keeps the tables behind the Win32 window calls and turns those calls into SDL ones. A class must
// be registered before CreateWindowEx can copy its procedure into a new record; from then on the
// handle is looked up through Find on each call. The tables share one lock, which creation,
// destruction and focus changes release before they call a window procedure. Where an SDL window
// exists its size and place are read back before they are reported, otherwise the record's own
// values stand. A renderer can hold an SDL window beyond its record's life, so destruction goes
// through a count of holds.
struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    WORD atom = 0;
};

struct Window {
    // The same number as the key in the table and the value of the HWND.
    uintptr_t id = 0;
    std::string className;
    UINT classStyle = 0;
    // Copied from the class at creation, so unregistering the class does not disturb windows
    // already made from it.
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    // Set as soon as DestroyWindow begins. A second DestroyWindow from inside WM_DESTROY then
    // fails instead of recursing, and MainWindow passes the window over.
    bool destroying = false;
    SDL_Window* sdlWindow = nullptr;
    // Stays 0 without an SDL window; WindowOfSdlId turns 0 away, so such a record is not matched
    // by mistake.
    uint32_t sdlId = 0;
};

// Recursive because functions that already hold it call Find, which locks it again.
std::recursive_mutex tableMutex;
// A class registered by name has two entries, one under its name and one under "#" and its atom.
std::map<std::string, WindowClass> classes;   // by lower-case name
WORD nextAtom = 0xC000;
// Shared ownership lets a caller go on using a record from Find after it is erased here, as
// DestroyWindow does. The order by id is also the order of creation, on which MainWindow relies.
std::map<uintptr_t, std::shared_ptr<Window>> windows;
// Handles are numbers that are never reused, so a stale handle stays invalid.
uintptr_t nextWindowId = 0x10010;
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;
// SDL windows a renderer holds, with the count of holds, and those whose
// window is gone while held.
std::map<SDL_Window*, int> heldSdlWindows;
std::vector<SDL_Window*> orphanedSdlWindows;

// Called with the table locked.
void DropSdlWindow(SDL_Window* sdlWindow) {
    if (!sdlWindow) return;
    // A held SDL window is still in a renderer's use, so it is only hidden now and destroyed by
    // the last ReleaseSdlWindow.
    if (heldSdlWindows.count(sdlWindow)) {
        SDL_HideWindow(sdlWindow);
        orphanedSdlWindows.push_back(sdlWindow);
    } else {
        SDL_DestroyWindow(sdlWindow);
    }
}

HWND HandleOf(uintptr_t id) { return reinterpret_cast<HWND>(id); }
uintptr_t IdOf(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = (char)tolower((unsigned char)c);
    return out;
}

// A class name may be an atom given as a resource-style small number.
std::string ClassKey(LPCSTR name) {
    if (!name) return {};
    // The first atom, 0xC000, becomes "#49152", the key under which RegisterClassEx stores its
    // second entry.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string((unsigned)(uintptr_t)name);
    return Lower(name);
}

// The lock ends with this call. The returned pointer keeps the record alive, but a caller that
// needs its fields to hold still must lock the table itself.
std::shared_ptr<Window> Find(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto it = windows.find(IdOf(hwnd));
    if (it == windows.end()) return nullptr;
    return it->second;
}

Uint32 SdlFlagsOf(DWORD style) {
    // Created hidden, so that WM_CREATE is handled before anything can appear; ShowWindow reveals
    // it later.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    // A popup goes without a frame even when its style also asks for a caption.
    if ((style & WS_POPUP) || !(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

SDL_Window* MakeSdlWindow(const Window& w) {
    if (!internal::EnsureVideo()) return nullptr;
    // Only the place can still be CW_USEDEFAULT here; CreateWindowEx has already replaced a
    // default size.
    const int x = w.x == CW_USEDEFAULT ? (int)SDL_WINDOWPOS_UNDEFINED : w.x;
    const int y = w.y == CW_USEDEFAULT ? (int)SDL_WINDOWPOS_UNDEFINED : w.y;
    const Uint32 flags = SdlFlagsOf(w.style);
    // The record may hold a width or height of 0, but SDL is asked for at least 1 by 1.
    SDL_Window* window = SDL_CreateWindow(w.title.c_str(), x, y, std::max(1, w.width), std::max(1, w.height),
                                          flags | SDL_WINDOW_OPENGL);
    if (!window) {
        // A driver without OpenGL still gets a window; the device then draws nothing.
        internal::ReportToStderr("window without OpenGL", SDL_GetError());
        window = SDL_CreateWindow(w.title.c_str(), x, y, std::max(1, w.width), std::max(1, w.height), flags);
    }
    if (!window) internal::ReportToStderr("window", SDL_GetError());
    return window;
}

enum class Showing { Hidden, Minimised, Maximised, Restored, Normal };

Showing ShowingOf(int cmdShow) {
    switch (cmdShow) {
    case SW_HIDE: return Showing::Hidden;
    case SW_SHOWMINIMIZED:
    case 6:   // minimise
    case 7:   // minimised, not active
    case 11:  // forced minimise
        return Showing::Minimised;
    case SW_SHOWMAXIMIZED: return Showing::Maximised;
    case SW_RESTORE: return Showing::Restored;
    default: return Showing::Normal;
    }
}

bool Activates(int cmdShow) {
    const Showing showing = ShowingOf(cmdShow);
    // Commands 4 and 8 count as Normal in ShowingOf, so the window is shown, but they must not
    // bring it the focus.
    return showing != Showing::Hidden && showing != Showing::Minimised && cmdShow != 4 && cmdShow != 8;
}

void ApplyVisibility(Window& w, Showing showing) {
    if (!w.sdlWindow) return;
    if (showing == Showing::Hidden) {
        SDL_HideWindow(w.sdlWindow);
        return;
    }
    SDL_ShowWindow(w.sdlWindow);
    if (showing == Showing::Minimised) SDL_MinimizeWindow(w.sdlWindow);
    if (showing == Showing::Maximised) SDL_MaximizeWindow(w.sdlWindow);
    if (showing == Showing::Restored) SDL_RestoreWindow(w.sdlWindow);
}

// Reads the current size and place back from SDL (the user may have resized it).
void SyncFromSdl(Window& w) {
    // Without an SDL window the record is the only source, and its values stay as they were set.
    if (!w.sdlWindow) return;
    SDL_GetWindowSize(w.sdlWindow, &w.width, &w.height);
    SDL_GetWindowPosition(w.sdlWindow, &w.x, &w.y);
}

}  // namespace

bool GetWindowInfo(HWND hwnd, WindowInfo* info) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto w = Find(hwnd);
    if (!w) return false;
    // Must come before the copying below, or the caller would get the size from before a resize by
    // the user.
    SyncFromSdl(*w);
    info->hwnd = hwnd;
    info->proc = w->proc;
    info->classStyle = w->classStyle;
    info->sdlWindow = w->sdlWindow;
    info->x = w->x;
    info->y = w->y;
    info->width = w->width;
    info->height = w->height;
    return true;
}

HWND FocusWindow() {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    return focusWindow;
}

void SetFocusRecord(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    focusWindow = hwnd;
}

void CloseAllWindows() {
    std::vector<HWND> closed;
    {
        std::lock_guard<std::recursive_mutex> lock(tableMutex);
        // No window procedure runs here, unlike in DestroyWindow. Holds are ignored too: held
        // windows still in the table are destroyed with the others.
        for (auto& [id, w] : windows) {
            if (w->sdlWindow) SDL_DestroyWindow(w->sdlWindow);
            w->sdlWindow = nullptr;
            closed.push_back(HandleOf(id));
        }
        windows.clear();
        // Orphans lost their record when they were dropped, so the loop above has not destroyed
        // them already.
        for (SDL_Window* orphan : orphanedSdlWindows) SDL_DestroyWindow(orphan);
        orphanedSdlWindows.clear();
        // A renderer that releases its hold later finds no count and returns without touching the
        // destroyed window.
        heldSdlWindows.clear();
        focusWindow = nullptr;
        captureWindow = nullptr;
    }
    // Done from a list of handles after unlocking, so the message queue is not entered with the
    // table locked.
    for (HWND hwnd : closed) ForgetWindowMessages(hwnd);
}

}  // namespace platform::sdl

using namespace platform::sdl;

namespace platform::internal {

// Takes no hold: the pointer is good only until the window is destroyed. Whoever keeps it longer
// needs HoldSdlWindow.
SDL_Window* SdlWindowOf(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto w = Find(hwnd);
    return w ? w->sdlWindow : nullptr;
}

// Each successful call needs one ReleaseSdlWindow. With two holds, DestroyWindow hides the SDL
// window, the first release lowers the count to 1, and the second reaches 0 and destroys it.
SDL_Window* HoldSdlWindow(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto w = Find(hwnd);
    if (!w || !w->sdlWindow) return nullptr;
    ++heldSdlWindows[w->sdlWindow];
    return w->sdlWindow;
}

void ReleaseSdlWindow(SDL_Window* window) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto it = heldSdlWindows.find(window);
    // The count goes down inside this condition, and only when the window has an entry.
    if (it == heldSdlWindows.end() || --it->second > 0) return;
    heldSdlWindows.erase(it);
    // If the window's record still exists there is no orphan entry; only the count goes, and the
    // SDL window lives on until DestroyWindow.
    auto orphan = std::find(orphanedSdlWindows.begin(), orphanedSdlWindows.end(), window);
    if (orphan != orphanedSdlWindows.end()) {
        orphanedSdlWindows.erase(orphan);
        SDL_DestroyWindow(window);
    }
}

HWND WindowOfSdlId(uint32_t windowId) {
    if (windowId == 0) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    for (auto& [id, w] : windows)
        if (w->sdlId == windowId) return HandleOf(id);
    return nullptr;
}

bool ClientSize(HWND hwnd, int* width, int* height) {
    WindowInfo info;
    if (!GetWindowInfo(hwnd, &info)) return false;
    if (width) *width = info.width;
    if (height) *height = info.height;
    return true;
}

// The oldest window not being destroyed, since ids only grow.
HWND MainWindow() {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    for (auto& [id, w] : windows)
        if (!w->destroying) return HandleOf(id);
    return nullptr;
}

}  // namespace platform::internal

WORD RegisterClassEx(const WNDCLASSEX* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    const std::string key = ClassKey(wc->lpszClassName);
    // Keys are in lower case, so "Main" and "MAIN" are the same class and the second registration
    // fails.
    if (classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    // A class named by a number keeps its "#" key as its name, so UnregisterClass can work out the
    // key again from the name.
    c.name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::string(wc->lpszClassName);
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.instance = wc->hInstance;
    c.atom = nextAtom++;
    classes[key] = c;
    // Lets CreateWindowEx and UnregisterClass accept the returned atom in place of the name.
    classes["#" + std::to_string(c.atom)] = c;
    return c.atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto it = classes.find(ClassKey(className));
    if (it == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // Both values are copied first because erasing an entry invalidates the iterator. Either key
    // may have led here, and both entries must go.
    const WORD atom = it->second.atom;
    const std::string name = Lower(it->second.name);
    classes.erase("#" + std::to_string(atom));
    classes.erase(name);
    return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto w = std::make_shared<Window>();
    {
        std::lock_guard<std::recursive_mutex> lock(tableMutex);
        auto it = classes.find(ClassKey(className));
        if (it == classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // All that is needed from the class is copied under the lock; the SDL window is then made
        // without it.
        w->className = it->second.name;
        w->classStyle = it->second.style;
        w->proc = it->second.proc;
    }
    w->style = style;
    w->exStyle = exStyle;
    w->title = title ? title : "";
    w->x = x;
    w->y = y;
    w->width = width == CW_USEDEFAULT ? 640 : std::max(0, width);
    w->height = height == CW_USEDEFAULT ? 480 : std::max(0, height);
    w->sdlWindow = MakeSdlWindow(*w);
    if (w->sdlWindow) {
        w->sdlId = SDL_GetWindowID(w->sdlWindow);
        // Replaces a default place, and any size SDL adjusted, with the real values before
        // WM_CREATE reports them.
        SyncFromSdl(*w);
    } else {
        // With no SDL window to choose a place, the CW_USEDEFAULT mark must not remain as a
        // coordinate.
        if (w->x == CW_USEDEFAULT) w->x = 0;
        if (w->y == CW_USEDEFAULT) w->y = 0;
    }
    HWND hwnd;
    {
        std::lock_guard<std::recursive_mutex> lock(tableMutex);
        w->id = nextWindowId;
        nextWindowId += 2;
        // Entered before WM_CREATE is sent, so the procedure can already use its handle in other
        // window calls.
        windows[w->id] = w;
        hwnd = HandleOf(w->id);
    }
    CREATESTRUCT cs{param, instance, menu, parent, w->height, w->width, w->y, w->x, (LONG)style, title, className,
                    exStyle};
    // An answer of -1 refuses the window. It is then destroyed in the usual way, WM_DESTROY
    // included, and the caller gets null.
    if (w->proc(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->destroying = true;
    if (FocusWindow() == hwnd) {
        // Cleared before WM_KILLFOCUS, so a handler that calls GetFocus no longer sees this
        // window.
        SetFocusRecord(nullptr);
        w->proc(hwnd, WM_KILLFOCUS, 0, 0);
    }
    // The record and the SDL window still exist during WM_DESTROY, so the handler can query the
    // window; both are taken away afterwards.
    w->proc(hwnd, WM_DESTROY, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> lock(tableMutex);
        DropSdlWindow(w->sdlWindow);
        w->sdlWindow = nullptr;
        windows.erase(w->id);
        if (captureWindow == hwnd) captureWindow = nullptr;
        // Checked again because a handler may have given the focus back to this window in the
        // meantime.
        if (focusWindow == hwnd) focusWindow = nullptr;
    }
    ForgetWindowMessages(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    auto w = Find(hwnd);
    if (!w) return FALSE;
    // SDL's own flag decides when there is an SDL window; the record's flag serves only windows
    // without one.
    if (w->sdlWindow) return (SDL_GetWindowFlags(w->sdlWindow) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    return w->visible ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    // Read before the change: the result tells whether the window was visible earlier, not whether
    // the call succeeded.
    const bool wasVisible = w->visible;
    const Showing showing = ShowingOf(cmdShow);
    {
        std::lock_guard<std::recursive_mutex> lock(tableMutex);
        w->visible = showing != Showing::Hidden;
        if (w->visible) w->style |= WS_VISIBLE;
        else w->style &= ~(DWORD)WS_VISIBLE;
        ApplyVisibility(*w, showing);
    }
    // Showing a window activates it; it takes the focus when nothing has it.
    if (Activates(cmdShow) && FocusWindow() == nullptr) SetFocus(hwnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

HWND SetFocus(HWND hwnd) {
    // Null is allowed and takes the focus from every window; only a stale handle is an error.
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const HWND previous = FocusWindow();
    if (previous != hwnd) {
        // The record changes before either message goes out, so both handlers already see the new
        // focus. The loser hears first, and each is told the other's handle.
        SetFocusRecord(hwnd);
        if (previous) SendMessage(previous, WM_KILLFOCUS, (WPARAM)hwnd, 0);
        if (hwnd) SendMessage(hwnd, WM_SETFOCUS, (WPARAM)previous, 0);
    }
    // The display is asked even when the record already names the window: a
    // window that is not ours (the mode dialog) may have had the keyboard.
    // Without a window manager, raising a window gives it no keyboard, and a
    // window that closes passes the focus to none.
    if (hwnd)
        if (SDL_Window* sdlWindow = platform::internal::SdlWindowOf(hwnd))
            if (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) {
                SDL_RaiseWindow(sdlWindow);
                SDL_SetWindowInputFocus(sdlWindow);
            }
    return previous;
}

HWND GetFocus() { return FocusWindow(); }

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    auto w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(tableMutex);
        if (!(flags & SWP_NOMOVE)) {
            // With an SDL window these values are provisional: the next GetWindowInfo overwrites
            // them with what SDL reports.
            w->x = x;
            w->y = y;
            if (w->sdlWindow) SDL_SetWindowPosition(w->sdlWindow, x, y);
        }
        if (!(flags & SWP_NOSIZE)) {
            // We draw no frame: the size given is the client area's.
            w->width = std::max(0, cx);
            w->height = std::max(0, cy);
            if (w->sdlWindow) SDL_SetWindowSize(w->sdlWindow, std::max(1, cx), std::max(1, cy));
        }
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    // Neither flag suppresses the move or the resize, so both take effect.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    auto w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    w->title = text ? text : "";
    if (w->sdlWindow) SDL_SetWindowTitle(w->sdlWindow, w->title.c_str());
    return TRUE;
}

namespace {

// Client rectangle ((0, 0) origin) or window rectangle (desktop place); the same with no frame.
BOOL WindowRectangle(HWND hwnd, RECT* rect, bool client) {
    WindowInfo info;
    if (!rect || !GetWindowInfo(hwnd, &info)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A 640 by 480 window at (100, 50) has the client rectangle (0, 0, 640, 480) and the window
    // rectangle (100, 50, 740, 530).
    const int left = client ? 0 : info.x, top = client ? 0 : info.y;
    *rect = RECT{left, top, left + info.width, top + info.height};
    return TRUE;
}

BOOL OffsetByWindow(HWND hwnd, POINT* point, int sign) {
    WindowInfo info;
    if (!point || !GetWindowInfo(hwnd, &info)) return FALSE;
    // For a window at (100, 50), sign 1 takes client point (10, 20) to (110, 70) on the desktop,
    // and sign -1 takes it back.
    point->x += sign * info.x;
    point->y += sign * info.y;
    return TRUE;
}

}  // namespace

BOOL GetClientRect(HWND hwnd, RECT* rect) { return WindowRectangle(hwnd, rect, true); }

BOOL GetWindowRect(HWND hwnd, RECT* rect) { return WindowRectangle(hwnd, rect, false); }

BOOL ClientToScreen(HWND hwnd, POINT* point) { return OffsetByWindow(hwnd, point, 1); }

BOOL ScreenToClient(HWND hwnd, POINT* point) { return OffsetByWindow(hwnd, point, -1); }

HWND SetCapture(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    HWND previous = captureWindow;
    // A null or stale handle clears the capture, so the record names no window that is already
    // gone.
    captureWindow = Find(hwnd) ? hwnd : nullptr;
    return previous;
}

BOOL ReleaseCapture() {
    std::lock_guard<std::recursive_mutex> lock(tableMutex);
    captureWindow = nullptr;
    return TRUE;
}

HMODULE GetModuleHandle(LPCSTR name) {
    // The program itself is the only module with resources.
    static char programModule;
    // Only the address matters, as a unique handle that is not null. Asking for any module by name
    // gives null.
    return name ? nullptr : reinterpret_cast<HMODULE>(&programModule);
}

HMENU LoadMenu(HINSTANCE, LPCSTR) { return nullptr; }

BOOL SetMenu(HWND hwnd, HMENU) { return IsWindow(hwnd); }

HGDIOBJ GetStockObject(int object) {
    static char stockObjects[32];
    if (object < 0 || object >= (int)sizeof stockObjects) return nullptr;
    // Each index from 0 to 31 gives a distinct address that serves as a handle; there is no
    // drawing object behind it.
    return &stockObjects[object];
}
