// A rectangle of the back buffer in which a camera's picture is drawn.
#pragma once

#include <cstdint>

class Camera;
class D3DClass;
class PrimitiveRenderStack;

class GameView {
public:
    GameView(uint16_t left, uint16_t right, uint16_t top, uint16_t bottom, D3DClass* device, unsigned int adapter)
        : left(left), right(right), top(top), bottom(bottom), device(device), adapter(adapter) {}
    virtual ~GameView() = default;
    // Sets the device up to draw the camera's picture in the rectangle; 0 on success.
    virtual long PrepareCamera(Camera& camera) = 0;
    virtual void DebugDraw(PrimitiveRenderStack*) {}

    // Edges in back-buffer pixels.
    uint16_t left, right, top, bottom;
    D3DClass* device;
    unsigned int adapter;
};
