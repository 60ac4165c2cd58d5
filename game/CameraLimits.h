// Where the mission camera's target may go: between 25 and 125 units above
// the highest ground (z points down), and no nearer the map's edges than the
// margin its height and field of view give.
#pragma once

#include "platform/d3dx8.h"

struct CameraLimits {
    float minZ = 0.0f;  // lowest and highest terrain z of the map
    float maxZ = 0.0f;
    float mapSize = 0.0f;  // in tiles
};

// The position clamped to the limits for a camera of the given vertical field
// of view and aspect. Where a margin leaves no room (a map smaller than the
// view) the target keeps to the map's middle on that axis; a value that is no
// number is taken as the map's middle, never passed on.
D3DXVECTOR3 ClampCameraTarget(const D3DXVECTOR3& position, const CameraLimits& limits, float fovy, float aspect);
