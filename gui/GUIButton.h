// A push button: a left press sinks it and turns its text green, the next
// left release that reaches it raises it and, when it was pressed, reports a
// click (code 1) to its parent as its last action.
#pragma once

#include "gui/GUIWindow.h"

class GUIButton : public GUIWindow {
public:
    static constexpr DWORD PRESSED_TEXT_COLOUR = 0x8000ff00;

    explicit GUIButton(GUIManager* manager);
    ~GUIButton() override;

    void HandleEvent(GUIEvent& event) override;

    bool pressed = false;
    DWORD savedTextColour = 0;
};
