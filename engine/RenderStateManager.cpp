/*
 * Applies lists of device states by comparing each entry with a cached copy and sending just the
 * differences, while the replaced values are stacked as one block per push. The constructor fills
 * the caches from the device, a push updates cache, device and stack together, and a pop writes
 * the top block back. Render states and stage states have separate stacks, so pushes and pops must
 * pair up within each kind. A state set directly on the device leaves the cache out of date, and a
 * later push may then skip a change that was needed.
 */
#include "engine/RenderStateManager.h"

#include <cassert>

namespace {
// The unsigned cast turns a negative number into a huge one, so a single comparison covers both
// ends of the range.
bool ValidRenderState(D3DRENDERSTATETYPE type) {
    return static_cast<unsigned>(type) < D3D_RENDER_STATE_COUNT;
}
bool ValidTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return stage < D3D_TEXTURE_STAGE_COUNT && static_cast<unsigned>(type) < D3D_TEXTURE_STAGE_STATE_COUNT;
}
}  // namespace

// Each slot is zeroed before the query, so it has a defined value when there is no device or the
// query writes nothing.
RenderStateManager::RenderStateManager(IDirect3DDevice8* device) : device(device) {
    for (DWORD i = 0; i < D3D_RENDER_STATE_COUNT; ++i) {
        renderStates[i] = 0;
        if (device) device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(i), &renderStates[i]);
    }
    for (DWORD type = 0; type < D3D_TEXTURE_STAGE_STATE_COUNT; ++type)
        for (DWORD stage = 0; stage < D3D_TEXTURE_STAGE_COUNT; ++stage) {
            textureStageStates[stage][type] = 0;
            if (device)
                device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                             &textureStageStates[stage][type]);
        }
}

RenderStateManager::~RenderStateManager() = default;

void RenderStateManager::PushRenderStateBlock(const std::vector<RenderState>& states) {
    std::vector<RenderState> saved;
    for (const RenderState& state : states) {
        // Lists are built in code; a number outside the cache is a programming error.
        assert(ValidRenderState(state.type));
        // The assert disappears in builds with NDEBUG; this test then still keeps the index inside
        // the array.
        if (!ValidRenderState(state.type)) continue;
        DWORD& cached = renderStates[state.type];
        // An entry that changes nothing is not saved either, so the matching pop leaves that state
        // alone.
        if (cached == state.value) continue;
        // The old value has to be stored before the next line overwrites it through the reference.
        // With 5 cached and 7 requested, the block keeps 5 and the cache becomes 7.
        saved.push_back(RenderState{state.type, cached});
        cached = state.value;
        if (device) device->SetRenderState(state.type, state.value);
    }
    // Pushed even when nothing changed; without the empty block the matching pop would remove the
    // block of an outer pass.
    renderStateStack.push_back(std::move(saved));
}

void RenderStateManager::PushTextureStageStateBlock(const std::vector<TextureStageState>& states) {
    std::vector<TextureStageState> saved;
    for (const TextureStageState& state : states) {
        assert(ValidTextureStageState(state.stage, state.type));
        if (!ValidTextureStageState(state.stage, state.type)) continue;
        DWORD& cached = textureStageStates[state.stage][state.type];
        if (cached == state.value) continue;
        saved.emplace_back(state.stage, state.type, cached);
        cached = state.value;
        if (device) device->SetTextureStageState(state.stage, state.type, state.value);
    }
    textureStageStack.push_back(std::move(saved));
}

// A pop on an empty stack does nothing. The block is removed after the loop because the loop reads
// it in place.
void RenderStateManager::PopRenderStateBlock() {
    if (renderStateStack.empty()) return;
    for (const RenderState& state : renderStateStack.back()) {
        renderStates[state.type] = state.value;
        if (device) device->SetRenderState(state.type, state.value);
    }
    renderStateStack.pop_back();
}

void RenderStateManager::PopTextureStageStateBlock() {
    if (textureStageStack.empty()) return;
    for (const TextureStageState& state : textureStageStack.back()) {
        textureStageStates[state.stage][state.type] = state.value;
        if (device) device->SetTextureStageState(state.stage, state.type, state.value);
    }
    textureStageStack.pop_back();
}

// An out-of-range type gives 0, which a caller cannot tell from a state whose value is 0.
DWORD RenderStateManager::GetCachedRenderState(D3DRENDERSTATETYPE type) const {
    return ValidRenderState(type) ? renderStates[type] : 0;
}

DWORD RenderStateManager::GetCachedTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
    return ValidTextureStageState(stage, type) ? textureStageStates[stage][type] : 0;
}
