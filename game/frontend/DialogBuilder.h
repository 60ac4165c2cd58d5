// Building the front end's dialogs from their layout tables: each child is
// placed in its parent's inner rectangle, styled and attached under its id.
#pragma once

#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"

namespace frontend {

// Lower-left corner and size, in fractions of the parent (GUI coordinates at the top).
struct Rect {
    float x, y, width, height;
};

// Writes the rectangle; a top-level window is laid out at once, a child when attached.
void Place(GUIWindow* window, const Rect& rect);

template <typename Window>
Window* Attach(GUIWindow* parent, unsigned long id, Window* child, const Rect& rect) {
    Place(child, rect);
    parent->AttachChild(id, child);
    return child;
}

// A text on a transparent body (its border unseen too).
GUIWindow* AddLabel(GUIWindow* parent, unsigned long id, const Rect& rect, const char* text, DWORD textColour,
                    int alignment, float textScale);

// A push button with its colours and text scale, its text centred.
GUIButton* AddButton(GUIWindow* parent, unsigned long id, const Rect& rect, const char* text, DWORD background,
                     DWORD textColour, float textScale);

// The dialog keeps the mouse: the manager's capture window and modal flag.
void MakeModal(GUIWindow* dialog);

}  // namespace frontend
