// The device core on the null renderer: initial states, state get/set,
// transforms, viewport, lights, bindings and their references, clears, draws.
#include "platform/d3d8.h"
#include "platform/testing.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Render states are DWORDs even where they hold a float, so the bits are carried over unchanged:
// 1.0f becomes 0x3F800000, not 1. Copying with memcpy avoids reading a float through a DWORD
// pointer, which C++ does not define.
DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

struct StateCase {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// The values a new device reports, for every state the game or its lists read.
const StateCase kInitialRenderStates[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGEND, Bits(1.0f)},
    {D3DRS_FOGDENSITY, Bits(1.0f)},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE},
    {D3DRS_POINTSIZE, Bits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, Bits(1.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHSEGMENTS, Bits(1.0f)},
    {D3DRS_POINTSIZE_MAX, Bits(64.0f)},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONORDER, D3DORDER_CUBIC},
    {D3DRS_NORMALORDER, D3DORDER_LINEAR},
};

TEST(D3D8Device, InitialRenderStates) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    for (const StateCase& c : kInitialRenderStates) {
        // A filler that no entry of the table expects, so a call that returns D3D_OK without
        // writing the value is caught.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(d.device->GetRenderState(c.state, &value), D3D_OK) << c.state;
        EXPECT_EQ(value, c.value) << "render state " << c.state;
    }
    // Undefined numbers inside the range read as 0, as a state cache expects.
    for (DWORD undefined : {0u, 1u, 11u, 61u, 127u, 138u, 144u, 169u}) {
        DWORD value = 1;
        EXPECT_EQ(d.device->GetRenderState(D3DRENDERSTATETYPE(undefined), &value), D3D_OK);
        EXPECT_EQ(value, 0u) << undefined;
    }
}

TEST(D3D8Device, DepthTestStartsOnOnlyWithAnAutomaticDepthBuffer) {
    // D16 asks for an automatic depth buffer and UNKNOWN for none. Without one, the depth test has
    // to start switched off.
    for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_UNKNOWN}) {
        HeadlessDevice::Options o;
        o.depthFormat = depth;
        HeadlessDevice d(o);
        ASSERT_TRUE(d.Ready()) << d.Error();
        DWORD z = 7;
        d.device->GetRenderState(D3DRS_ZENABLE, &z);
        EXPECT_EQ(z, depth == D3DFMT_D16 ? DWORD(D3DZB_TRUE) : DWORD(D3DZB_FALSE));
    }
}

TEST(D3D8Device, InitialTextureStageStates) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    // The stages differ in three places: only stage 0 starts with working colour and alpha
    // operations, the others are disabled, and each stage reads the texture coordinate set of its
    // own number.
    for (DWORD stage = 0; stage < 8; ++stage) {
        struct {
            D3DTEXTURESTAGESTATETYPE type;
            DWORD value;
        } expected[] = {
            {D3DTSS_COLOROP, DWORD(stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE)},
            {D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {D3DTSS_COLORARG2, D3DTA_CURRENT},
            {D3DTSS_ALPHAOP, DWORD(stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE)},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
            {D3DTSS_TEXCOORDINDEX, stage},
            {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
            {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
            {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP},
            {D3DTSS_BORDERCOLOR, 0},
            {D3DTSS_MAGFILTER, D3DTEXF_POINT},
            {D3DTSS_MINFILTER, D3DTEXF_POINT},
            {D3DTSS_MIPFILTER, D3DTEXF_NONE},
            {D3DTSS_MAXMIPLEVEL, 0},
            {D3DTSS_MAXANISOTROPY, 1},
            {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
            {D3DTSS_COLORARG0, D3DTA_CURRENT},
            {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
            {D3DTSS_RESULTARG, D3DTA_CURRENT},
        };
        for (const auto& e : expected) {
            DWORD value = 0xDEADBEEF;
            EXPECT_EQ(d.device->GetTextureStageState(stage, e.type, &value), D3D_OK);
            EXPECT_EQ(value, e.value) << "stage " << stage << " state " << e.type;
        }
    }
}

// Reading is more lenient than writing. An undefined number inside the range can be read, as 0,
// but not set; a number beyond the range is refused both ways.
TEST(D3D8Device, StatesRoundTripAndUndefinedNumbersAreRefused) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    IDirect3DDevice8* dev = d.device;
    EXPECT_EQ(dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    DWORD v = 0;
    dev->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_NONE));

    for (DWORD undefined : {0u, 11u, 139u - 1u, 169u, 174u, 0x7fffffffu}) {
        EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(undefined), 5), D3DERR_INVALIDCALL) << undefined;
    }
    // State 11 was just refused the value 5. Reading 0 shows that the refused call stored nothing.
    dev->GetRenderState(D3DRENDERSTATETYPE(11), &v);
    EXPECT_EQ(v, 0u);
    // Any non-zero value will do: the refused read must still set the result to 0, so a caller
    // that ignores the return code does not go on with an old value.
    v = 9;
    EXPECT_EQ(dev->GetRenderState(D3DRENDERSTATETYPE(174), &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(v, 0u);

    EXPECT_EQ(dev->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    dev->GetTextureStageState(3, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_ADD));
    EXPECT_EQ(dev->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(0), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(12), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(29), 1), D3DERR_INVALIDCALL);
    // Stages run from 0 to 7, so 8 is the first one refused, for setting and for reading.
    EXPECT_EQ(dev->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetTextureStageState(8, D3DTSS_COLOROP, &v), D3DERR_INVALIDCALL);

    // Software processing belongs to mixed devices only.
    EXPECT_EQ(dev->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE), D3DERR_INVALIDCALL);
}

// Direct3D multiplies row vectors from the left, so the movement sits in the fourth row, _41 to
// _43, and not in the fourth column.
D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DMATRIX Scaling(float s) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = s;
    // Stays 1 whatever the scale; with s here as well, the division by w would cancel the scaling.
    m._44 = 1.0f;
    return m;
}

TEST(D3D8Device, TransformsStartAsIdentityAndMultiplyInFront) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE7,
                                    D3DTS_WORLDMATRIX(255)}) {
        D3DMATRIX m;
        ASSERT_EQ(d.device->GetTransform(t, &m), D3D_OK);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);
    }
    // The two orders give different results, which is what makes these matrices a test. Scaling
    // times translation leaves the fourth row at (1, 2, 3); translation times scaling would double
    // it to (2, 4, 6).
    D3DMATRIX t = Translation(1, 2, 3), s = Scaling(2);
    d.device->SetTransform(D3DTS_WORLD, &t);
    d.device->MultiplyTransform(D3DTS_WORLD, &s);
    D3DMATRIX r;
    d.device->GetTransform(D3DTS_WORLD, &r);
    // s x t: scaled first, then moved, so the translation stays (1, 2, 3).
    EXPECT_EQ(r._11, 2.0f);
    EXPECT_EQ(r._41, 1.0f);
    EXPECT_EQ(r._43, 3.0f);
    // 4 lies between the defined transform numbers, and 512 is one past D3DTS_WORLDMATRIX(255),
    // which is 256 + 255 = 511.
    EXPECT_EQ(d.device->SetTransform(D3DTRANSFORMSTATETYPE(4), &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->SetTransform(D3DTRANSFORMSTATETYPE(512), &t), D3DERR_INVALIDCALL);
}

TEST(D3D8Device, ViewportStartsAsTheBackBufferAndStaysInside) {
    HeadlessDevice d(platform::testing::Renderer::Null, 80, 60);
    ASSERT_TRUE(d.Ready()) << d.Error();
    D3DVIEWPORT8 vp;
    d.device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Width, 80u);
    EXPECT_EQ(vp.Height, 60u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
    // Fits to the pixel: 10 + 70 = 80 and 10 + 50 = 60. The next one starts at 11 and would end at
    // 81, one column outside the 80-wide target.
    D3DVIEWPORT8 inside{10, 10, 70, 50, 0.0f, 1.0f};
    EXPECT_EQ(d.device->SetViewport(&inside), D3D_OK);
    D3DVIEWPORT8 outside{11, 10, 70, 50, 0.0f, 1.0f};
    EXPECT_EQ(d.device->SetViewport(&outside), D3DERR_INVALIDCALL);
    // The size is fine here; the refusal is for a MaxZ above 1.
    D3DVIEWPORT8 badDepth{0, 0, 10, 10, 0.0f, 2.0f};
    EXPECT_EQ(d.device->SetViewport(&badDepth), D3DERR_INVALIDCALL);
}

TEST(D3D8Device, LightsByAnyIndex) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    D3DLIGHT8 l{};
    BOOL on = TRUE;
    // Light 7 was neither set nor enabled, so it does not exist yet, and asking for it is an error
    // and not a default light. Index 1000 below works at once, so lights are not confined to the
    // few that can be active together.
    EXPECT_EQ(d.device->GetLight(7, &l), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->GetLightEnable(7, &on), D3DERR_INVALIDCALL);
    // A light enabled before it was set is the default white directional light.
    EXPECT_EQ(d.device->LightEnable(1000, TRUE), D3D_OK);
    ASSERT_EQ(d.device->GetLight(1000, &l), D3D_OK);
    EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(l.Diffuse.r, 1.0f);
    EXPECT_EQ(l.Direction.z, 1.0f);
    d.device->GetLightEnable(1000, &on);
    EXPECT_TRUE(on);
    // Setting keeps the enable flag; a record of an unknown type is refused.
    D3DLIGHT8 point{};
    point.Type = D3DLIGHT_POINT;
    point.Range = 10.0f;
    EXPECT_EQ(d.device->SetLight(1000, &point), D3D_OK);
    d.device->GetLightEnable(1000, &on);
    EXPECT_TRUE(on);
    D3DLIGHT8 bogus{};
    bogus.Type = D3DLIGHTTYPE(9);
    EXPECT_EQ(d.device->SetLight(0, &bogus), D3DERR_INVALIDCALL);
}

// The reference count an object reports after one more AddRef and Release.
ULONG Refs(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(D3D8Device, BindingsHoldReferencesUntilReplacedOrTheDeviceGoes) {
    // On the heap, so that the test can destroy the device while it still holds the texture and
    // the vertex buffer.
    auto* d = new HeadlessDevice();
    ASSERT_TRUE(d->Ready()) << d->Error();
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(d->device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(d->device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    EXPECT_EQ(Refs(tex), 1u);
    d->device->SetTexture(0, tex);
    d->device->SetStreamSource(0, vb, 16);
    EXPECT_EQ(Refs(tex), 2u);
    EXPECT_EQ(Refs(vb), 2u);
    IDirect3DBaseTexture8* got = nullptr;
    d->device->GetTexture(0, &got);
    EXPECT_EQ(got, tex);
    // GetTexture added a reference for the caller. Without this Release the count after unbinding
    // would be 2, not 1.
    got->Release();
    // Binding null is how a stage gives up its reference; the texture survives because the test
    // still owns one.
    d->device->SetTexture(0, nullptr);
    EXPECT_EQ(Refs(tex), 1u);

    // A surface level counts as its texture.
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(Refs(tex), 2u);
    level->Release();
    EXPECT_EQ(Refs(tex), 1u);

    delete d;  // the device lets go of the stream it held
    EXPECT_EQ(Refs(vb), 1u);
    // Starts as a non-null dummy, so the null check shows that GetDevice cleared it. A buffer may
    // outlive its device, but it must not hand out a pointer to it.
    IDirect3DDevice8* gone = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(vb->GetDevice(&gone), D3DERR_INVALIDCALL);
    EXPECT_EQ(gone, nullptr);
    // Reaching 0 shows that nobody else still holds a reference: neither the deleted device nor a
    // call above left one behind.
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(tex->Release(), 0u);
}

TEST(D3D8Device, ClearRespectsViewportRectanglesAndFlags) {
    HeadlessDevice d(platform::testing::Renderer::Null, 16, 16);
    ASSERT_TRUE(d.Ready()) << d.Error();
    IDirect3DDevice8* dev = d.device;
    // Comes before SetViewport, while the viewport still spans the whole 16x16 target, so that
    // every pixel starts out blue.
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    D3DVIEWPORT8 vp{4, 4, 8, 8, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    // The right and bottom edges are exclusive: the rectangle covers 0 to 5 and the viewport 4 to
    // 11. Only pixels 4 and 5 in each direction lie in both and turn green.
    D3DRECT r{0, 0, 6, 6};
    ASSERT_EQ(dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(d.Pixel(3, 3), 0xFF0000FFu);  // outside the viewport
    EXPECT_EQ(d.Pixel(4, 4), 0xFF00FF00u);
    EXPECT_EQ(d.Pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(d.Pixel(6, 6), 0xFF0000FFu);  // outside the rectangle
    // No stencil in D16; no rectangles given for a count.
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // The clear depth must lie between 0 and 1.
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);

    HeadlessDevice::Options noDepth;
    noDepth.depthFormat = D3DFMT_UNKNOWN;
    HeadlessDevice flat(noDepth);
    // Asking to clear a depth buffer that does not exist is an error and is not silently skipped;
    // clearing the colour alone still works.
    EXPECT_EQ(flat.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(flat.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

TEST(D3D8Device, ScenesDoNotNest) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    EXPECT_EQ(d.device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->BeginScene(), D3D_OK);
    // The refused call leaves the open scene as it was, so the single EndScene that follows still
    // closes it.
    EXPECT_EQ(d.device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->EndScene(), D3D_OK);
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Laid out as the vertex buffer stores it: four floats and a DWORD make 20 bytes, which is also
// the stride passed to SetStreamSource and the UP draws.
struct Vertex2D {
    float x, y, z, rhw;
    DWORD colour;
};

// Provides a vertex buffer for eight vertices and six 16-bit indices that form two triangles over
// vertices 0 to 3. The limits the tests probe come from these two sizes, so changing either moves
// the expected results.
class D3D8Draws : public ::testing::Test {
protected:
    void SetUp() override {
        // If an assertion here fails, googletest skips the test body but still calls TearDown,
        // which is why the pointers start as null and are checked there.
        ASSERT_TRUE(d.Ready()) << d.Error();
        ASSERT_EQ(d.device->CreateVertexBuffer(8 * sizeof(Vertex2D), D3DUSAGE_WRITEONLY, 0x44, D3DPOOL_DEFAULT, &vb),
                  D3D_OK);
        ASSERT_EQ(d.device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
        BYTE* p = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(p, indices, sizeof indices);
        ib->Unlock();
        // Format and stream are bound here, but the indices are not: each test that needs them
        // calls SetIndices with its own base vertex.
        d.device->SetVertexShader(0x44);
        d.device->SetStreamSource(0, vb, sizeof(Vertex2D));
    }
    // Runs before the members are destroyed, so the buffers are released while the device still
    // exists.
    void TearDown() override {
        if (vb) vb->Release();
        if (ib) ib->Release();
    }
    HeadlessDevice d;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
};

TEST_F(D3D8Draws, IndexedDrawsReadBaseVertexPlusIndex) {
    IDirect3DDevice8* dev = d.device;
    // Indices 0..3 after base 4 read vertices 4..7, the last ones there are.
    dev->SetIndices(ib, 4);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // Base 5 shifts the same indices to vertices 5 to 8, and 8 is one past the end of the buffer.
    dev->SetIndices(ib, 5);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // The index range itself must lie in the index buffer.
    dev->SetIndices(ib, 0);
    // Two triangles from index 3 need indices 3 to 8, but the buffer ends at 5. One triangle needs
    // just 3 to 5 and passes.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 1), D3D_OK);
    UINT base = 9;
    IDirect3DIndexBuffer8* got = nullptr;
    dev->GetIndices(&got, &base);
    EXPECT_EQ(got, ib);
    EXPECT_EQ(base, 0u);
    got->Release();
}

TEST_F(D3D8Draws, DrawsStayInsideTheirBuffers) {
    IDirect3DDevice8* dev = d.device;
    // Sets the counters to zero so that the totals at the end cover this test's draws alone.
    platform::testing::ResetDeviceCounters(dev);
    // A list triangle starting at 5 uses vertices 5, 6 and 7, the last ones; starting at 6 it
    // would need vertex 8.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 5, 1), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1), D3DERR_INVALIDCALL);
    // A strip of n triangles takes n + 2 vertices: six use all eight, seven would need nine.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 6), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 7), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitive(D3DPRIMITIVETYPE(9), 0, 1), D3DERR_INVALIDCALL);
    // A stride shorter than the vertex format would read past each record.
    dev->SetStreamSource(0, vb, 16);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    platform::testing::DeviceCounters c = platform::testing::GetDeviceCounters(dev);
    // Refused calls count as calls, so all six are included. The primitives come only from the two
    // accepted draws: 1 + 6 = 7.
    EXPECT_EQ(c.drawPrimitive, 6u);
    EXPECT_EQ(c.primitivesDrawn, 7u);
}

TEST_F(D3D8Draws, DrawingFromCallerMemoryUnsetsStreamZeroAndIndices) {
    IDirect3DDevice8* dev = d.device;
    Vertex2D v[4] = {};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    // A fan of two triangles reads four vertices, just what v holds.
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex2D)), D3D_OK);
    // Starts as the buffer bound in SetUp, so a null result has to come from GetStreamSource. The
    // index buffer check below does the same with ib.
    IDirect3DVertexBuffer8* stream = vb;
    UINT stride = 1;
    dev->GetStreamSource(0, &stream, &stride);
    EXPECT_EQ(stream, nullptr);
    dev->SetIndices(ib, 0);
    // Indices must stay inside the vertices the caller names.
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 2, idx, D3DFMT_INDEX16, v, sizeof(Vertex2D)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, v, sizeof(Vertex2D)),
              D3D_OK);
    IDirect3DIndexBuffer8* indices = ib;
    UINT base = 1;
    dev->GetIndices(&indices, &base);
    EXPECT_EQ(indices, nullptr);
}

TEST(D3D8Device, ResourcesAreMadeAndFilledOnAnotherThreadWhileTheMainThreadDraws) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    std::thread loader([&] {
        for (int i = 0; i < 50; ++i) {
            IDirect3DTexture8* t = nullptr;
            // A level count of 0 asks for the full mip chain, from 16x16 down to 1x1. The loop
            // fills level 0 only.
            ASSERT_EQ(d.device->CreateTexture(16, 16, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t), D3D_OK);
            D3DLOCKED_RECT r;
            ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
            // Uses the pitch and not the width, since a locked row may be longer than its 16
            // texels; 16 rows of that length cover the whole level.
            std::memset(r.pBits, 0x7F, size_t(r.Pitch) * 16);
            t->UnlockRect(0);
            t->Release();
        }
    });
    for (int i = 0; i < 50; ++i) {
        d.device->BeginScene();
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        d.device->EndScene();
        d.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // Must come before the end of the test: the loader works on d by reference, and destroying a
    // std::thread that is still joinable ends the program.
    loader.join();
}

}  // namespace
