// A copy of every render and texture-stage state of one device, so that a
// renderer applies a whole list at once, touching the device only for states
// that change, and later puts back exactly what it changed.
#pragma once

#include "platform/d3d8.h"

#include <vector>

// Filled field by field.
struct RenderState {
    D3DRENDERSTATETYPE type;
    DWORD value;
};

struct TextureStageState {
    TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) : stage(stage), type(type), value(value) {}

    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

class RenderStateManager {
public:
    explicit RenderStateManager(IDirect3DDevice8* device);
    ~RenderStateManager();

    RenderStateManager(const RenderStateManager&) = delete;
    RenderStateManager& operator=(const RenderStateManager&) = delete;

    // Every push adds one block (also an empty one) and every pop removes one,
    // so a pass is push, push, draw, pop, pop.
    void PushRenderStateBlock(const std::vector<RenderState>& states);
    void PushTextureStageStateBlock(const std::vector<TextureStageState>& states);
    void PopRenderStateBlock();
    void PopTextureStageStateBlock();

    // Cached values and stack depths, for the renderers' own checks.
    DWORD GetCachedRenderState(D3DRENDERSTATETYPE type) const;
    DWORD GetCachedTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    size_t GetRenderStateDepth() const { return renderStateStack.size(); }
    size_t GetTextureStageStateDepth() const { return textureStageStack.size(); }

private:
    IDirect3DDevice8* device;
    DWORD renderStates[D3D_RENDER_STATE_COUNT];
    DWORD textureStageStates[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT];
    std::vector<std::vector<RenderState>> renderStateStack;
    std::vector<std::vector<TextureStageState>> textureStageStack;
};
