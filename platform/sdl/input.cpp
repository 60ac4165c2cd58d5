// Input: SDL events and synthetic ones take one path, from an InputEvent to
// the window message the original platform sends, with its wParam and lParam
// packing; the key table behind GetAsyncKeyState is fed on the way.
#include "platform/internal.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/sdl_shared.h"
#include "platform/testing.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform::sdl {

namespace {

constexpr DWORD doubleClickTime = 500;
constexpr int doubleClickHalfSize = 2;  // the 4 x 4 pixel rectangle around the first click

// One entry per virtual key, mouse buttons included. Readers and writers hold inputMutex.
struct KeyState {
    bool down = false;
    // Set by each press, repeats included, and cleared only when GetAsyncKeyState reads it, so a
    // tap that begins and ends between two reads is still noticed.
    bool pressedSinceRead = false;
    // Flips only when the key goes from up to down; the Caps Lock state comes from here.
    bool toggled = false;
};

// The last press that could become the first half of a double click. It is not valid after a
// completed double click or a loss of focus.
struct LastClick {
    bool valid = false;
    HWND hwnd = nullptr;
    int button = 0;
    DWORD time = 0;
    int x = 0, y = 0;
};

// Guards the state below. It is not recursive, so sinks and window procedures are called with it
// released: they may ask for key states, which locks it again.
std::mutex inputMutex;
KeyState keys[256];
std::vector<InputEvent> injected;
std::function<bool(const InputEvent&)> modalSink;
LastClick lastClick;
HWND mouseWindow = nullptr;
int mouseX = 0, mouseY = 0;

// The caller holds inputMutex. The old state must be tested before it is overwritten, or
// auto-repeat would flip the toggle again and again.
void SetOneKey(int virtualKey, bool down) {
    KeyState& k = keys[virtualKey & 0xFF];
    if (down) {
        if (!k.down) k.toggled = !k.toggled;
        k.pressedSinceRead = true;
    }
    k.down = down;
}

// A generic code (VK_SHIFT) is down while either of its sides is.
void SetKey(int virtualKey, int sideKey, bool down) {
    // The side entry has to change first, because the release branch below works out the generic
    // code from both sides. With both Shifts held, letting go of the left one leaves VK_RSHIFT
    // down, so VK_SHIFT stays down.
    SetOneKey(sideKey ? sideKey : virtualKey, down);
    if (!sideKey) return;
    int left = 0, right = 0;
    switch (virtualKey) {
    case VK_SHIFT: left = VK_LSHIFT; right = VK_RSHIFT; break;
    case VK_CONTROL: left = VK_LCONTROL; right = VK_RCONTROL; break;
    case VK_MENU: left = VK_LMENU; right = VK_RMENU; break;
    default: return;
    }
    if (down) SetOneKey(virtualKey, true);
    else keys[virtualKey].down = keys[left].down || keys[right].down;
}

// The caller holds inputMutex. Toggles and unread presses are kept, so Caps Lock survives a change
// of focus.
void ClearHeldKeys() {
    for (KeyState& k : keys) k.down = false;
    lastClick.valid = false;
}

// Reads the key table, so the caller holds inputMutex. For a button event it must run after
// SetKey: the down message then includes its own button and the up message does not.
WPARAM MouseKeyFlags() {
    WPARAM flags = 0;
    if (keys[VK_LBUTTON].down) flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON].down) flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON].down) flags |= MK_MBUTTON;
    if (keys[VK_SHIFT].down) flags |= MK_SHIFT;
    if (keys[VK_CONTROL].down) flags |= MK_CONTROL;
    return flags;
}

// Events aimed at a window that is gone are dropped.
HWND KeyboardTarget(HWND given) {
    // A null window asks for the default, first the focus window and then the main one. A window
    // that was named but no longer exists gives null rather than the default.
    if (given) return IsWindow(given) ? given : nullptr;
    if (HWND focus = FocusWindow()) return focus;
    return internal::MainWindow();
}

// Without a named window, mouse events stay with the window that had the last one, and fall back
// to the keyboard's target. Called with inputMutex held.
HWND MouseTarget(HWND given) {
    if (given) return IsWindow(given) ? given : nullptr;
    if (mouseWindow && IsWindow(mouseWindow)) return mouseWindow;
    return KeyboardTarget(nullptr);
}

// x goes in the low 16 bits and y in the high 16: (100, 50) becomes 0x00320064. Negative
// coordinates keep their low 16 bits, so the receiver has to sign-extend them.
LPARAM PackPoint(int x, int y) { return MAKELPARAM(x, y); }

// Records the key in the table, then posts the message. The table is updated even when there is no
// window to post to.
void DeliverKey(const InputEvent& ev) {
    KeyInfo info;
    if (!KeyInfoOf(ev.scancode, ev.keycode, &info)) return;
    bool wasDown, altInvolved, altHeld, controlDown;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        // Read before SetKey changes the table. The side entry is used where there is one, so
        // pressing the right Shift while the left is held does not count as a repeat.
        wasDown = keys[info.sideKey ? info.sideKey : info.virtualKey].down;
        // Counting the Alt key itself makes its own press and release system keys too.
        altInvolved = keys[VK_MENU].down || info.virtualKey == VK_MENU;
        // Ctrl does not count as its own modifier: pressing Ctrl while Alt is held is still a
        // system key, but pressing Alt while Ctrl is held is not.
        controlDown = keys[VK_CONTROL].down && info.virtualKey != VK_CONTROL;
        SetKey(info.virtualKey, info.sideKey, ev.down);
        // Read after SetKey, so the message for releasing the only held Alt goes out without the
        // context bit.
        altHeld = keys[VK_MENU].down;
    }
    const HWND target = KeyboardTarget(ev.hwnd);
    if (!target) return;
    // Alt, its combinations and F10 are system keys (Ctrl+Alt is not).
    const bool system = (altInvolved && !controlDown) || info.virtualKey == VK_F10;
    const UINT msg = ev.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The repeat count is 1 because each repeat is posted as its own message. For the A key, scan
    // code 0x1E, the first press gives 0x001E0001, a repeat 0x401E0001 and the release 0xC01E0001.
    DWORD lParam = 1;
    lParam |= (DWORD)(info.scanCode & 0xFF) << 16;
    if (info.extended) lParam |= 1u << 24;
    if (system && altHeld) lParam |= 1u << 29;  // context: Alt is down
    // Bit 30 says that the key was down before. A release sets it whatever the table held, which
    // matters after a focus loss has cleared the table.
    if (!ev.down || wasDown) lParam |= 1u << 30;
    if (!ev.down) lParam |= 1u << 31;
    PostInputMessage(target, msg, (WPARAM)info.virtualKey, (LPARAM)lParam);
}

void DeliverMouseMove(const InputEvent& ev) {
    WPARAM flags;
    HWND target;
    {
        // Target, position and flags are taken under one lock so that they belong together; the
        // message is posted after it is released.
        std::lock_guard<std::mutex> lock(inputMutex);
        target = MouseTarget(ev.hwnd);
        mouseWindow = target;
        mouseX = ev.x;
        mouseY = ev.y;
        flags = MouseKeyFlags();
    }
    if (target) PostInputMessage(target, WM_MOUSEMOVE, flags, PackPoint(ev.x, ev.y));
}

void DeliverMouseButton(const InputEvent& ev) {
    // The four tables share one index: 0 left, 1 right, 2 middle, as FromSdl assigns them.
    static const int buttonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static const UINT downMessages[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT upMessages[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT doubleMessages[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    // Injected events bring their button number unchecked, so this keeps the table lookups in
    // range.
    if (ev.button < 0 || ev.button > 2) return;
    const DWORD now = GetTickCount();
    WindowInfo info;
    HWND target;
    UINT msg;
    WPARAM flags;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        target = MouseTarget(ev.hwnd);
        // Leaving here changes neither the key table nor the recorded position. The window's class
        // style is needed below for the double-click test.
        if (!target || !GetWindowInfo(target, &info)) return;
        mouseWindow = target;
        mouseX = ev.x;
        mouseY = ev.y;
        SetKey(buttonKeys[ev.button], 0, ev.down);
        flags = MouseKeyFlags();
        msg = ev.down ? downMessages[ev.button] : upMessages[ev.button];
        if (ev.down) {
            // Only classes with CS_DBLCLKS get double clicks. After a press at (10, 10), a second
            // at (12, 8) exactly 500 ms later counts, but one at (13, 10) does not. The unsigned
            // subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
            const bool isDouble = (info.classStyle & CS_DBLCLKS) && lastClick.valid && lastClick.hwnd == target &&
                                  lastClick.button == ev.button && now - lastClick.time <= doubleClickTime &&
                                  std::abs(ev.x - lastClick.x) <= doubleClickHalfSize &&
                                  std::abs(ev.y - lastClick.y) <= doubleClickHalfSize;
            if (isDouble) {
                msg = doubleMessages[ev.button];
                lastClick.valid = false;  // a third click starts afresh
            } else {
                // A press that fails the test becomes the possible first click of the next pair.
                lastClick = LastClick{true, target, ev.button, now, ev.x, ev.y};
            }
        }
    }
    PostInputMessage(target, msg, flags, PackPoint(ev.x, ev.y));
}

void DeliverMouseWheel(const InputEvent& ev) {
    if (ev.wheelClicks == 0) return;
    HWND target;
    WPARAM flags;
    int x, y;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        // The wheel goes to the keyboard's window, not the one under the pointer. The event has no
        // position of its own, so the last recorded one is sent.
        target = KeyboardTarget(ev.hwnd);
        flags = MouseKeyFlags();
        x = mouseX;
        y = mouseY;
    }
    if (!target) return;
    // The signed distance travels in the high word: two clicks back are -240, stored as 0xFF10.
    const int delta = ev.wheelClicks * WHEEL_DELTA;
    PostInputMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(flags, (short)delta), PackPoint(x, y));
}

void DeliverFocusLost(const InputEvent& ev) {
    {
        // No key-up will reach us while another window has the keyboard.
        std::lock_guard<std::mutex> lock(inputMutex);
        ClearHeldKeys();
    }
    const HWND target = ev.hwnd ? ev.hwnd : FocusWindow();
    if (!target || !IsWindow(target)) return;
    // The record is cleared before the message, so the window procedure already finds no focus. If
    // another window has the focus by now, its record is left alone.
    if (FocusWindow() == target) SetFocusRecord(nullptr);
    // Sent, not queued: the game clears its keys in the window procedure.
    SendMessage(target, WM_KILLFOCUS, 0, 0);
}

void DeliverFocusGained(const InputEvent& ev) {
    if (!ev.hwnd || !IsWindow(ev.hwnd)) return;
    const HWND previous = FocusWindow();
    if (previous == ev.hwnd) return;
    // Recorded before either message is sent, so both window procedures see the new focus. The old
    // window hears of its loss first, and each is told of the other.
    SetFocusRecord(ev.hwnd);
    if (previous) SendMessage(previous, WM_KILLFOCUS, (WPARAM)ev.hwnd, 0);
    SendMessage(ev.hwnd, WM_SETFOCUS, (WPARAM)previous, 0);
}

void Deliver(const InputEvent& ev) {
    // The sink is copied under the lock and called outside it. It can then replace or remove
    // itself, or read keys, without a deadlock and without destroying the function that is
    // running.
    std::function<bool(const InputEvent&)> sink;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        sink = modalSink;
    }
    // A sink that returns true swallows the event before the key table and the windows learn of
    // it; on false the event goes on as usual.
    if (sink && sink(ev)) return;
    switch (ev.kind) {
    case InputEvent::Key: DeliverKey(ev); break;
    case InputEvent::MouseMove: DeliverMouseMove(ev); break;
    case InputEvent::MouseButton: DeliverMouseButton(ev); break;
    case InputEvent::MouseWheel: DeliverMouseWheel(ev); break;
    case InputEvent::FocusLost: DeliverFocusLost(ev); break;
    case InputEvent::FocusGained: DeliverFocusGained(ev); break;
    case InputEvent::Close:
        // The close button asks; the window procedure decides.
        if (HWND target = ev.hwnd ? ev.hwnd : internal::MainWindow()) SendMessage(target, WM_CLOSE, 0, 0);
        break;
    case InputEvent::Quit:
        // The normal way out: the main window's destruction makes the game quit.
        if (HWND main = internal::MainWindow()) DestroyWindow(main);
        else PostQuitMessage(0);
        break;
    }
}

// Fills in the event and returns true, or returns false for whatever has no counterpart here.
bool FromSdl(const SDL_Event& e, InputEvent* ev) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        ev->kind = InputEvent::Key;
        ev->sdlWindowId = e.key.windowID;
        ev->scancode = e.key.keysym.scancode;
        ev->keycode = e.key.keysym.sym;
        ev->down = e.type == SDL_KEYDOWN;
        break;
    case SDL_MOUSEMOTION:
        ev->kind = InputEvent::MouseMove;
        ev->sdlWindowId = e.motion.windowID;
        ev->x = e.motion.x;
        ev->y = e.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev->kind = InputEvent::MouseButton;
        ev->sdlWindowId = e.button.windowID;
        ev->down = e.type == SDL_MOUSEBUTTONDOWN;
        ev->x = e.button.x;
        ev->y = e.button.y;
        if (e.button.button == SDL_BUTTON_LEFT) ev->button = 0;
        else if (e.button.button == SDL_BUTTON_RIGHT) ev->button = 1;
        else if (e.button.button == SDL_BUTTON_MIDDLE) ev->button = 2;
        else return false;
        break;
    case SDL_MOUSEWHEEL:
        ev->kind = InputEvent::MouseWheel;
        ev->sdlWindowId = e.wheel.windowID;
        // With flipped scrolling SDL reports the opposite sign; negating it restores the usual
        // direction. Purely horizontal scrolling has y = 0 and is dropped below.
        ev->wheelClicks = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (ev->wheelClicks == 0) return false;
        break;
    case SDL_WINDOWEVENT:
        ev->sdlWindowId = e.window.windowID;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ev->kind = InputEvent::FocusLost;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ev->kind = InputEvent::FocusGained;
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE) ev->kind = InputEvent::Close;
        else return false;
        break;
    case SDL_QUIT:
        ev->kind = InputEvent::Quit;
        // Quit belongs to no window, so the window lookup below is skipped.
        return true;
    default:
        return false;
    }
    // Events with SDL window id 0 pass even when no window is found; Deliver then picks a default
    // target.
    ev->hwnd = internal::WindowOfSdlId(ev->sdlWindowId);
    // Events of SDL windows that are not ours (the mode dialog's) only go to a modal sink.
    if (!ev->hwnd && ev->sdlWindowId != 0) {
        std::lock_guard<std::mutex> lock(inputMutex);
        if (!modalSink) return false;
    }
    return true;
}

void Inject(const InputEvent& ev) {
    std::lock_guard<std::mutex> lock(inputMutex);
    injected.push_back(ev);
}

}  // namespace

// Delivers a pending quit signal first, then injected events in their order, then those of SDL. On
// threads other than the main one it does nothing.
void PumpInput() {
    if (!internal::IsMainThread()) return;
    // Window procedures called from here may pump again; the outer pump goes on.
    thread_local bool pumping = false;
    if (pumping) return;
    pumping = true;
    if (TakeQuitSignal()) {
        InputEvent quit;
        quit.kind = InputEvent::Quit;
        Deliver(quit);
    }
    std::vector<InputEvent> pending;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        // Taking the whole batch at once lets events be delivered without the lock. Those injected
        // meanwhile wait for the next pump.
        pending.swap(injected);
    }
    for (const InputEvent& ev : pending) Deliver(ev);
    // Injected events work without video, but SDL is only polled once it has started.
    if (internal::VideoStarted()) {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            InputEvent ev;
            if (FromSdl(e, &ev)) Deliver(ev);
        }
    }
    pumping = false;
}

// An empty function ends modal input.
void SetModalInputSink(std::function<bool(const InputEvent&)> sink) {
    std::lock_guard<std::mutex> lock(inputMutex);
    modalSink = std::move(sink);
}

// Gives the generic code, VK_SHIFT for either Shift, or 0 when the key has none. Only meaningful
// for Key events.
int VirtualKeyOfEvent(const InputEvent& event) {
    KeyInfo info;
    return KeyInfoOf(event.scancode, event.keycode, &info) ? info.virtualKey : 0;
}

// Unlike GetAsyncKeyState, this does not use up the record of a press.
bool KeyIsDown(int virtualKey) {
    std::lock_guard<std::mutex> lock(inputMutex);
    return keys[virtualKey & 0xFF].down;
}

}  // namespace platform::sdl

using namespace platform::sdl;

short GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    std::lock_guard<std::mutex> lock(inputMutex);
    KeyState& k = keys[vKey];
    // Bit 15 makes the short negative while the key is down. A key tapped and released since the
    // last call gives 1 once, then 0.
    int result = (k.down ? 0x8000 : 0) | (k.pressedSinceRead ? 1 : 0);
    k.pressedSinceRead = false;
    return (short)result;
}

// Reads the same live table as GetAsyncKeyState, but the low bit is the toggle and nothing is
// cleared.
short GetKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    std::lock_guard<std::mutex> lock(inputMutex);
    const KeyState& k = keys[vKey];
    return (short)((k.down ? 0x8000 : 0) | (k.toggled ? 1 : 0));
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    HWND window;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        window = mouseWindow;
        *point = POINT{mouseX, mouseY};
    }
    WindowInfo info;
    // The recorded position is relative to the window: (40, 30) with info.x 100 and info.y 200
    // becomes (140, 230). If the window is gone, it is returned as recorded.
    if (window && GetWindowInfo(window, &info)) {
        point->x += info.x;
        point->y += info.y;
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    // Only WM_KEYDOWN yields a character; the other key messages just report TRUE.
    if (msg->message != WM_KEYDOWN) {
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP;
    }
    const bool shift = KeyIsDown(VK_SHIFT);
    // Ctrl together with Alt does not make control characters; the key keeps its ordinary one.
    const bool control = KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU);
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    const int character = CharacterOfKey((int)(msg->wParam & 0xFF), shift, capsLock, control);
    // The character comes before any input still queued, as posted messages do.
    if (character) PostInputMessage(msg->hwnd, WM_CHAR, (WPARAM)character, msg->lParam, true);
    return TRUE;
}

namespace platform::testing {

// Goes through SDL codes so that the key takes the same path as a real one. VK_SHIFT presses the
// left Shift; a code without a row in the key table is ignored.
void InjectKey(HWND window, int virtualKey, bool down) {
    InputEvent ev;
    ev.kind = InputEvent::Key;
    ev.hwnd = window;
    ev.down = down;
    if (!SdlKeyOfVirtualKey(virtualKey, &ev.scancode, &ev.keycode)) return;
    Inject(ev);
}

// As with the other injectors, a null window leaves the choice of target to delivery, and nothing
// happens until the next pump.
void InjectMouseMove(HWND window, int x, int y) {
    InputEvent ev;
    ev.kind = InputEvent::MouseMove;
    ev.hwnd = window;
    ev.x = x;
    ev.y = y;
    Inject(ev);
}

void InjectMouseButton(HWND window, int button, bool down, int x, int y) {
    InputEvent ev;
    ev.kind = InputEvent::MouseButton;
    ev.hwnd = window;
    ev.button = button;
    ev.down = down;
    ev.x = x;
    ev.y = y;
    Inject(ev);
}

void InjectMouseWheel(HWND window, int clicks) {
    InputEvent ev;
    ev.kind = InputEvent::MouseWheel;
    ev.hwnd = window;
    ev.wheelClicks = clicks;
    Inject(ev);
}

void InjectFocusLoss(HWND window) {
    InputEvent ev;
    ev.kind = InputEvent::FocusLost;
    ev.hwnd = window;
    Inject(ev);
}

void InjectCloseButton(HWND window) {
    InputEvent ev;
    ev.kind = InputEvent::Close;
    ev.hwnd = window;
    Inject(ev);
}

// Input comes before timers, so timers see the key and mouse state that this pump left.
void PumpEvents() {
    PumpInput();
    CheckTimers();
}

}  // namespace platform::testing
