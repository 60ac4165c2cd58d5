// Shared by the SDL backend's files: window records, the message queue's
// input side, the input events and their pump.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <functional>

struct SDL_Window;

namespace platform::sdl {

// ---- windows (window.cpp)
struct WindowInfo {
    HWND hwnd = nullptr;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    SDL_Window* sdlWindow = nullptr;
    int x = 0, y = 0;
    int width = 0, height = 0;
};
// False for handles of windows that do not exist (or no longer do).
bool GetWindowInfo(HWND hwnd, WindowInfo* info);
HWND FocusWindow();
// Records the focus without telling anyone; the caller sends the messages.
void SetFocusRecord(HWND hwnd);
// Destroys every SDL window and forgets every window record, sending nothing.
void CloseAllWindows();

// ---- cursors (cursor.cpp)
void FreeCursors();

// ---- message queue (queue.cpp)
// Queues a message made from input, without checking the window.
void PostInputMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool atFront = false);
// Drops the queued messages and the timers of a window being destroyed.
void ForgetWindowMessages(HWND hwnd);
// Queues WM_TIMER for the timers that are due.
void CheckTimers();

// ---- input (input.cpp)
struct InputEvent {
    enum Kind { Key, MouseMove, MouseButton, MouseWheel, FocusLost, FocusGained, Close, Quit };
    Kind kind = Key;
    HWND hwnd = nullptr;         // null: the window with the focus (or the main window)
    uint32_t sdlWindowId = 0;    // SDL's window id when SDL sent it; 0 when injected
    int scancode = 0;            // SDL scancode and keycode of a key
    int keycode = 0;
    bool down = false;
    int x = 0, y = 0;            // client coordinates of mouse events
    int button = 0;              // 0 left, 1 right, 2 middle
    int wheelClicks = 0;
};
// Lets pending SDL and synthetic events become messages (main thread only;
// elsewhere it does nothing).
void PumpInput();
// While set, every input event goes to the sink first (a modal window of the
// layer's own); those it returns false for become messages as usual.
void SetModalInputSink(std::function<bool(const InputEvent&)> sink);
// Virtual-key code of a key event; 0 for keys the game cannot know.
int VirtualKeyOfEvent(const InputEvent& event);
// The modifier state the key table holds now.
bool KeyIsDown(int virtualKey);

// ---- signals (signals.cpp): true once after SIGINT or SIGTERM arrived.
bool TakeQuitSignal();

}  // namespace platform::sdl
