// SDL's keys (scancodes by position, keycodes by layout) against the original
// platform's virtual-key codes and keyboard scan codes.
#pragma once

namespace platform::sdl {

struct KeyInfo {
    int virtualKey = 0;   // as key messages carry it (VK_SHIFT for either Shift)
    int sideKey = 0;      // left/right code for the key table (VK_LSHIFT ...); 0 when none
    int scanCode = 0;     // keyboard scan code of lParam bits 16-23
    bool extended = false;
};

// False for keys without a virtual-key code.
bool KeyInfoOf(int sdlScancode, int sdlKeycode, KeyInfo* info);
// The SDL scancode and keycode a keyboard gives for the virtual key; false when
// no key gives it.
bool SdlKeyOfVirtualKey(int virtualKey, int* sdlScancode, int* sdlKeycode);
// The character that WM_CHAR carries for the key on a US layout; 0 for none.
int CharacterOfKey(int virtualKey, bool shift, bool capsLock, bool control);

}  // namespace platform::sdl
