// A mouse event as the GUI's windows see it: what happened and where, in GUI
// coordinates (fractions of the manager's viewport, y up). Built on the stack
// by the manager and passed down the window tree by reference.
#pragma once

class GUIEvent {
public:
    enum EVENT {
        LBUTTONDOWN = 0,
        LBUTTONUP = 1,
        LBUTTONDBLCLK = 2,
        RBUTTONDOWN = 3,
        RBUTTONUP = 4,
        RBUTTONDBLCLK = 5,
        MBUTTONDOWN = 6,
        MBUTTONUP = 7,
        MBUTTONDBLCLK = 8,
        MOUSEMOVE = 9,
    };

    GUIEvent(EVENT code, float x, float y, unsigned long parameter) : code(code), x(x), y(y), parameter(parameter) {}
    virtual ~GUIEvent() = default;

    // Downs and double clicks of any button.
    static bool IsPress(EVENT code) {
        return code == LBUTTONDOWN || code == LBUTTONDBLCLK || code == RBUTTONDOWN || code == RBUTTONDBLCLK ||
               code == MBUTTONDOWN || code == MBUTTONDBLCLK;
    }
    static bool IsRelease(EVENT code) { return code == LBUTTONUP || code == RBUTTONUP || code == MBUTTONUP; }

    EVENT code;
    float x;
    float y;
    unsigned long parameter;
};
