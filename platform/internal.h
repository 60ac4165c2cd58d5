// Shared between the backends of the platform layer; not for game code.
#pragma once

#include "platform/win32.h"

#include <cstdint>

struct SDL_Window;

namespace platform::internal {

// Starts SDL's video subsystem once (thread-safe). False when no video driver
// works, in which case windows are kept as records only and devices use the
// null renderer.
bool EnsureVideo();
bool HaveVideo();
// True once SDL's video is up; never starts it.
bool VideoStarted();
// True when the video driver shows windows to a person (not offscreen or dummy).
bool HaveRealDisplay();
// Closes every window and SDL itself; EnsureVideo may start it again afterwards.
void ShutdownVideo();
// The thread that started the program; SDL events are pumped only there.
bool IsMainThread();

// SIGINT and SIGTERM end the program through its normal quit path: the next
// pump of events destroys the main window (or cancels the mode dialog).
void InstallQuitSignalHandlers();
void RemoveQuitSignalHandlers();

// The SDL window behind a window handle; null for unknown handles or without
// video, and after DestroyWindow.
SDL_Window* SdlWindowOf(HWND hwnd);
// For a renderer that keeps the SDL window while it lives: a window destroyed
// meanwhile is only hidden, and its SDL window goes with the last release.
SDL_Window* HoldSdlWindow(HWND hwnd);
void ReleaseSdlWindow(SDL_Window* window);
// The window handle whose SDL window has this id; null when none.
HWND WindowOfSdlId(uint32_t windowId);
// Client-area size of the window in pixels.
bool ClientSize(HWND hwnd, int* width, int* height);
// The first window made that still exists (the game's main window); null when none.
HWND MainWindow();

// A line for standard error when there is nowhere else to show something.
void ReportToStderr(const char* what, const char* text);

}  // namespace platform::internal
