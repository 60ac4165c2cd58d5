// The device states a font's text drawing sets: alpha-blended, untested,
// unculled pre-transformed quads taking their colour from the vertices and
// their alpha from the texture. What they replace is saved first and put
// back afterwards, so the caller's states (and any cache of them) hold.
#pragma once

#include "platform/d3d8.h"

#include <vector>

namespace platform::d3dx {

class FontDrawStates {
public:
    FontDrawStates() = default;
    ~FontDrawStates();
    FontDrawStates(const FontDrawStates&) = delete;
    FontDrawStates& operator=(const FontDrawStates&) = delete;

    // Saves what the font will change and sets its own states.
    void Apply(IDirect3DDevice8* device);
    // Puts back what Apply saved; nothing when nothing is saved.
    void Restore();

private:
    IDirect3DDevice8* device_ = nullptr;
    std::vector<DWORD> renderStates_;
    std::vector<DWORD> stageStates_;
    IDirect3DBaseTexture8* texture_ = nullptr;
    IDirect3DVertexBuffer8* stream_ = nullptr;
    UINT stride_ = 0;
    DWORD vertexShader_ = 0;
    DWORD pixelShader_ = 0;
};

}  // namespace platform::d3dx
