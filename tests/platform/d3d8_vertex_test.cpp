// Fixed-function vertex processing by the device's rules, without a renderer:
// light types, material sources, specular, generated texture coordinates and
// pre-transformed positions.
#include "platform/d3d8/States.h"
#include "platform/d3d8/VertexProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace platform::d3d8;

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

DeviceState FreshState() {
    DeviceState s;
    InitialRenderStates(s.renderStates, true, false);
    InitialTextureStageStates(s.stageStates);
    s.world.fill(Identity());
    s.view = s.projection = Identity();
    for (D3DMATRIX& m : s.texture) m = Identity();
    return s;
}

// One vertex at the origin facing -z (towards the viewer), optionally with a colour.
struct Vertex {
    float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = -1;
    DWORD diffuse = 0xFF00FF00;
};

uint32_t Lit(const DeviceState& s, DWORD fvf, uint32_t* specular = nullptr) {
    Vertex v;
    VertexLayout layout = DecodeVertexFormat(fvf);
    VertexProcessor p(s, layout, 0, 64, 64);
    ProcessedVertices out;
    out.Resize(1, 0);
    p.Process(reinterpret_cast<const BYTE*>(&v), sizeof v, 0, 1, &out);
    if (specular) *specular = out.specular[0];
    return out.diffuse[0];  // bytes r, g, b, a
}

uint32_t Red(uint32_t rgba) { return rgba & 0xFF; }

struct SpotCase {
    float angleDegrees;  // between the spot's axis and the vertex
    uint32_t red;
};

TEST(D3D8VertexProcessing, SpotLightConeAndFalloff) {
    // A spot 1 unit from the vertex; theta 40, phi 80 degrees, falloff 1.
    const SpotCase cases[] = {{0, 255}, {15, 255}, {30, 147}, {39.9f, 2}, {60, 0}};
    for (const SpotCase& c : cases) {
        DeviceState s = FreshState();
        s.material.Diffuse = {1, 1, 1, 1};
        const float a = c.angleDegrees * 3.14159265f / 180.0f;
        D3DLIGHT8 l{};
        l.Type = D3DLIGHT_SPOT;
        l.Diffuse = {1, 1, 1, 1};
        l.Position = {0, 0, -1};
        l.Direction = {std::sin(a), 0, std::cos(a)};  // tilted away from the vertex by the angle
        l.Range = 10;
        l.Attenuation0 = 1;
        l.Falloff = 1;
        l.Theta = 40 * 3.14159265f / 180.0f;
        l.Phi = 80 * 3.14159265f / 180.0f;
        s.lights[0] = {l, true};
        EXPECT_NEAR(double(Red(Lit(s, D3DFVF_XYZ | D3DFVF_NORMAL))), double(c.red), 2.0) << c.angleDegrees;
    }
}

TEST(D3D8VertexProcessing, MaterialSourcesAndVertexColours) {
    DeviceState s = FreshState();
    s.material.Diffuse = {1, 0, 0, 1};
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {0, 0, 1};
    s.lights[2] = {l, true};
    const DWORD withColour = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
    // COLOR1 from the vertex: green.
    EXPECT_EQ(Lit(s, withColour), 0xFF00FF00u);
    // Without vertex colours the material's red.
    s.renderStates[D3DRS_COLORVERTEX] = FALSE;
    EXPECT_EQ(Lit(s, withColour), 0xFF0000FFu);
    // A vertex without a colour falls back to the material too.
    s.renderStates[D3DRS_COLORVERTEX] = TRUE;
    EXPECT_EQ(Lit(s, D3DFVF_XYZ | D3DFVF_NORMAL), 0xFF0000FFu);
    // Lighting off: the vertex colour as it is, or opaque white without one.
    s.renderStates[D3DRS_LIGHTING] = FALSE;
    EXPECT_EQ(Lit(s, withColour), 0xFF00FF00u);
    EXPECT_EQ(Lit(s, D3DFVF_XYZ | D3DFVF_NORMAL), 0xFFFFFFFFu);
}

TEST(D3D8VertexProcessing, SpecularOnlyWhenEnabled) {
    DeviceState s = FreshState();
    s.material.Specular = {1, 1, 1, 1};
    s.material.Power = 8;
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Specular = {0.5f, 0.5f, 0.5f, 1};
    l.Direction = {0, 0, 1};  // the light and the viewer both face the normal: N.H = 1
    s.lights[0] = {l, true};
    uint32_t spec = 0;
    Lit(s, D3DFVF_XYZ | D3DFVF_NORMAL, &spec);
    EXPECT_EQ(spec, 0u);
    s.renderStates[D3DRS_SPECULARENABLE] = TRUE;
    Lit(s, D3DFVF_XYZ | D3DFVF_NORMAL, &spec);
    EXPECT_EQ(spec & 0xFFFFFF, 0x808080u);
}

TEST(D3D8VertexProcessing, CameraSpacePositionThroughATextureTransform) {
    DeviceState s = FreshState();
    s.view._41 = 2;  // the camera sees everything 2 units further along x
    s.stageStates[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEPOSITION;
    s.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT3 | D3DTTFF_PROJECTED;
    s.texture[0]._33 = 2;  // w = 2z, so u = x / 2z
    const float v[3] = {1, 3, 2};
    VertexProcessor p(s, DecodeVertexFormat(D3DFVF_XYZ), 1, 64, 64);
    ProcessedVertices out;
    out.Resize(1, 1);
    p.Process(reinterpret_cast<const BYTE*>(v), sizeof v, 0, 1, &out);
    EXPECT_FLOAT_EQ(out.tex[0][0] / out.tex[0][3], 3.0f / 4.0f);
    EXPECT_FLOAT_EQ(out.tex[0][1] / out.tex[0][3], 3.0f / 4.0f);
}

TEST(D3D8VertexProcessing, PreTransformedPixelsBecomeClipSpace) {
    DeviceState s = FreshState();
    const float v[4] = {16, 48, 0.5f, 0.5f};  // rhw 0.5: w = 2
    VertexProcessor p(s, DecodeVertexFormat(D3DFVF_XYZRHW), 0, 64, 64);
    ProcessedVertices out;
    out.Resize(1, 0);
    p.Process(reinterpret_cast<const BYTE*>(v), sizeof v, 0, 1, &out);
    EXPECT_FLOAT_EQ(out.position[0] / out.position[3], -0.5f);
    EXPECT_FLOAT_EQ(out.position[1] / out.position[3], 0.5f);  // row 48 of 64, counted from the top
    EXPECT_FLOAT_EQ(out.position[2] / out.position[3], 0.0f);
    EXPECT_FLOAT_EQ(out.position[3], 2.0f);
    EXPECT_EQ(out.diffuse[0], 0xFFFFFFFFu) << "no diffuse element: opaque white";
}

}  // namespace
