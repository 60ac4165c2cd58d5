/*
 * Translates keys between SDL and Windows with one table, and turns virtual keys into characters.
 * An incoming key is looked up by its scancode, after which its keycode may replace the virtual
 * key so that letters and digits follow the user's layout. The reverse search walks the same table
 * and picks codes that translate back to the same key. Characters depend only on the virtual key
 * and the modifiers passed in, on a fixed US layout. Nothing here changes state, so no locking or
 * order of calls is needed.
 */
#include "platform/sdl/keymap.h"

#include "platform/win32.h"

#include <SDL.h>

namespace platform::sdl {

namespace {

// One physical key. Several rows may share a virtual key, as Return and keypad Enter do, but a
// scancode has one row.
struct KeyRow {
    SDL_Scancode sdl;
    int virtualKey;
    // Nonzero only for Ctrl, Shift and Alt, whose two sides share one virtual key.
    int sideKey;
    int scanCode;
    // Tells apart keys with the same scan code: Home and keypad 7 are both 0x47, and only Home is
    // extended.
    bool extended;
};

// In search order: the first row of a virtual key is the one injection uses.
const KeyRow keyRows[] = {
    {SDL_SCANCODE_A, 'A', 0, 0x1E, false}, {SDL_SCANCODE_B, 'B', 0, 0x30, false},
    {SDL_SCANCODE_C, 'C', 0, 0x2E, false}, {SDL_SCANCODE_D, 'D', 0, 0x20, false},
    {SDL_SCANCODE_E, 'E', 0, 0x12, false}, {SDL_SCANCODE_F, 'F', 0, 0x21, false},
    {SDL_SCANCODE_G, 'G', 0, 0x22, false}, {SDL_SCANCODE_H, 'H', 0, 0x23, false},
    {SDL_SCANCODE_I, 'I', 0, 0x17, false}, {SDL_SCANCODE_J, 'J', 0, 0x24, false},
    {SDL_SCANCODE_K, 'K', 0, 0x25, false}, {SDL_SCANCODE_L, 'L', 0, 0x26, false},
    {SDL_SCANCODE_M, 'M', 0, 0x32, false}, {SDL_SCANCODE_N, 'N', 0, 0x31, false},
    {SDL_SCANCODE_O, 'O', 0, 0x18, false}, {SDL_SCANCODE_P, 'P', 0, 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0, 0x10, false}, {SDL_SCANCODE_R, 'R', 0, 0x13, false},
    {SDL_SCANCODE_S, 'S', 0, 0x1F, false}, {SDL_SCANCODE_T, 'T', 0, 0x14, false},
    {SDL_SCANCODE_U, 'U', 0, 0x16, false}, {SDL_SCANCODE_V, 'V', 0, 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0, 0x11, false}, {SDL_SCANCODE_X, 'X', 0, 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0, 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0, 0x2C, false},
    {SDL_SCANCODE_1, '1', 0, 0x02, false}, {SDL_SCANCODE_2, '2', 0, 0x03, false},
    {SDL_SCANCODE_3, '3', 0, 0x04, false}, {SDL_SCANCODE_4, '4', 0, 0x05, false},
    {SDL_SCANCODE_5, '5', 0, 0x06, false}, {SDL_SCANCODE_6, '6', 0, 0x07, false},
    {SDL_SCANCODE_7, '7', 0, 0x08, false}, {SDL_SCANCODE_8, '8', 0, 0x09, false},
    {SDL_SCANCODE_9, '9', 0, 0x0A, false}, {SDL_SCANCODE_0, '0', 0, 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0, 0x3B, false}, {SDL_SCANCODE_F2, VK_F2, 0, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0, 0x3D, false}, {SDL_SCANCODE_F4, VK_F4, 0, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0, 0x3F, false}, {SDL_SCANCODE_F6, VK_F6, 0, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0, 0x41, false}, {SDL_SCANCODE_F8, VK_F8, 0, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0, 0x43, false}, {SDL_SCANCODE_F10, VK_F10, 0, 0x44, false},
    {SDL_SCANCODE_F11, VK_F11, 0, 0x57, false}, {SDL_SCANCODE_F12, VK_F12, 0, 0x58, false},
    {SDL_SCANCODE_F13, VK_F13, 0, 0x64, false}, {SDL_SCANCODE_F14, VK_F14, 0, 0x65, false},
    {SDL_SCANCODE_F15, VK_F15, 0, 0x66, false}, {SDL_SCANCODE_F16, VK_F16, 0, 0x67, false},
    {SDL_SCANCODE_F17, VK_F17, 0, 0x68, false}, {SDL_SCANCODE_F18, VK_F18, 0, 0x69, false},
    {SDL_SCANCODE_F19, VK_F19, 0, 0x6A, false}, {SDL_SCANCODE_F20, VK_F20, 0, 0x6B, false},
    {SDL_SCANCODE_F21, VK_F21, 0, 0x6C, false}, {SDL_SCANCODE_F22, VK_F22, 0, 0x6D, false},
    {SDL_SCANCODE_F23, VK_F23, 0, 0x6E, false}, {SDL_SCANCODE_F24, VK_F24, 0, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0, 0x4F, false}, {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0, 0x51, false}, {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0, 0x4C, false}, {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0, 0x47, false}, {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0, 0x49, false}, {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0, 0x53, false},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR, 0, 0x7E, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, VK_LCONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, VK_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, VK_LMENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, VK_RCONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, VK_RMENU, 0x38, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0, 0x5C, true},
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, 0, 0x20, true},
    {SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE, 0, 0x20, true},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN, 0, 0x2E, true},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, 0, 0x30, true},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0, 0x19, true},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, 0, 0x10, true},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, 0, 0x24, true},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, 0, 0x22, true},
};

// Null for keys that are not in the table; KeyInfoOf may still find a virtual key for those from
// the keycode.
const KeyRow* RowOfScancode(int scancode) {
    for (const KeyRow& row : keyRows)
        if (row.sdl == scancode) return &row;
    return nullptr;
}

// With Num Lock off the keypad gives the cursor keys; SDL reports that in the keycode.
int KeypadNavigationKey(SDL_Keycode keycode) {
    switch (keycode) {
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    // The middle keypad key, 5, has no arrow or editing function and gives VK_CLEAR.
    case SDLK_CLEAR: return VK_CLEAR;
    // 0 means that the keycode is no navigation key, so the caller keeps the digit or point from
    // the table.
    default: return 0;
    }
}

bool IsKeypadDigitOrPoint(int scancode) {
    // SDL numbers these keys KP_1 to KP_9 and then KP_0, so the range covers all ten digits with 0
    // at the end.
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) || scancode == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

// The table supplies the values by position, then the keycode may override the virtual key. The
// scan code and the extended flag keep describing the physical key.
bool KeyInfoOf(int sdlScancode, int sdlKeycode, KeyInfo* info) {
    const KeyRow* row = RowOfScancode(sdlScancode);
    KeyInfo out;
    // Without a row the virtual key stays 0, and only a letter or digit keycode can still make the
    // call succeed.
    if (row) {
        out.virtualKey = row->virtualKey;
        out.sideKey = row->sideKey;
        out.scanCode = row->scanCode;
        out.extended = row->extended;
    }
    // Letters and digits follow the layout, as the original's virtual keys do.
    const bool keypad = IsKeypadDigitOrPoint(sdlScancode);
    // On a French keyboard the key at the US Q position has keycode 'a': it becomes virtual key
    // 'A' but keeps scan code 0x10.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') {
        out.virtualKey = sdlKeycode - 'a' + 'A';
        out.sideKey = 0;
    } else if (sdlKeycode >= '0' && sdlKeycode <= '9' && !keypad) {
        // Keypad keys are left out so that they remain VK_NUMPAD codes. Where a layout's digit row
        // gives other characters, such as '&' on the French 1 key, no branch applies and the
        // table's '1' stands.
        out.virtualKey = sdlKeycode;
        out.sideKey = 0;
    } else if (keypad) {
        // Keypad 7 with keycode SDLK_HOME becomes VK_HOME. It stays not extended, which still
        // distinguishes it from the separate Home key.
        if (int nav = KeypadNavigationKey(sdlKeycode)) out.virtualKey = nav;
    }
    // The caller's structure is written only on success.
    if (out.virtualKey == 0) return false;
    *info = out;
    return true;
}

bool SdlKeyOfVirtualKey(int virtualKey, int* sdlScancode, int* sdlKeycode) {
    for (const KeyRow& row : keyRows) {
        // Generic and sided codes both match. VK_SHIFT finds the left Shift because its row comes
        // first, VK_RSHIFT finds its own row through sideKey, and VK_RETURN finds the main Return
        // key rather than the keypad's.
        if (row.virtualKey != virtualKey && row.sideKey != virtualKey) continue;
        *sdlScancode = row.sdl;
        // SDL letter keycodes are lower case, and KeyInfoOf tests for just that range, so 'A' must
        // become 'a' to come back as 'A'.
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            *sdlKeycode = virtualKey - 'A' + 'a';
        else if (virtualKey >= '0' && virtualKey <= '9')
            *sdlKeycode = virtualKey;
        else
            *sdlKeycode = SDL_SCANCODE_TO_KEYCODE(row.sdl);
        return true;
    }
    // The outputs are left untouched when no row matches.
    return false;
}

int CharacterOfKey(int virtualKey, bool shift, bool capsLock, bool control) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 3. Shift and Caps Lock
        // make no difference.
        if (control) return virtualKey - 'A' + 1;
        // Shift and Caps Lock cancel each other: either one alone gives a capital, both together a
        // small letter.
        return (shift != capsLock) ? virtualKey : virtualKey - 'A' + 'a';
    }
    // Beyond the letters, Ctrl suppresses the character altogether, even for Enter or Space.
    if (control) return 0;
    if (virtualKey >= '0' && virtualKey <= '9') {
        // Indexed by the digit's value, so the character for 0 comes first: Shift+2 takes index 2,
        // '@'. Caps Lock does not affect digits.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[virtualKey - '0'] : virtualKey;
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return '0' + (virtualKey - VK_NUMPAD0);
    switch (virtualKey) {
    case VK_SPACE: return ' ';
    // Enter gives a carriage return, not a line feed. Keypad Enter shares VK_RETURN and so gives
    // the same.
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    // The keypad's operators and point ignore Shift.
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    // From here on, the punctuation keys give their US pairs; Caps Lock has no effect on them.
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    // The extra key beside the left Shift on ISO keyboards gives the same pair as VK_OEM_5.
    case VK_OEM_102: return shift ? '|' : '\\';
    // Arrows, function keys and modifiers end here; on 0 TranslateMessage posts no WM_CHAR.
    default: return 0;
    }
}

}  // namespace platform::sdl
