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

// The SDL window behind a window handle; null for unknown handles or without video.
SDL_Window* SdlWindowOf(HWND hwnd);
// The window handle whose SDL window has this id; null when none.
HWND WindowOfSdlId(uint32_t windowId);
// Client-area size of the window in pixels.
bool ClientSize(HWND hwnd, int* width, int* height);

// A line for standard error when there is nowhere else to show something.
void ReportToStderr(const char* what, const char* text);

}  // namespace platform::internal
