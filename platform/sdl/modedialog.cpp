// The screen-mode dialog's window and loop. While it is open it takes all
// keyboard and mouse input (the game's window gets none, as behind a modal
// dialog); a signal or its close button cancels it.
#include "platform/internal.h"
#include "platform/modedialog.h"
#include "platform/sdl/modedialog_view.h"
#include "platform/sdl/sdl_shared.h"
#include "platform/testing.h"

#include <SDL.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {

struct Answer {
    bool confirmed;
    ModeDialogChoice choice;
};
std::mutex answerMutex;
std::optional<Answer> presetAnswer;

void Present(SDL_Window* window, const sdl::Canvas& canvas) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(canvas.pixels().data()),
                                                              canvas.width(), canvas.height(), 32,
                                                              canvas.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!picture) return;
    SDL_BlitSurface(picture, nullptr, target, nullptr);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(window);
}

}  // namespace

bool RunModeDialog(const std::vector<D3DDISPLAYMODE>& modes, ModeDialogChoice* choice) {
    if (!choice) return false;
    {
        std::lock_guard<std::mutex> lock(answerMutex);
        if (presetAnswer) {
            if (presetAnswer->confirmed) *choice = presetAnswer->choice;
            return presetAnswer->confirmed;
        }
    }
    // Input is pumped on the main thread only, and a list without modes offers nothing to choose.
    if (modes.empty() || !internal::IsMainThread() || !internal::EnsureVideo()) return false;

    std::vector<std::string> rows;
    for (const D3DDISPLAYMODE& mode : modes) rows.push_back(sdl::ModeText(mode));
    sdl::ModeDialogView view(rows, *choice);

    SDL_Window* window = SDL_CreateWindow("Screen mode", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          sdl::ModeDialogView::width, sdl::ModeDialogView::height, SDL_WINDOW_SHOWN);
    if (!window) {
        internal::ReportToStderr("screen-mode dialog", SDL_GetError());
        return false;
    }
    SDL_RaiseWindow(window);
    const uint32_t windowId = SDL_GetWindowID(window);

    bool changed = true;
    bool handledAny = false;
    sdl::SetModalInputSink([&](const sdl::InputEvent& ev) {
        // Ours: SDL's events of the dialog window, and synthetic ones aimed at no window.
        const bool ours = ev.sdlWindowId == windowId || (ev.sdlWindowId == 0 && ev.hwnd == nullptr);
        switch (ev.kind) {
        case sdl::InputEvent::Key:
            if (ev.down) view.OnKeyDown(sdl::VirtualKeyOfEvent(ev));
            break;
        case sdl::InputEvent::MouseButton:
            if (!ours || ev.button != 0) return true;
            if (ev.down) view.OnMouseDown(ev.x, ev.y);
            else view.OnMouseUp(ev.x, ev.y);
            break;
        case sdl::InputEvent::MouseWheel:
            if (!ours) return true;
            view.OnWheel(ev.wheelClicks);
            break;
        case sdl::InputEvent::MouseMove: return true;
        case sdl::InputEvent::Close:
            if (!ours) return true;
            view.Cancel();
            break;
        case sdl::InputEvent::Quit: view.Cancel(); break;
        case sdl::InputEvent::FocusLost:
        case sdl::InputEvent::FocusGained: return false;  // the game's windows still hear of focus
        }
        changed = true;
        handledAny = true;
        return true;
    });

    sdl::Canvas canvas(sdl::ModeDialogView::width, sdl::ModeDialogView::height);
    auto lastShown = std::chrono::steady_clock::now();
    while (view.state() == sdl::ModeDialogView::State::Open) {
        handledAny = false;
        sdl::PumpInput();
        // Shown again now and then too: a window uncovered on a desktop needs its picture back.
        const auto now = std::chrono::steady_clock::now();
        if (changed || now - lastShown > std::chrono::milliseconds(100)) {
            if (changed) view.Draw(&canvas);
            Present(window, canvas);
            changed = false;
            lastShown = now;
        }
        if (!handledAny) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sdl::SetModalInputSink(nullptr);
    SDL_DestroyWindow(window);

    if (view.state() != sdl::ModeDialogView::State::Confirmed) return false;
    *choice = view.choice();
    return true;
}

namespace testing {

void SetModeDialogAnswer(bool confirmed, UINT modeIndex, bool windowed, bool antiAliasing) {
    std::lock_guard<std::mutex> lock(answerMutex);
    ModeDialogChoice choice;
    choice.modeIndex = modeIndex;
    choice.windowed = windowed;
    choice.antiAliasing = antiAliasing;
    presetAnswer = Answer{confirmed, choice};
}

void ClearModeDialogAnswer() {
    std::lock_guard<std::mutex> lock(answerMutex);
    presetAnswer.reset();
}

}  // namespace testing

}  // namespace platform
