// A button with a triangle drawn over its inner rectangle in its text colour,
// pointing left, right, up or down; the scroll list's arrows.
#pragma once

#include "gui/GUIButton.h"

class GUIArrowButton : public GUIButton {
public:
    enum Direction { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };

    explicit GUIArrowButton(GUIManager* manager);
    ~GUIArrowButton() override;

    bool Render() override;

    // Set by the owner; any other value draws the triangle at the origin.
    int direction = LEFT;
};
