// The texture readers' fuzz step, shared by the DDS and BMP targets: the input
// loaded in every way the game asks for a texture, then each texture's levels
// described and locked, and a quad drawn with it on the null renderer.
#pragma once

#include "platform/d3dx8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TextureLoads.h"

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

inline void UseTexture(IDirect3DDevice8* device, IDirect3DTexture8* texture) {
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->GetLevelDesc(level, &desc))) continue;
        if (SUCCEEDED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) texture->UnlockRect(level);
    }
    struct Vertex {
        float x, y, z, rhw;
        DWORD colour;
        float u, v;
    };
    const Vertex quad[] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                           {32, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                           {0, 32, 0, 1, 0xFFFFFFFF, 0, 1},
                           {32, 32, 0, 1, 0xFFFFFFFF, 1, 1}};
    device->SetTexture(0, texture);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    if (SUCCEEDED(device->BeginScene())) {
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device->EndScene();
    }
    device->SetTexture(0, nullptr);
}

inline int FuzzTexture(const char* gamePath, const uint8_t* data, size_t size) {
    Setup();
    IDirect3DDevice8* device = Device();
    if (!device) return 0;
    WriteInput(gamePath, data, size);
    for (int way = 0; way < testsupport::kLoadWays; ++way) {
        IDirect3DTexture8* texture = nullptr;
        if (SUCCEEDED(testsupport::LoadAnyWay(device, gamePath, way, &texture)) && texture) {
            UseTexture(device, texture);
            texture->Release();
        }
    }
    return 0;
}

}  // namespace fuzzsupport
