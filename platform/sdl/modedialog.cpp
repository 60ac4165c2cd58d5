// The screen-mode dialog's window and loop. While it is open it takes all
// keyboard and mouse input (the game's window gets none, as behind a modal
// dialog); a signal or its close button cancels it. A confirmed choice is
// stored in the screen-mode file, so that the next start needs no dialog.
#include "platform/crt.h"
#include "platform/internal.h"
#include "platform/modedialog.h"
#include "platform/sdl/modedialog_view.h"
#include "platform/sdl/sdl_shared.h"
#include "platform/testing.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

constexpr const char* kModeFile = "ScreenMode.ini";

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

// In the game's layout: the mode index as 32 bits, low byte first, then the
// windowed and anti-aliasing flags. Written whole under another name and
// renamed over the old file, so a failed write leaves the old choice; a
// failure only costs the dialog at the next start.
void StoreChoice(const ModeDialogChoice& choice) {
    const std::string path = ResolveGamePath(kModeFile);
    const std::string temporary = path + ".tmp";
    const unsigned char bytes[6] = {(unsigned char)(choice.modeIndex & 0xFF),
                                    (unsigned char)(choice.modeIndex >> 8 & 0xFF),
                                    (unsigned char)(choice.modeIndex >> 16 & 0xFF),
                                    (unsigned char)(choice.modeIndex >> 24 & 0xFF),
                                    (unsigned char)(choice.windowed ? 1 : 0),
                                    (unsigned char)(choice.antiAliasing ? 1 : 0)};
    FILE* file = fopen(temporary.c_str(), "wb");
    bool written = file && fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    if (file) {
        written = FlushGameFile(file) && written;
        written = fclose(file) == 0 && written;
    }
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return;
    const std::string reason = std::string("the choice was not stored in ") + kModeFile + " (" + strerror(errno) + ")";
    remove(temporary.c_str());
    internal::ReportToStderr("screen-mode dialog", reason.c_str());
}

// The dialog's own window; false on Cancel or when it cannot be shown.
bool ShowDialog(const std::vector<D3DDISPLAYMODE>& modes, ModeDialogChoice* choice) {
    // Input is pumped on the main thread only, and a list without modes offers nothing to choose.
    if (modes.empty() || !internal::IsMainThread() || !internal::EnsureVideo()) return false;
    const HWND focused = sdl::FocusWindow();

    std::vector<std::string> rows;
    for (const D3DDISPLAYMODE& mode : modes) rows.push_back(sdl::ModeText(mode));
    // Index 0 is none chosen, as in the file: the list's last mode, the
    // display's own size, is the one a first start offers.
    ModeDialogChoice start = *choice;
    if (start.modeIndex == 0) start.modeIndex = UINT(modes.size() - 1);
    sdl::ModeDialogView view(rows, start);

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
    // The keyboard goes back to the game's window: without a window manager
    // nothing else would give it to any window.
    if (HWND back = focused && IsWindow(focused) ? focused : internal::MainWindow()) SetFocus(back);

    if (view.state() != sdl::ModeDialogView::State::Confirmed) return false;
    *choice = view.choice();
    return true;
}

}  // namespace

bool RunModeDialog(const std::vector<D3DDISPLAYMODE>& modes, ModeDialogChoice* choice) {
    if (!choice) return false;
    std::optional<Answer> preset;
    {
        std::lock_guard<std::mutex> lock(answerMutex);
        preset = presetAnswer;
    }
    bool confirmed;
    if (preset) {
        confirmed = preset->confirmed;
        if (confirmed) *choice = preset->choice;
    } else {
        confirmed = ShowDialog(modes, choice);
    }
    // Only a mode of the list: any other the game refuses.
    if (confirmed && choice->modeIndex < modes.size()) StoreChoice(*choice);
    return confirmed;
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
