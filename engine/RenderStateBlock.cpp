// Push and pop of a pass's two state lists as one scoped object.
#include "engine/RenderStateBlock.h"

RenderStateBlock::RenderStateBlock(RenderStateManager* manager, const std::vector<RenderState>& renderStates,
                                   const std::vector<TextureStageState>& textureStageStates)
    : manager(manager) {
    if (!manager) return;
    manager->PushRenderStateBlock(renderStates);
    manager->PushTextureStageStateBlock(textureStageStates);
}

RenderStateBlock::~RenderStateBlock() {
    if (!manager) return;
    manager->PopRenderStateBlock();
    manager->PopTextureStageStateBlock();
}
