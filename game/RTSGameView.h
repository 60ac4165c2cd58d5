// The in-game 3D view: left of the control panel, above the resource line.
// Before the world is drawn it gives the camera the view's aspect and sets
// the device's projection, viewport and view transform for it.
#pragma once

#include "game/GameView.h"
#include "platform/d3dx8.h"

class RTSGameView : public GameView {
public:
    using GameView::GameView;

    // 0 when the projection, viewport and view transform are set; -1 without
    // a device, or for a rectangle of no width or height (whose aspect would
    // make the projection infinite: the camera is then left as it was); -3
    // when the viewport is refused; -4 when the view transform is.
    long PrepareCamera(Camera& camera) override;

    // The ray from the camera through the point (u, v) of the view, both
    // fractions with v up: its origin is the eye, its direction is not
    // normalised and reaches the plane at distance 1 in front of the camera.
    static void PickRay(const Camera& camera, float u, float v, D3DXVECTOR3* origin, D3DXVECTOR3* direction);
};
