// The mini-map at the top of the control panel: the map's colour map with
// the water marked in blue, a red outline of what the camera sees, and a
// square per object of every player in that player's colour, blinking red
// for two seconds after a hit. A press or a drag on it moves the camera's
// target there. What it draws is read by ReadOutline and ReadMarks, apart
// from the drawing, so it can be checked without a device.
#pragma once

#include "gui/GUIWindow.h"

#include <vector>

class Camera;
class RTSGameLevel;

class MapWnd : public GUIWindow {
public:
    struct Rect {
        float left, right, bottom, top;
    };
    struct Mark {
        Rect rect;  // GUI coordinates
        DWORD colour;
    };

    MapWnd(GUIManager* manager, Camera* camera, RTSGameLevel* level);
    ~MapWnd() override;

    // Loads the colour map and marks its texels over water; false when it
    // cannot be loaded or its format is not one it can mark.
    bool SetTexture(const char* fileName) override;
    using GUIWindow::SetTexture;
    bool Render() override;
    void HandleEvent(GUIEvent& event) override;

    // 1 / (vertex spacing x map size); 0 without a map.
    float Scale() const;
    // The camera's view in fractions of the window, cut at its edges; false
    // without a camera or a map.
    bool ReadOutline(Rect* outline) const;
    // Every object of every player, players in order, ids ascending; `now`
    // is the tick count that times the blinking.
    std::vector<Mark> ReadMarks(DWORD now) const;

    Camera* camera;
    RTSGameLevel* level;
};
