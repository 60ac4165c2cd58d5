// Press and release of a push button.
#include "gui/GUIButton.h"

GUIButton::GUIButton(GUIManager* manager) : GUIWindow(manager) {
    textColour = 0xff000000;
    alignment = 4;
}

GUIButton::~GUIButton() = default;

void GUIButton::HandleEvent(GUIEvent& event) {
    if (event.code == GUIEvent::LBUTTONDOWN) {
        borderStyle = BORDER_SUNKEN;
        savedTextColour = textColour;
        textColour = PRESSED_TEXT_COLOUR;
        pressed = true;
        return;
    }
    if (event.code != GUIEvent::LBUTTONUP) return;
    borderStyle = BORDER_RAISED;
    if (!pressed) return;
    pressed = false;
    textColour = savedTextColour;
    // The parent may delete this button, and itself, while handling the click.
    if (parent) parent->OnChildEvent(this, CHILD_CLICKED);
}
