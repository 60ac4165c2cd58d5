// Texture stages to the combiner texture environment of the active unit.
#pragma once

#include "platform/gl/GLFunctions.h"
#include "platform/d3d8.h"

namespace platform::gl {

// Stages that take part: those before the first one whose colour operation is
// DISABLE, at most the driver's units.
UINT ActiveStages(const DWORD (*stageStates)[D3D_TEXTURE_STAGE_STATE_COUNT], int maxUnits);

// Sets the combiner of the active unit from one stage's states.
void ApplyStageCombiner(const DWORD* stageStates, D3DCOLOR textureFactor);

}  // namespace platform::gl
