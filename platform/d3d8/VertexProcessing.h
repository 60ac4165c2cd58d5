// Fixed-function vertex processing by the device's rules, for renderers whose
// own pipeline differs: lighting (directional, point and spot lights, material
// sources, specular), texture coordinates by TEXCOORDINDEX with the camera-space
// modes and the texture transforms, and pre-transformed positions.
#pragma once

#include "platform/d3d8/Renderer.h"
#include "platform/d3d8/VertexFormat.h"

#include <cstdint>
#include <vector>

namespace platform::d3d8 {

// Vertex attributes ready for a renderer, indexed by vertex number.
struct ProcessedVertices {
    // Object-space x, y, z, 1; pre-transformed vertices give clip-space
    // coordinates for a target whose row 0 is the top row.
    std::vector<float> position;
    std::vector<uint32_t> diffuse;   // bytes r, g, b, a in memory order
    std::vector<uint32_t> specular;  // the same; added after texturing when enabled
    std::vector<float> tex[D3D_TEXTURE_STAGE_COUNT];  // s, t, r, q per stage

    void Resize(UINT count, UINT stages);
};

class VertexProcessor {
public:
    // stages: how many texture stages take coordinates. targetWidth and
    // targetHeight: the back buffer, for pre-transformed vertices.
    VertexProcessor(const DeviceState& state, const VertexLayout& layout, UINT stages, UINT targetWidth,
                    UINT targetHeight);
    // Processes vertices [first, first + count) of the records at data into
    // the same numbers of out.
    void Process(const BYTE* data, UINT stride, UINT first, UINT count, ProcessedVertices* out) const;

    bool Lit() const { return lit; }

private:
    struct Vec3 {
        float x = 0, y = 0, z = 0;
    };
    struct Colour {
        float r = 0, g = 0, b = 0, a = 0;
    };
    struct Light {
        D3DLIGHTTYPE type;
        Colour diffuse, specular, ambient;
        Vec3 position, direction;  // camera space; direction normalised
        float range, falloff, att0, att1, att2, cosHalfTheta, cosHalfPhi;
    };
    struct StageCoords {
        UINT set = 0;
        DWORD mode = 0;   // D3DTSS_TCI_*
        DWORD count = 0;  // D3DTTFF_COUNT*, 0 when not transformed
        bool projected = false;
        D3DMATRIX matrix{};
    };

    void Shade(const Vec3& p, const Vec3& n, const BYTE* vertex, uint32_t* diffuse, uint32_t* specular) const;
    Colour Source(DWORD source, const Colour& material, const BYTE* vertex) const;

    const VertexLayout layout;
    UINT stages;
    float targetWidth, targetHeight;
    bool lit = false;
    bool needEye = false;       // camera-space position and normal are needed
    D3DMATRIX worldView{};
    float normalMatrix[3][3]{};
    std::vector<Light> lights;
    Colour globalAmbient;
    D3DMATERIAL8 material{};
    DWORD diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    bool specularOn = false, localViewer = true, normalize = false;
    StageCoords coords[D3D_TEXTURE_STAGE_COUNT];
};

}  // namespace platform::d3d8
