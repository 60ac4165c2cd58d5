/*
 * Swaps a device's drawing states for fixed tables of values and later puts the old ones back.
 * Apply stores each old value in table order, and Restore pairs them with the same tables by
 * index. The device pointer doubles as the "something is saved" flag and takes no reference, so
 * the device must outlive the restore, which the destructor also runs.
 */
#include "platform/d3dx/font_states.h"

namespace platform::d3dx {

namespace {

struct RenderValue {
    D3DRENDERSTATETYPE type;
    DWORD value;
};
struct StageValue {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

const RenderValue kRenderStates[] = {
    {D3DRS_ZENABLE, FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
};

// Texture and vertex colour multiply, alpha included: 0.5 in both gives 0.25. Disabling stage 1
// ends the blending there.
const StageValue kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
    {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
    {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

}  // namespace

FontDrawStates::~FontDrawStates() { Restore(); }

void FontDrawStates::Apply(IDirect3DDevice8* device) {
    // A second Apply without this would save the font's own states as the caller's.
    Restore();
    device_ = device;
    renderStates_.clear();
    stageStates_.clear();
    for (const RenderValue& s : kRenderStates) {
        DWORD old = 0;
        device->GetRenderState(s.type, &old);
        renderStates_.push_back(old);
        if (old != s.value) device->SetRenderState(s.type, s.value);
    }
    for (const StageValue& s : kStageStates) {
        DWORD old = 0;
        device->GetTextureStageState(s.stage, s.type, &old);
        stageStates_.push_back(old);
        if (old != s.value) device->SetTextureStageState(s.stage, s.type, s.value);
    }
    // GetTexture and GetStreamSource each add a reference, held until Restore releases it.
    device->GetTexture(0, &texture_);
    device->GetStreamSource(0, &stream_, &stride_);
    device->GetVertexShader(&vertexShader_);
    device->GetPixelShader(&pixelShader_);
    // The stage operations above take effect only with no pixel shader set.
    device->SetPixelShader(0);
}

void FontDrawStates::Restore() {
    if (!device_) return;
    IDirect3DDevice8* device = device_;
    device_ = nullptr;
    for (size_t i = 0; i < renderStates_.size(); ++i) {
        // Writes back just what Apply changed: a saved TRUE against the table's FALSE is set
        // again, while an equal value is skipped, even if drawing code altered that state in
        // between.
        if (renderStates_[i] != kRenderStates[i].value) device->SetRenderState(kRenderStates[i].type, renderStates_[i]);
    }
    for (size_t i = 0; i < stageStates_.size(); ++i) {
        const StageValue& s = kStageStates[i];
        if (stageStates_[i] != s.value) device->SetTextureStageState(s.stage, s.type, stageStates_[i]);
    }
    device->SetTexture(0, texture_);
    device->SetStreamSource(0, stream_, stride_);
    device->SetVertexShader(vertexShader_);
    device->SetPixelShader(pixelShader_);
    // Released only after being bound again, when the device holds its own references.
    if (texture_) texture_->Release();
    if (stream_) stream_->Release();
    texture_ = nullptr;
    stream_ = nullptr;
}

}  // namespace platform::d3dx
