#include "platform/internal.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

namespace platform::internal {

namespace {
std::once_flag videoOnce;
bool videoUp = false;
}  // namespace

bool EnsureVideo() {
    std::call_once(videoOnce, [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!videoUp) ReportToStderr("video", SDL_GetError());
    });
    return videoUp;
}

bool HaveVideo() { return EnsureVideo(); }

void ReportToStderr(const char* what, const char* text) {
    fprintf(stderr, "[platform] %s: %s\n", what ? what : "", text ? text : "");
}

}  // namespace platform::internal
