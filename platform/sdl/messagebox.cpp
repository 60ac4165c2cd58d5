// Message boxes: SDL's own when a person can see them; otherwise standard
// error, with the texts kept for tests.
#include "platform/internal.h"
#include "platform/testing.h"

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

namespace {
// Guards shownTexts, so boxes reported on one thread and texts taken on another do not collide.
std::mutex boxMutex;
std::vector<std::string> shownTexts;

Uint32 SdlIconFlag(UINT type) {
    // The icon kind sits in bits 4 to 7 of the type, the button set in bits 0 to 3.
    switch (type & 0xF0) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Returns the id of the pressed button, or 0 when SDL could not show the box. No button here has
// id 0, so MessageBox can take 0 as the sign to fall back to standard error.
int ShowSdlBox(HWND hwnd, const char* text, const char* caption, UINT type) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
        break;
    default:
        // A lone button answers both Return and Escape.
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = SdlIconFlag(type);
    data.window = platform::internal::SdlWindowOf(hwnd);
    data.title = caption;
    data.message = text;
    data.numbuttons = (int)buttons.size();
    data.buttons = buttons.data();
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    // SDL reports -1 when the box is closed without a button. The last button is the one bound to
    // Escape, so closing counts as Cancel, No or the lone OK.
    return pressed < 0 ? buttons.back().buttonid : pressed;
}
}  // namespace

int MessageBox(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type) {
    const char* t = text ? text : "";
    const char* c = caption ? caption : "Error";
    if (platform::internal::HaveRealDisplay()) {
        if (int result = ShowSdlBox(hwnd, t, c, type)) return result;
    }
    platform::internal::ReportToStderr(c, t);
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        shownTexts.push_back(std::string(c) + ": " + t);
    }
    // Nobody can answer: the first button's answer.
    return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

namespace platform::testing {

std::vector<std::string> TakeMessageBoxTexts() {
    std::lock_guard<std::mutex> lock(boxMutex);
    std::vector<std::string> out;
    // The swap leaves shownTexts empty, so each text is handed out once.
    out.swap(shownTexts);
    return out;
}

}  // namespace platform::testing
