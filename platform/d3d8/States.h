// The device's render and texture-stage states: which numbers exist and the
// values a new device starts with.
#pragma once

#include "platform/d3d8.h"

namespace platform::d3d8 {

bool IsRenderState(DWORD state);
bool IsTextureStageState(DWORD type);

// Values of a new device. Undefined numbers hold 0.
void InitialRenderStates(DWORD (&states)[D3D_RENDER_STATE_COUNT], bool autoDepthStencil, bool softwareProcessing);
void InitialTextureStageStates(DWORD (&states)[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT]);

DWORD FloatBits(float value);
float BitsFloat(DWORD bits);

}  // namespace platform::d3d8
