// Real frames from the OpenGL renderer under SDL's offscreen driver, read back.
#include "platform/d3d8.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using platform::testing::Renderer;

// Renders small scenes through the Direct3D 8 interface on the OpenGL backend and compares pixels
// read back with hand-computed colours. The fixture makes a fresh 64 x 64 device for each test,
// opens a scene and clears it to opaque black at depth 1.0; TearDown ends the scene and releases
// the textures made by the helper. Tests set states, draw through Quad or their own vertices and
// call Pixel between draws, so one scene can check several steps. The vertex structs must match
// their format codes field by field, as the device reads raw memory. The GLDevice tests create
// their own devices to vary depth format, multisampling and window lifetime.
struct TLVertex {  // 0x144: pre-transformed, diffuse, one texture pair
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
// The flags describe TLVertex in its memory order, and the struct's 28 bytes are the stride given
// to the draw calls. A change to one needs the same change to the other.
constexpr DWORD kTL = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Unlike TLVertex this carries no rhw, so it goes through the transforms, including the texture
// matrices.
struct TexVertex {  // 0x142: position, diffuse, one texture pair
    float x, y, z;
    DWORD colour;
    float u, v;
};
constexpr DWORD kTex = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// With no colour in the vertex, the lit result comes from the material and the lights.
struct LitVertex {  // 0x12: position and normal
    float x, y, z, nx, ny, nz;
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Compares the four 8-bit channels one by one, so 0xFF7F0000 is near 0xFF800000 with a red
    // difference of 1. Comparing whole values would weigh the channels unequally.
    for (int shift = 0; shift < 32; shift += 8) {
        // The signed casts keep a - e from wrapping when the actual channel is the smaller one.
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel 0x%08X is not near 0x%08X", unsigned(actual), unsigned(expected));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class GLRender : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which is why dev starts out
        // null and is tested there.
        ASSERT_TRUE(d.Ready()) << d.Error();
        dev = d.device;
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        if (dev) dev->EndScene();
        // The fixture's device member is destroyed after TearDown, so the textures go before the
        // device does.
        for (IDirect3DTexture8* t : made) t->Release();
    }
    // A texture whose level 0 holds the given ARGB texels, row by row.
    IDirect3DTexture8* Texture(UINT w, UINT h, const std::vector<uint32_t>& texels,
                               D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT r;
        EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        // Copies row by row because Pitch may be larger than w * 4. The four bytes per texel limit
        // this helper to 32-bit formats, and texels must hold at least w * h values.
        for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<BYTE*>(r.pBits) + y * r.Pitch, &texels[y * w], w * 4);
        t->UnlockRect(0);
        // The fixture keeps the reference and releases it, so tests must not release what they get
        // from here.
        made.push_back(t);
        return t;
    }
    // A pre-transformed quad over pixels (x0, y0)-(x1, y1), corners given
    // top-left, top-right, bottom-right, bottom-left.
    void Quad(float x0, float y0, float x1, float y1, DWORD colour, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        // Depth 0 is the nearest value. A later quad at the same depth still covers an earlier
        // one, because the default depth comparison is less-or-equal.
        const TLVertex v[4] = {{x0, y0, 0, 1, colour, u0, v0},
                               {x1, y0, 0, 1, colour, u1, v0},
                               {x1, y1, 0, 1, colour, u1, v1},
                               {x0, y1, 0, 1, colour, u0, v1}};
        dev->SetVertexShader(kTL);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex)), D3D_OK);
    }
    // Constructed anew for each test, so render states, lights and bound textures do not carry
    // over.
    HeadlessDevice d{Renderer::OpenGL, 64, 64};
    // Borrowed from d and not released here.
    IDirect3DDevice8* dev = nullptr;
    std::vector<IDirect3DTexture8*> made;
};

TEST_F(GLRender, ClearAndReadBackTopRowFirst) {
    D3DRECT top{0, 0, 64, 8};
    dev->Clear(1, &top, D3DCLEAR_TARGET, 0xFF2040C0, 1.0f, 0);
    // The rectangle's bottom is exclusive: row 7 is coloured, row 8 keeps the black of SetUp.
    // OpenGL counts rows from the bottom, so a readback that was not flipped would show the band
    // at the other end.
    EXPECT_EQ(d.Pixel(10, 0), 0xFF2040C0u);
    EXPECT_EQ(d.Pixel(10, 7), 0xFF2040C0u);
    EXPECT_EQ(d.Pixel(10, 8), 0xFF000000u);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GLRender, TexturedQuadModulatesTheVertexColour) {
    // 2 x 2 texels: red, green / blue, white.
    IDirect3DTexture8* t = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    dev->SetTexture(0, t);
    // The probes at 16 and 48 fall on about 0.25 and 0.75 in texture space, the texel centres. A
    // full channel times 0x80 stays 0x80 and an empty one stays 0.
    Quad(0, 0, 64, 64, 0xFF808080);
    EXPECT_TRUE(Near(d.Pixel(16, 16), 0xFF800000));
    EXPECT_TRUE(Near(d.Pixel(48, 16), 0xFF008000));
    EXPECT_TRUE(Near(d.Pixel(16, 48), 0xFF000080));
    EXPECT_TRUE(Near(d.Pixel(48, 48), 0xFF808080));
}

TEST_F(GLRender, AnUnboundStageReadsOpaqueWhite) {
    dev->SetTexture(0, nullptr);
    // White times the vertex colour is the vertex colour, so a stage that read black would blank
    // the quad.
    Quad(0, 0, 64, 64, 0xFF336699);
    EXPECT_TRUE(Near(d.Pixel(32, 32), 0xFF336699, 1));
}

TEST_F(GLRender, MirroredScreenTrianglesAreCulledCounterClockwise) {
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetVertexShader(kTL);
    // On the image: top-left, top-right, bottom-right is clockwise and drawn.
    const TLVertex cw[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {32, 0, 0, 1, 0xFFFF0000, 0, 0},
                            {32, 32, 0, 1, 0xFFFF0000, 0, 0}};
    // Its mirror (top-left, bottom-left, bottom-right, on the other side) is not.
    const TLVertex ccw[3] = {{32, 32, 0, 1, 0xFF00FF00, 0, 0}, {32, 64, 0, 1, 0xFF00FF00, 0, 0},
                             {64, 64, 0, 1, 0xFF00FF00, 0, 0}};
    dev->SetTexture(0, nullptr);
    // Culling is still at its default here, which removes counter-clockwise triangles.
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(TLVertex));
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(TLVertex));
    EXPECT_EQ(d.Pixel(28, 4), 0xFFFF0000u);
    EXPECT_EQ(d.Pixel(36, 60), 0xFF000000u);
    // Reversing the mode and drawing the same vertices again shows that winding, not position,
    // kept the green triangle away.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(TLVertex));
    EXPECT_EQ(d.Pixel(36, 60), 0xFF00FF00u);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Blue runs clockwise, the order that D3DCULL_CW removes, so seeing it shows that D3DCULL_NONE
    // took effect.
    const TLVertex blue[3] = {{0, 64, 0, 1, 0xFF0000FF, 0, 0}, {0, 32, 0, 1, 0xFF0000FF, 0, 0},
                              {32, 64, 0, 1, 0xFF0000FF, 0, 0}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, blue, sizeof(TLVertex));
    EXPECT_EQ(d.Pixel(4, 60), 0xFF0000FFu);
}

TEST_F(GLRender, FlatShadingTakesTheFirstVertexColour) {
    // OpenGL by default takes a flat colour from the last vertex, Direct3D from the first, so the
    // renderer has to bridge the difference.
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(kTL);
    const TLVertex v[3] = {{0, 0, 0, 1, 0xFF0000FF, 0, 0}, {64, 0, 0, 1, 0xFFFF0000, 0, 0},
                           {64, 64, 0, 1, 0xFF00FF00, 0, 0}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TLVertex));
    // The two probes lie near the red and the green vertex, where smooth shading or another choice
    // of vertex would show up most clearly.
    EXPECT_EQ(d.Pixel(60, 4), 0xFF0000FFu);
    EXPECT_EQ(d.Pixel(60, 56), 0xFF0000FFu);
}

TEST_F(GLRender, LitTriangleWithADirectionalLightAndMaterial) {
    D3DMATERIAL8 m{};
    m.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    m.Ambient = {0.0f, 0.0f, 1.0f, 1.0f};
    dev->SetMaterial(&m);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // The light travels along +z and the normals point along -z, so the cosine is 1 and the
    // diffuse term arrives in full.
    light.Direction = {0.0f, 0.0f, 1.0f};  // into the screen, onto a face that looks back
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    // 0x40 is 64 / 255, about 0.251. The material's ambient is blue only, so blue becomes 0.25 +
    // 0.251, about 0.5 or 0x80, while red and green come from the diffuse term alone.
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The format has no diffuse colour, which leaves the material as the source.
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Identity transforms: positions are clip space, y up.
    const LitVertex v[3] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, 0, 0.5f, 0, 0, -1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(LitVertex)), D3D_OK);
    // diffuse (1, .5, .25) plus ambient material (0, 0, 1) x global ambient 0x40.
    EXPECT_TRUE(Near(d.Pixel(60, 2), 0xFFFF8080));
    // The triangle spans clip y from 1 down to 0, which is rows 0 to 31, so row 40 keeps the clear
    // colour.
    EXPECT_EQ(d.Pixel(60, 40), 0xFF000000u) << "y up in clip space is the top of the image";

    // Half transparent white blended over it (alpha from the vertex: an
    // unbound texture would make it opaque).
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTexture(0, nullptr);
    // The quad's depth of 0 puts it in front of the triangle at 0.5. White at 0x80 / 0xFF, about
    // one half, over a channel of 0x80 gives about 0xBF; red is full in both and stays full.
    Quad(32, 0, 64, 16, 0x80FFFFFF);
    EXPECT_TRUE(Near(d.Pixel(60, 2), 0xFFFFBFBF));
}

TEST_F(GLRender, PointLightFallsOffWithDistanceAndStopsAtItsRange) {
    D3DMATERIAL8 m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    dev->SetMaterial(&m);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Position = {-1.0f, 0.0f, -1.0f};
    // The range lies between the two cases: the near vertex is sqrt(2) = 1.41 away, the far one
    // sqrt(6) = 2.45.
    light.Range = 1.5f;
    // With just the constant term the divisor is 1, so inside the range the angle alone sets the
    // brightness.
    light.Attenuation0 = 1.0f;
    // Index 3 with 0 to 2 unused shows that lights need not be numbered from zero without gaps.
    dev->SetLight(3, &light);
    dev->LightEnable(3, TRUE);
    // Flat shading spreads the first vertex's lighting over the triangle, so one vertex's distance
    // and angle decide the probed colour.
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    // The first vertex (-1, 1, 0) is 1.41 from the light: lit at cos 45 degrees.
    const LitVertex nearTri[3] = {{-1, 1, 0, 0, 0, -1}, {-1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}};
    // The cosine is 0.707, and 0.707 x 255 is about 180, close to the expected 0xB5 = 181.
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nearTri, sizeof(LitVertex));
    EXPECT_TRUE(Near(d.Pixel(4, 20), 0xFFB5B5B5, 4));
    // The first vertex (1, -1, 0) is beyond the range.
    const LitVertex farTri[3] = {{1, -1, 0, 0, 0, -1}, {0, -1, 0, 0, 0, -1}, {1, 0, 0, 0, 0, -1}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, farTri, sizeof(LitVertex));
    EXPECT_EQ(d.Pixel(60, 60), 0xFF000000u);
}

D3DMATRIX Identity() {
    // The braces zero the matrix, so only the diagonal has to be set.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

TEST_F(GLRender, TextureTranslationOfTwoComponentCoordinatesIsTheThirdRow) {
    IDirect3DTexture8* t = Texture(2, 1, {0xFFFF0000, 0xFF0000FF});  // red | blue
    dev->SetTexture(0, t);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // COUNT2 switches the stage's matrix on and takes two components from the result.
    dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DMATRIX shift = Identity();
    // A 2D coordinate enters the matrix as a row (u, v, 1), so row 3 is what gets added.
    shift._31 = 0.5f;  // u + 0.5
    shift._41 = 0.25f; // no part in a 2-component transform
    dev->SetTransform(D3DTS_TEXTURE0, &shift);
    // Pre-transformed vertices would skip the matrices, hence the kTex format here.
    dev->SetVertexShader(kTex);
    const TexVertex v[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                            {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                            {1, -1, 0.5f, 0xFFFFFFFF, 1, 1},
                            {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexVertex));
    // At column 8 u is about 0.125 and becomes 0.625, the blue half. At column 56 it goes from
    // 0.875 to 1.375 and wraps to 0.375, red. Had _41 been added too, 1.625 would wrap to 0.625
    // and read blue.
    EXPECT_EQ(d.Pixel(8, 32), 0xFF0000FFu);
    EXPECT_EQ(d.Pixel(56, 32), 0xFFFF0000u);

    // The terrain's colour-map matrix: v' = -v / N with a 1 in row 4 that 2D input never meets.
    IDirect3DTexture8* rows = Texture(1, 2, {0xFF00FF00, 0xFFFF00FF});  // green over magenta
    dev->SetTexture(0, rows);
    D3DMATRIX flip = Identity();
    flip._22 = -1.0f;
    flip._42 = 1.0f;
    dev->SetTransform(D3DTS_TEXTURE0, &flip);
    // The same vertices at the same depth draw over the first result thanks to the less-or-equal
    // depth comparison.
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexVertex));
    // v 0.25 becomes -0.25, which wraps to 0.75: the bottom texel.
    EXPECT_EQ(d.Pixel(32, 16), 0xFFFF00FFu);
    // v 0.75 becomes -0.75 and wraps to 0.25, the top texel.
    EXPECT_EQ(d.Pixel(32, 48), 0xFF00FF00u);
}

TEST_F(GLRender, TheSecondStageModulatesTheFirst) {
    IDirect3DTexture8* a = Texture(1, 1, {0xFFFF8040});
    IDirect3DTexture8* b = Texture(1, 1, {0xFF80FF80});
    dev->SetTexture(0, a);
    dev->SetTexture(1, b);
    // Stage 0 passes its texture on unmodulated, so the black vertex colour used below must not
    // reach the result.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    // TLVertex has just one coordinate pair, so stage 1 is pointed at set 0 instead of a set of
    // its own.
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    Quad(0, 0, 64, 64, 0xFF000000);
    // Channel by channel: FF x 80 and 80 x FF both give 80, and 40 x 80 gives 64 x 128 / 255 = 32,
    // or 0x20.
    EXPECT_TRUE(Near(d.Pixel(32, 32), 0xFF808020));
    // Doubled, as the water stage does, and held at full scale.
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    Quad(0, 0, 64, 64, 0xFF000000);
    // Twice 0x80 reaches the top and is clamped to 0xFF, while blue doubles from 0x20 to 0x40.
    EXPECT_TRUE(Near(d.Pixel(32, 32), 0xFFFFFF40));
}

TEST_F(GLRender, IndexedDrawsReadBaseVertexPlusIndex) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(8 * sizeof(TLVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kTL,
                                      D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    // Twelve bytes hold the six 16-bit indices of two triangles.
    ASSERT_EQ(dev->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    TLVertex* v = nullptr;
    vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), D3DLOCK_DISCARD);
    // Both quads cover the whole target at the same depth, so the colour alone tells which four
    // vertices a draw has read.
    for (int q = 0; q < 2; ++q) {
        const DWORD c = q == 0 ? 0xFFFF0000 : 0xFF00FF00;
        v[q * 4 + 0] = {0, 0, 0, 1, c, 0, 0};
        v[q * 4 + 1] = {64, 0, 0, 1, c, 0, 0};
        v[q * 4 + 2] = {64, 64, 0, 1, c, 0, 0};
        v[q * 4 + 3] = {0, 64, 0, 1, c, 0, 0};
    }
    vb->Unlock();
    uint16_t* i = nullptr;
    ib->Lock(0, 0, reinterpret_cast<BYTE**>(&i), 0);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(i, quad, sizeof quad);
    ib->Unlock();
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(kTL);
    dev->SetStreamSource(0, vb, sizeof(TLVertex));
    // In Direct3D 8 the base vertex is given here and not in the draw call.
    dev->SetIndices(ib, 0);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(d.Pixel(32, 32), 0xFFFF0000u);
    // With a base of 4, index 0 reads vertex 4, so unchanged indices now fetch the green quad.
    dev->SetIndices(ib, 4);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(d.Pixel(32, 32), 0xFF00FF00u);
    // A relock between draws is seen by the next draw.
    vb->Lock(4 * sizeof(TLVertex), 4 * sizeof(TLVertex), reinterpret_cast<BYTE**>(&v), D3DLOCK_NOOVERWRITE);
    // The lock began at byte 4 * 28 = 112, so v[0] is the buffer's vertex 4. The green quad turns
    // blue and the red one is not touched.
    for (int k = 0; k < 4; ++k) v[k].colour = 0xFF0000FF;
    vb->Unlock();
    dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    EXPECT_EQ(d.Pixel(32, 32), 0xFF0000FFu);
    // Unbinding first means the device no longer refers to the buffers when they are released.
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST_F(GLRender, AnUnchangedBufferIsLitAgainAfterTheLightChanges) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(3 * sizeof(LitVertex), 0, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED, &vb),
              D3D_OK);
    LitVertex* v = nullptr;
    vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0);
    v[0] = {-1, 1, 0.5f, 0, 0, -1};
    v[1] = {1, 1, 0.5f, 0, 0, -1};
    v[2] = {1, -1, 0.5f, 0, 0, -1};
    vb->Unlock();
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    light.Diffuse = {1, 0, 0, 1};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    dev->SetStreamSource(0, vb, sizeof(LitVertex));
    // The vertices run clockwise, so the default culling leaves them in place.
    dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    EXPECT_EQ(d.Pixel(56, 8), 0xFFFF0000u);
    // Only the light changes between the draws. Lit colours cached by buffer contents alone would
    // still come out red.
    light.Diffuse = {0, 1, 0, 1};
    // Setting a light again replaces its values; it stays enabled from the earlier call.
    dev->SetLight(0, &light);
    dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    EXPECT_EQ(d.Pixel(56, 8), 0xFF00FF00u);
    dev->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

TEST_F(GLRender, DepthTestKeepsTheNearerSurface) {
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(kTL);
    // Draws a quad over the whole target at the given depth, so a probe at the centre sees
    // whichever quad won.
    auto quad = [&](float z, DWORD c) {
        const TLVertex v[4] = {{0, 0, z, 1, c, 0, 0}, {64, 0, z, 1, c, 0, 0}, {64, 64, z, 1, c, 0, 0},
                               {0, 64, z, 1, c, 0, 0}};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
    };
    quad(0.3f, 0xFFFF0000);
    // The nearer quad was drawn first on purpose: if depth were ignored, this later one would
    // cover it.
    quad(0.6f, 0xFF00FF00);
    EXPECT_EQ(d.Pixel(32, 32), 0xFFFF0000u);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // 0.9 is farther than the stored 0.3, so it can appear only with the depth test off.
    quad(0.9f, 0xFF0000FF);
    EXPECT_EQ(d.Pixel(32, 32), 0xFF0000FFu);
}

// Bytes are listed in memory order, low byte first: {0x1F, 0xF8} is the 16-bit value 0xF81F.
// Formats without alpha are expected to read as opaque, even where the spare byte is 0.
struct FormatCase {
    D3DFORMAT format;
    std::vector<uint8_t> texel;  // the bytes of one texel (or one 4 x 4 block)
    uint32_t expected;
};

TEST_F(GLRender, TextureFormatsUploadAsTheyRead) {
    const FormatCase cases[] = {
        {D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 0xFF302010},
        {D3DFMT_R8G8B8, {0x10, 0x20, 0x30}, 0xFF302010},
        {D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFFFF00FF},           // red and blue full, green 0
        {D3DFMT_X1R5G5B5, {0xE0, 0x03}, 0xFF00FF00},         // green full
        {D3DFMT_A4R4G4B4, {0x0F, 0xF0}, 0xFF0000FF},         // alpha and blue full
        {D3DFMT_L8, {0x80}, 0xFF808080},
        // DXT1: colour 0 white, colour 1 black, every texel index 0.
        {D3DFMT_DXT1, {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0}, 0xFFFFFFFF},
    };
    // Takes the texture alone, so the pixel shows the decoded texel without the vertex colour.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const FormatCase& c : cases) {
        const bool block = c.format == D3DFMT_DXT1;
        IDirect3DTexture8* t = nullptr;
        // DXT1 stores whole 4 x 4 blocks of 8 bytes, so its texture is one block in size, while
        // the others need just one texel.
        ASSERT_EQ(dev->CreateTexture(block ? 4 : 1, block ? 4 : 1, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT r;
        t->LockRect(0, &r, nullptr, 0);
        // With a single row of data the pitch plays no part, so one copy is enough.
        std::memcpy(r.pBits, c.texel.data(), c.texel.size());
        t->UnlockRect(0);
        dev->SetTexture(0, t);
        Quad(0, 0, 64, 64, 0xFFFFFFFF);
        EXPECT_TRUE(Near(d.Pixel(32, 32), c.expected, 4)) << "format " << c.format;
        // The texture is unbound before this loop drops its reference, since these textures are
        // not in the fixture's list.
        dev->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST(GLDevice, EveryOfferedDepthFormatTestsDepth) {
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8}) {
        HeadlessDevice::Options o;
        o.renderer = Renderer::OpenGL;
        o.width = o.height = 8;
        // The depth format is fixed when the device is created, so each pass needs a new one.
        o.depthFormat = format;
        HeadlessDevice d(o);
        ASSERT_TRUE(d.Ready()) << d.Error() << " with depth format " << format;
        IDirect3DDevice8* dev = d.device;
        // D24S8 is the one format here with a stencil part; asking to clear a stencil that does
        // not exist is an error in Direct3D 8.
        const DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (format == D3DFMT_D24S8 ? D3DCLEAR_STENCIL : 0);
        ASSERT_EQ(dev->Clear(0, nullptr, clearFlags, 0, 1.0f, 0), D3D_OK);
        dev->SetVertexShader(kTL);
        // Near red first, then farther green: the centre stays red only if the format really
        // stores and compares depth.
        for (auto [z, colour] : {std::pair{0.25f, 0xFFFF0000u}, std::pair{0.5f, 0xFF00FF00u}}) {
            const TLVertex v[4] = {{0, 0, z, 1, colour, 0, 0}, {8, 0, z, 1, colour, 0, 0}, {8, 8, z, 1, colour, 0, 0},
                                   {0, 8, z, 1, colour, 0, 0}};
            dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
        }
        EXPECT_EQ(d.Pixel(4, 4), 0xFFFF0000u) << "depth format " << format;
    }
}

TEST(GLDevice, MultisampledBackBufferReadsBack) {
    HeadlessDevice::Options o;
    o.renderer = Renderer::OpenGL;
    o.multiSample = D3DMULTISAMPLE_4_SAMPLES;
    HeadlessDevice d(o);
    ASSERT_TRUE(d.Ready()) << d.Error();
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    // A multisampled buffer has to be resolved to single samples before it can be read. The clear
    // colour is uniform, so averaging leaves it exact.
    EXPECT_EQ(d.Pixel(1, 1), 0xFF405060u);
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(GLDevice, OutlivesItsWindow) {
    HeadlessDevice d(Renderer::OpenGL, 8, 8);
    ASSERT_TRUE(d.Ready()) << d.Error();
    DestroyWindow(d.window);
    // Cleared so that the helper does not go on holding the destroyed window.
    d.window = nullptr;
    EXPECT_EQ(d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(d.Pixel(3, 3), 0xFF0000FFu);
}

TEST(GLDevice, BackBufferIsSavedAsABitmap) {
    HeadlessDevice d(Renderer::OpenGL, 8, 4);
    ASSERT_TRUE(d.Ready()) << d.Error();
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    ASSERT_TRUE(platform::testing::SaveBackBufferBMP(d.device, "backbuffer.bmp"));
    FILE* f = std::fopen("backbuffer.bmp", "rb");
    ASSERT_NE(f, nullptr);
    // 58 bytes are the 14-byte file header, the 40-byte info header and the first 4 bytes of pixel
    // data, which starts at offset 54.
    unsigned char header[58] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fclose(f);
    // Removed before the expectations, so a mismatch in the header does not leave the file behind.
    std::remove("backbuffer.bmp");
    EXPECT_EQ(header[0], 'B');
    // Width and height are little-endian 32-bit fields; checking the low byte is enough for such
    // small values.
    EXPECT_EQ(header[18], 8);  // width
    EXPECT_EQ(header[22], 4);  // height
    // The whole image has one colour, so the row order of the file does not affect this check.
    EXPECT_EQ(header[54], 0x33);  // first pixel, blue first
    EXPECT_EQ(header[56], 0x11);
}

}  // namespace
