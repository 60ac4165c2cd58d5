// One drawing pass's state lists, pushed on construction and popped when the
// object goes: render states first and texture-stage states second, popped in
// the same order, so a pass cannot leave a block on the stack by an early
// return. A null manager (no device) does nothing.
#pragma once

#include "engine/RenderStateManager.h"

#include <vector>

class RenderStateBlock {
public:
    RenderStateBlock(RenderStateManager* manager, const std::vector<RenderState>& renderStates,
                     const std::vector<TextureStageState>& textureStageStates);
    ~RenderStateBlock();

    RenderStateBlock(const RenderStateBlock&) = delete;
    RenderStateBlock& operator=(const RenderStateBlock&) = delete;

private:
    RenderStateManager* manager;
};
