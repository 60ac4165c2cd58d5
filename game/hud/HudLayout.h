// Small helpers for building the panel's windows: a child attached at its
// place in its parent (fractions, y up), a plain label and a picture button.
#pragma once

#include "gui/GUIWindow.h"
#include "platform/d3d8.h"

class GUIButton;
class GUIManager;
class ScrollListWnd;

namespace hud {

// Attaches the child under the id at (x, y) with the size; the child.
template <class W>
W* Attach(GUIWindow* parent, unsigned long id, W* child, float x, float y, float width, float height);

// A window without border or background, showing the text.
GUIWindow* Label(GUIManager* manager, const char* text, DWORD textColour, int alignment, float textScale);

// A button with the picture stretched over an opaque white background.
GUIButton* PictureButton(GUIManager* manager, const char* pictureFile);

// An empty vertical list on a dark background.
ScrollListWnd* VerticalList(GUIManager* manager, float arrowSize, float elementSize);

}  // namespace hud

template <class W>
W* hud::Attach(GUIWindow* parent, unsigned long id, W* child, float x, float y, float width, float height) {
    child->x = x;
    child->y = y;
    child->width = width;
    child->height = height;
    parent->AttachChild(id, child);
    return child;
}
