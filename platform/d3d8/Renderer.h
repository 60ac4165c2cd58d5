// What a device hands its renderer: the whole fixed-function state, checked
// draw calls and clears. A renderer draws (OpenGL) or only keeps a back buffer
// in memory (null).
#pragma once

#include "platform/d3d8.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace platform::d3d8 {

class Texture;

struct LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
};

struct DeviceState {
    DWORD renderStates[D3D_RENDER_STATE_COUNT]{};
    DWORD stageStates[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT]{};
    std::array<D3DMATRIX, 256> world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DMATRIX texture[D3D_TEXTURE_STAGE_COUNT]{};
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    std::map<DWORD, LightSlot> lights;
    Texture* textures[D3D_TEXTURE_STAGE_COUNT]{};
    DWORD fvf = 0;
    // Rises with every change that vertex processing depends on, so that a
    // renderer may keep processed vertices of an unchanged buffer.
    uint64_t vertexEpoch = 1;

    DWORD RS(D3DRENDERSTATETYPE s) const { return renderStates[s]; }
    DWORD TSS(DWORD stage, D3DTEXTURESTAGESTATETYPE t) const { return stageStates[stage][t]; }
};

// A checked draw: every vertex it reads lies inside vertexData[0, vertexTotal).
struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT elementCount = 0;        // vertices (or indices) the primitives take
    const BYTE* vertexData = nullptr;
    UINT stride = 0;
    UINT vertexTotal = 0;
    UINT firstVertex = 0;         // without indices: the first vertex drawn
    UINT lowest = 0, highest = 0; // vertices read, inclusive
    const void* indices = nullptr;  // null: not indexed
    bool indices32 = false;
    int64_t baseVertex = 0;       // index i reads vertex baseVertex + i
    uint64_t sourceSerial = 0;    // vertex buffer, 0 for caller memory
    uint64_t sourceVersion = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Rectangles are already inside the viewport and the back buffer.
    virtual HRESULT Clear(const DeviceState& state, const std::vector<RECT>& rects, DWORD flags, D3DCOLOR colour,
                          float z, DWORD stencil) = 0;
    virtual HRESULT Draw(const DeviceState& state, const DrawCall& call) = 0;
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect) = 0;
    // The back buffer as ARGB, top row first.
    virtual bool ReadBack(std::vector<uint32_t>* pixels, UINT* width, UINT* height) = 0;
    // GPU copies of resources gone; false when they cannot be freed now (off
    // the drawing thread), so that the device hands them over again later.
    virtual bool ResourcesReleased(const std::vector<uint64_t>& serials) = 0;
};

}  // namespace platform::d3d8
