#include "platform/internal.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::internal {

namespace {
std::mutex videoMutex;
bool videoTried = false;
bool videoUp = false;
// Static initialisation runs on the thread that starts the program.
const std::thread::id mainThreadId = std::this_thread::get_id();
}  // namespace

bool EnsureVideo() {
    std::lock_guard<std::mutex> lock(videoMutex);
    if (!videoTried) {
        videoTried = true;
        // Quitting is the game's own business: no SDL_QUIT on signals or when
        // the last window closes.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!videoUp) ReportToStderr("video", SDL_GetError());
        // Loaded once for the whole run: otherwise SDL unloads the OpenGL
        // library with the last window and loads it again with the next.
        if (videoUp) SDL_GL_LoadLibrary(nullptr);
    }
    return videoUp;
}

bool HaveVideo() { return EnsureVideo(); }

bool VideoStarted() {
    std::lock_guard<std::mutex> lock(videoMutex);
    return videoUp;
}

bool HaveRealDisplay() {
    if (!EnsureVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

void ShutdownVideo() {
    sdl::CloseAllWindows();
    sdl::FreeCursors();
    std::lock_guard<std::mutex> lock(videoMutex);
    if (videoUp) SDL_Quit();
    videoUp = false;
    videoTried = false;
}

bool IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

void ReportToStderr(const char* what, const char* text) {
    fprintf(stderr, "[platform] %s: %s\n", what ? what : "", text ? text : "");
}

}  // namespace platform::internal
