// Cursors: the system's arrow and size-all, and the game's own pictures.
// Handles stay valid for the whole run; the SDL cursors behind them are made
// when video is up (a driver without cursors leaves them as records).
#include "platform/internal.h"
#include "platform/sdl/cursor_images.h"
#include "platform/sdl/sdl_shared.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>

struct HCURSOR__ {
    int systemCursor = -1;  // SDL_SystemCursor, or -1 for a picture of ours
    platform::sdl::CursorImage image;
    SDL_Cursor* sdlCursor = nullptr;
    bool triedSdl = false;
};

namespace platform::sdl {

namespace {

std::mutex cursorMutex;
std::map<uintptr_t, std::unique_ptr<HCURSOR__>> systemCursors;   // by IDC_ number
std::map<uintptr_t, std::unique_ptr<HCURSOR__>> resourceCursors; // by resource number
HCURSOR current = nullptr;
bool currentChosen = false;
int displayCount = 0;

HCURSOR__* SystemCursorLocked(uintptr_t id) {
    SDL_SystemCursor kind;
    if (id == (uintptr_t)IDC_ARROW) kind = SDL_SYSTEM_CURSOR_ARROW;
    else if (id == (uintptr_t)IDC_SIZEALL) kind = SDL_SYSTEM_CURSOR_SIZEALL;
    else if (id == (uintptr_t)IDC_WAIT) kind = SDL_SYSTEM_CURSOR_WAIT;
    else return nullptr;
    auto& slot = systemCursors[id];
    if (!slot) {
        slot = std::make_unique<HCURSOR__>();
        slot->systemCursor = kind;
    }
    return slot.get();
}

SDL_Cursor* SdlCursorOf(HCURSOR__* cursor) {
    if (!cursor->triedSdl && internal::VideoStarted()) {
        cursor->triedSdl = true;
        if (cursor->systemCursor >= 0) {
            cursor->sdlCursor = SDL_CreateSystemCursor((SDL_SystemCursor)cursor->systemCursor);
        } else {
            const CursorImage& im = cursor->image;
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(im.pixels.data()), im.width, im.height, 32, im.width * 4,
                SDL_PIXELFORMAT_ARGB8888);
            if (surface) {
                cursor->sdlCursor = SDL_CreateColorCursor(surface, im.hotX, im.hotY);
                SDL_FreeSurface(surface);
            }
        }
    }
    return cursor->sdlCursor;
}

// What SDL shows follows the chosen cursor and the display counter.
void ApplyLocked() {
    if (!internal::VideoStarted()) return;
    if (current)
        if (SDL_Cursor* c = SdlCursorOf(current)) SDL_SetCursor(c);
    const bool visible = displayCount >= 0 && (current != nullptr || !currentChosen);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

void FreeCursors() {
    std::lock_guard<std::mutex> lock(cursorMutex);
    for (auto* table : {&systemCursors, &resourceCursors})
        for (auto& [id, cursor] : *table) {
            if (cursor->sdlCursor) SDL_FreeCursor(cursor->sdlCursor);
            cursor->sdlCursor = nullptr;
            cursor->triedSdl = false;
        }
}

}  // namespace platform::sdl

using namespace platform::sdl;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t id = (uintptr_t)name;
    std::lock_guard<std::mutex> lock(cursorMutex);
    if (!instance) return SystemCursorLocked(id);
    auto& slot = resourceCursors[id];
    if (!slot) {
        auto cursor = std::make_unique<HCURSOR__>();
        if (!MakeCursorImage((int)id, &cursor->image)) {
            resourceCursors.erase(id);
            return nullptr;
        }
        slot = std::move(cursor);
    }
    return slot.get();
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::mutex> lock(cursorMutex);
    // Before any choice the arrow is showing.
    HCURSOR previous = currentChosen ? current : SystemCursorLocked((uintptr_t)IDC_ARROW);
    current = cursor;
    currentChosen = true;
    ApplyLocked();
    return previous;
}

int ShowCursor(BOOL show) {
    std::lock_guard<std::mutex> lock(cursorMutex);
    displayCount += show ? 1 : -1;
    ApplyLocked();
    return displayCount;
}

HICON LoadIcon(HINSTANCE, LPCSTR) {
    // The program has no icons of its own on this platform.
    return nullptr;
}
