/*
 * Supplies the shared steps for building dialogs: a widget is created with its parent's manager,
 * styled, and only then placed and attached through Attach. The parent must therefore be non-null
 * and already hold the manager its children are to use.
 */
#include "game/frontend/DialogBuilder.h"

namespace frontend {

void Place(GUIWindow* window, const Rect& rect) {
    window->x = rect.x;
    window->y = rect.y;
    window->width = rect.width;
    window->height = rect.height;
    window->OnParentMoved();
}

GUIWindow* AddLabel(GUIWindow* parent, unsigned long id, const Rect& rect, const char* text, DWORD textColour,
                    int alignment, float textScale) {
    GUIWindow* label = new GUIWindow(parent->manager);
    label->SetText(text);
    label->backgroundColour = 0;
    label->textColour = textColour;
    label->alignment = alignment;
    label->textScale = textScale;
    return Attach(parent, id, label, rect);
}

GUIButton* AddButton(GUIWindow* parent, unsigned long id, const Rect& rect, const char* text, DWORD background,
                     DWORD textColour, float textScale) {
    GUIButton* button = new GUIButton(parent->manager);
    button->SetText(text);
    button->backgroundColour = background;
    button->textColour = textColour;
    button->textScale = textScale;
    return Attach(parent, id, button, rect);
}

void MakeModal(GUIWindow* dialog) {
    if (!dialog->manager) return;
    // Replaces whatever window held the capture without remembering it, so the dialog made modal
    // last is the one that has it.
    dialog->manager->captureWindow = dialog;
    dialog->manager->modal = true;
}

}  // namespace frontend
