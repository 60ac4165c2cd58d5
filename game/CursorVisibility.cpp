/*
 * Lowers the display counter once to learn its value, then steps it to the target.
 */
#include "game/CursorVisibility.h"

#include "platform/win32.h"

void SetCursorShown(bool shown) {
    const int target = shown ? 0 : -1;
    int count = ShowCursor(FALSE);
    while (count < target) count = ShowCursor(TRUE);
    while (count > target) count = ShowCursor(FALSE);
}
