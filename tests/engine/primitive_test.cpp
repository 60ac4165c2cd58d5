// The batcher's frames and passes on a null-renderer device: draw calls and
// primitive counts, the buffer-full rule, redrawing without reset, textures
// and the mended faults.
#include "engine/D3DClass.h"
#include "engine/PrimitiveRenderStack.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using enginetest::DeviceTest;
using platform::testing::GetDeviceCounters;
using platform::testing::ResetDeviceCounters;
using B = PrimitiveRenderStack;

namespace {

// A 2 x 2 24-bit BMP, enough for the texture loader.
void WriteTinyBmp(const std::string& path) {
    unsigned char file[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
                              1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    // A row of two 3-byte pixels takes 6 bytes and is padded to 8, so two rows fill the 16 bytes
    // from 54 to 69.
    for (int i = 54; i < 70; ++i) file[i] = 0x80;
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper. The calling test goes on and then fails where it
    // expects the texture to be loaded.
    ASSERT_NE(f, nullptr);
    std::fwrite(file, 1, sizeof(file), f);
    std::fclose(f);
}

// SetUp opens only the device. Each test calls Make itself, because the buffer capacities are
// often what it is about, and then checks the batcher through its counters, its buffers, the
// device counters or the log.
class PrimitiveTest : public DeviceTest {
protected:
    void SetUp() override { device = OpenWithDevice(); }
    void TearDown() override {
        // The batcher has to go while the device is still open. Left to the destructor of the
        // fixture, it would outlive DeviceTest::TearDown.
        prs.reset();
        DeviceTest::TearDown();
    }

    // A batcher with the game's state lists, initialised and with buffers.
    void Make(WORD capacity2D, WORD capacity3D, const std::vector<std::string>& textureNames = {}) {
        // Replaces any earlier batcher. The capacities count vertices, not primitives, and the 2D
        // capacity holds for the plain and the textured batch alike.
        prs = std::make_unique<PrimitiveRenderStack>();
        const std::vector<RenderState> states2D = {{D3DRS_ZENABLE, FALSE},
                                                   {D3DRS_ALPHABLENDENABLE, TRUE},
                                                   {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                   {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
        const std::vector<TextureStageState> stages2D = {{0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                                         {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
                                                         {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                                         {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE}};
        const std::vector<TextureStageState> stagesTextured = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                                               {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                                               {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}};
        prs->SetStateLists(B::BATCH_2D, states2D, stages2D);
        prs->SetStateLists(B::BATCH_2D_TEXTURED, states2D, stagesTextured);
        prs->SetStateLists(B::BATCH_3D, {{D3DRS_ALPHABLENDENABLE, TRUE}}, stages2D);
        // The order matters: the texture names are added after Initialise and before OnLostDevice,
        // which creates the buffers and loads the named files. A name that can't be loaded does
        // not make OnLostDevice fail.
        ASSERT_TRUE(prs->Initialise(d3d.get(), 1, capacity2D, capacity3D));
        for (const std::string& name : textureNames) prs->AddTexture(name.c_str());
        ASSERT_TRUE(prs->OnLostDevice(0));
    }

    // An 8 x 8 textured quad at (x, y), the whole texture on it.
    void Quad(float x, float y = 0) {
        prs->TexturedQuad(0, D3DXVECTOR2(x, y), D3DXVECTOR2(x + 8, y + 8), 0xFFFFFFFF, 0, 0, 1, 1);
    }
    // Primitives that the two 2D passes draw, textured first as the game does.
    uint64_t DrawnBy2DPasses() {
        // Resetting first makes the result cover these two passes alone. Lines and triangles both
        // count, so a quad adds 2 and a line adds 1.
        ResetDeviceCounters(device);
        prs->Render2DTextured(0);
        prs->Render2D(0);
        return GetDeviceCounters(device).primitivesDrawn;
    }

    // This is a reference to the live counters of adapter 0, so a test can read them between two
    // shapes while the frame is open.
    const B::DataPerVertexType::PerAdapter& Entry(B::Batch batch) const { return prs->GetBatch(batch).perAdapter[0]; }

    template <typename Vertex>
    std::vector<Vertex> ReadVertices(B::Batch batch) {
        // Vertex must be the type that the batch stores, or the bytes are read at the wrong
        // stride. Call it after EndFrame, when the batcher no longer holds its lock. The result
        // spans the whole capacity, including vertices that no shape has written.
        IDirect3DVertexBuffer8* buffer = prs->GetBatch(batch).VB->Get(0);
        BYTE* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        std::vector<Vertex> vertices(reinterpret_cast<Vertex*>(data),
                                     reinterpret_cast<Vertex*>(data) + prs->GetBatch(batch).capacity);
        buffer->Unlock();
        return vertices;
    }

    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<PrimitiveRenderStack> prs;
};

TEST_F(PrimitiveTest, EachPassDrawsLinesAndTrianglesInOneCallEach) {
    Make(64, 64, {"first.dds", "second.dds"});
    ASSERT_TRUE(prs->StartFrame(0, true));
    for (int i = 0; i < 3; ++i) prs->Line(0, D3DXVECTOR2(0, float(i)), D3DXVECTOR2(10, float(i)), 0xFFFFFFFF);
    prs->Triangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(10, 0), D3DXVECTOR2(0, 10), 0xFF00FF00, false);
    prs->Rectangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(5, 5), 0xFF0000FF, false);
    // A quad belongs to the run begun by the latest SelectTexture, so a texture has to be selected
    // before the first quad.
    prs->SelectTexture(0, 0);
    Quad(0);
    Quad(8);
    prs->SelectTexture(0, 1);
    prs->SelectTexture(0, 0);  // the run of texture 1 stays empty and is skipped
    Quad(0, 8);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    prs->Box(0, identity, 1, 1, 1, 0xFFFFFFFF, false);  // 12 triangles
    prs->Axes(0, identity, 1, 1, 1);                    // 3 lines
    prs->EndFrame(0);

    struct PassCase {
        // Lambdas without captures convert to plain function pointers, which lets the three passes
        // stand in one table.
        bool (*render)(PrimitiveRenderStack&);
        uint64_t drawCalls, primitives, textures;
    };
    // Expected draw calls, primitives and texture changes. 2D: 3 lines in one call, 1 + 2
    // triangles in the other, 6 in all. Textured: the runs hold 2, 0 and 1 quads, so two calls
    // draw 4 + 2 triangles and set a texture twice. 3D: 12 triangles and 3 lines make 15.
    const PassCase passes[] = {
        {[](PrimitiveRenderStack& p) { return p.Render2D(0); }, 2, 6, 0},
        {[](PrimitiveRenderStack& p) { return p.Render2DTextured(0); }, 2, 6, 2},
        {[](PrimitiveRenderStack& p) {
             D3DLIGHT8 light{};
             light.Type = D3DLIGHT_DIRECTIONAL;
             light.Direction = {0, 0, 1};
             return p.Render3D(0, &light);
         },
         2, 15, 0},
    };
    for (const PassCase& pass : passes) {
        ResetDeviceCounters(device);
        ASSERT_TRUE(pass.render(*prs));
        const auto counters = GetDeviceCounters(device);
        EXPECT_EQ(counters.drawPrimitive, pass.drawCalls);
        EXPECT_EQ(counters.primitivesDrawn, pass.primitives);
        EXPECT_EQ(counters.setTexture, pass.textures);
    }
    // Every push had its pop.
    EXPECT_EQ(d3d->GetRenderStateManager(0)->GetRenderStateDepth(), 0u);
    // A state left pushed by any of the three passes would show here as a depth above zero.
    EXPECT_EQ(d3d->GetRenderStateManager(0)->GetTextureStageStateDepth(), 0u);
}

TEST_F(PrimitiveTest, PassesDrawOnlyAfterEndFrameAndMayRepeat) {
    Make(32, 32);
    ResetDeviceCounters(device);
    EXPECT_FALSE(prs->Render2D(0));  // no frame yet
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    // The frame is still open, so both passes refuse to draw and report it by returning false.
    EXPECT_FALSE(prs->Render2D(0));
    EXPECT_FALSE(prs->Render3D(0, nullptr));
    // The second StartFrame fails but must not disturb the open frame: the line before it and the
    // line after it both count below.
    EXPECT_FALSE(prs->StartFrame(0, true));
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::StartFrame : already been called"));
    prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);  // the frame is still open
    prs->EndFrame(0);
    // None of the three refused passes may have reached the device.
    EXPECT_EQ(GetDeviceCounters(device).drawPrimitive, 0u);
    EXPECT_TRUE(prs->Render2D(0));
    EXPECT_TRUE(prs->Render2D(0));
    EXPECT_EQ(GetDeviceCounters(device).drawPrimitive, 2u);
    // Rendering does not use up the frame: 2 lines drawn twice make 4 primitives in 2 calls.
    EXPECT_EQ(GetDeviceCounters(device).primitivesDrawn, 4u);
}

TEST_F(PrimitiveTest, FrameWithoutResetDrawsLastFramesShapesAgain) {
    Make(64, 64, {"any.dds"});
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->SelectTexture(0, 0);
    Quad(0);
    prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    prs->EndFrame(0);

    // With false the counts and the texture runs of the last frame stay, and new shapes are added
    // behind them.
    ASSERT_TRUE(prs->StartFrame(0, false));
    Quad(8);  // joins the old run
    prs->EndFrame(0);
    // Two quads give 4 triangles and the old line gives 1.
    EXPECT_EQ(DrawnBy2DPasses(), 5u);

    // A resetting frame forgets them, and a quad before any SelectTexture is dropped silently.
    ASSERT_TRUE(prs->StartFrame(0, true));
    Quad(8);
    prs->EndFrame(0);
    // The reset also dropped the texture run, so the quad had nowhere to go. That is not a lack of
    // space and must not be logged as one.
    EXPECT_EQ(DrawnBy2DPasses(), 0u);
    EXPECT_EQ(log.Count("Out of space"), 0u);
}

TEST_F(PrimitiveTest, FirstFrameWithoutResetStartsEmpty) {
    Make(32, 32);
    // There is no earlier frame to keep, so the counts must already be zero after the buffers are
    // made.
    ASSERT_TRUE(prs->StartFrame(0, false));
    prs->EndFrame(0);
    ResetDeviceCounters(device);
    // A pass over an empty closed frame succeeds without a draw call, so true does not mean that
    // something was drawn.
    EXPECT_TRUE(prs->Render2D(0));
    EXPECT_TRUE(prs->Render3D(0, nullptr));
    EXPECT_EQ(GetDeviceCounters(device).drawPrimitive, 0u);
}

TEST_F(PrimitiveTest, QuadNeedsSixFreeVerticesWhileATriangleNeedsThree) {
    // 11 vertices leave 5 after one quad: too few for another quad, which needs 6, but enough for
    // a triangle, which needs 3.
    Make(11, 16, {"any.dds"});
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->SelectTexture(0, 0);
    Quad(0);
    EXPECT_EQ(Entry(B::BATCH_2D_TEXTURED).freeVertices, 5);
    // The space is checked for the whole quad at once. With 5 left it is refused entirely, so no
    // single triangle of it remains and the count stays at 2.
    Quad(0);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::TexturedQuad : Out of space"), 1u);
    EXPECT_EQ(Entry(B::BATCH_2D_TEXTURED).triangleCount, 2);

    prs->Rectangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(5, 5), 0xFFFFFFFF, false);
    EXPECT_EQ(Entry(B::BATCH_2D).freeVertices, 5);
    // The same 5 free vertices take this triangle, bringing the count from the rectangle's 2 to 3
    // with nothing logged.
    prs->Triangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 0), D3DXVECTOR2(0, 1), 0xFFFFFFFF, false);
    EXPECT_EQ(Entry(B::BATCH_2D).triangleCount, 3);
    EXPECT_EQ(log.Count("Triangle2D"), 0u);
    prs->EndFrame(0);
}

TEST_F(PrimitiveTest, WireTriangleWithFourFreeVerticesDrawsTwoLines) {
    // The rectangle takes 6 of the 10 vertices and leaves 4, room for two lines.
    Make(10, 16);
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Rectangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(5, 5), 0xFFFFFFFF, false);
    ASSERT_EQ(Entry(B::BATCH_2D).freeVertices, 4);
    // A wire triangle is three separate lines with a check for each. The first two use up the 4
    // vertices, and the third is refused and logged under the name of Line2D.
    prs->Triangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 0), D3DXVECTOR2(0, 1), 0xFFFFFFFF, true);
    EXPECT_EQ(Entry(B::BATCH_2D).lineCount, 2);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::Line2D : Out of space"), 1u);
    prs->EndFrame(0);
    ResetDeviceCounters(device);
    prs->Render2D(0);
    // 2 triangles of the rectangle and 2 lines.
    EXPECT_EQ(GetDeviceCounters(device).primitivesDrawn, 4u);
}

TEST_F(PrimitiveTest, LinesAndTrianglesShareTheFreeCount) {
    Make(300, 300);
    ASSERT_TRUE(prs->StartFrame(0, true));
    // 100 lines take 200 of the 300 vertices. The 100 left hold 33 triangles, or 99 vertices, so
    // the 34th is refused with 1 vertex free.
    for (int i = 0; i < 100; ++i) prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    for (int i = 0; i < 34; ++i)
        prs->Triangle(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 0), D3DXVECTOR2(0, 1), 0xFFFFFFFF, false);
    EXPECT_EQ(Entry(B::BATCH_2D).triangleCount, 33);
    EXPECT_EQ(Entry(B::BATCH_2D).freeVertices, 1);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::Triangle2D : Out of space"), 1u);

    // The same in 3D, down to the last vertex: lines fill the buffer to vertex 0.
    for (int i = 0; i < 150; ++i) prs->Line(0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), 0xFFFFFFFF);
    EXPECT_EQ(Entry(B::BATCH_3D).freeVertices, 0);
    prs->Line(0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), 0xFFFFFFFF);
    // With no vertex free, the line before this and this triangle are each refused, and each logs
    // once under its own name.
    prs->Triangle(0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), 0xFFFFFFFF);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::Line3D : Out of space"), 1u);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::Triangle3D : Out of space"), 1u);
    prs->EndFrame(0);

    ResetDeviceCounters(device);
    prs->Render2D(0);
    // 100 lines and 33 triangles. The refused triangle leaves no trace in the pass.
    EXPECT_EQ(GetDeviceCounters(device).primitivesDrawn, 133u);
    ResetDeviceCounters(device);
    prs->Render3D(0, nullptr);
    EXPECT_EQ(GetDeviceCounters(device).primitivesDrawn, 150u);
    // Filling a buffer to its very end must still give vertex ranges that the device accepts.
    EXPECT_EQ(log.Count("DrawPrimitive failed"), 0u);
}

TEST_F(PrimitiveTest, ShapesWithoutAnOpenFrameAreIgnoredSilently) {
    Make(32, 32, {"any.dds"});
    // Make may log by itself, so only the growth of the log from here on is judged.
    const size_t logged = log.Lines().size();
    D3DXVECTOR2 position(10, 10);
    prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    prs->Text(0, position, 0xFFFFFFFF, 8, 8, "AB");
    // Adapter 1 is outside the single adapter given to Initialise, and a shape for it is dropped
    // as quietly as one without an open frame.
    prs->Line(1, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    EXPECT_EQ(Entry(B::BATCH_2D).lineCount, 0);
    // Text moves the position only when it can draw, so here it stays at 10.
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_FALSE(prs->StartFrame(1, true));  // no such adapter
    EXPECT_EQ(log.Lines().size(), logged);
}

TEST_F(PrimitiveTest, InitialiseRefusesZeroArgumentsAndKeepsTheBatcher) {
    PrimitiveRenderStack fresh;
    const size_t logged = log.Lines().size();
    EXPECT_FALSE(fresh.StartFrame(0, true));
    EXPECT_EQ(log.Lines().size(), logged);
    // Each of the four calls has one bad argument, a null device class or a zero, and each must
    // log once.
    EXPECT_FALSE(fresh.Initialise(nullptr, 1, 16, 16));
    EXPECT_FALSE(fresh.Initialise(d3d.get(), 0, 16, 16));
    EXPECT_FALSE(fresh.Initialise(d3d.get(), 1, 0, 16));
    EXPECT_FALSE(fresh.Initialise(d3d.get(), 1, 16, 0));
    EXPECT_EQ(log.Count("PrimitiveRenderStack::Initialise : invalid parameters passed!"), 4u);
    EXPECT_FALSE(fresh.IsInitialised());

    Make(32, 32);
    // The arguments are checked before anything is torn down: a refused call leaves the earlier
    // set-up and its buffers working, as the StartFrame below shows.
    EXPECT_FALSE(prs->Initialise(d3d.get(), 1, 0, 32));
    EXPECT_TRUE(prs->IsInitialised());
    EXPECT_TRUE(prs->StartFrame(0, true));
    prs->EndFrame(0);
}

// ---------------------------------------------------------------------------
// Shapes: what lands in the buffers
// ---------------------------------------------------------------------------
struct GlyphCase {
    char character;
    // Column and row are those of (character - 32) in a grid 16 cells wide. 'A' is 65, and 33 = 2
    // * 16 + 1 gives column 1, row 2.
    int column;
    // Negative for characters below the space.
    int row;
};

class GlyphTest : public PrimitiveTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphTest, TextTakesTheGlyphCellOfTheGrid) {
    const GlyphCase& c = GetParam();
    Make(64, 16, {"font.dds"});
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->SelectTexture(0, 0);
    D3DXVECTOR2 position(10, 20);
    // The fixed second character shows that the pen advances and that each character gets its own
    // cell.
    const char text[3] = {c.character, 'A', '\0'};
    prs->Text(0, position, 0xFFC0C000, 8, 16, text);
    // The position comes back moved by two characters of width 8, from 10 to 26, while y stays.
    EXPECT_EQ(position.x, 26.0f);
    EXPECT_EQ(position.y, 20.0f);
    prs->EndFrame(0);

    const auto v = ReadVertices<D3DVertex2DTextured>(B::BATCH_2D_TEXTURED);
    // A cell is 1/16 of the texture wide and 1/8 high. The upper left corner is moved inwards by
    // 1/512 and 1/256, so 'A' starts at u = 0.064453125 and v = 0.25390625.
    const float uA = c.column / 16.0f + 1.0f / 512, vA = c.row / 8.0f + 1.0f / 256;
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[0].u, uA);
    EXPECT_FLOAT_EQ(v[0].v, vA);
    EXPECT_FLOAT_EQ(v[2].x, 18);
    EXPECT_FLOAT_EQ(v[2].y, 36);
    // The opposite corner carries no inset: the term added to uA is taken off again, which leaves
    // (column + 1) / 16. The same holds for v and the row.
    EXPECT_FLOAT_EQ(v[2].u, uA + 1.0f / 16 - 1.0f / 512);
    EXPECT_FLOAT_EQ(v[2].v, vA + 1.0f / 8 - 1.0f / 256);
    EXPECT_EQ(v[0].colour, 0xFFC0C000u);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    // The second character starts where the first ends; 'A' is column 1, row 2.
    EXPECT_FLOAT_EQ(v[6].x, 18);
    // A glyph takes six vertices, so the second one starts at index 6 and its lower right corner
    // is index 8.
    EXPECT_FLOAT_EQ(v[8].x, 26);
    EXPECT_FLOAT_EQ(v[6].u, 1.0f / 16 + 1.0f / 512);
    EXPECT_FLOAT_EQ(v[8].u, 2.0f / 16);
    EXPECT_FLOAT_EQ(v[6].v, 2.0f / 8 + 1.0f / 256);
    EXPECT_FLOAT_EQ(v[8].v, 3.0f / 8);
}

// Characters outside the grid are not skipped but take whatever cell the formula gives. '\n' is
// 10, and 10 - 32 = -22 = -2 * 16 + 10. 0xC1 is -63 as a signed char, and -95 = -6 * 16 + 1, so
// this case relies on char being signed.
INSTANTIATE_TEST_SUITE_P(Characters, GlyphTest,
                         ::testing::Values(GlyphCase{'A', 1, 2}, GlyphCase{' ', 0, 0}, GlyphCase{'~', 14, 5},
                                           GlyphCase{'\x7f', 15, 5}, GlyphCase{'\n', 10, -2},
                                           GlyphCase{static_cast<char>(0xC1), 1, -6}));

TEST_F(PrimitiveTest, QuadVerticesFollowTheCornersInOrder) {
    Make(16, 16, {"any.dds"});
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->SelectTexture(0, 0);
    // The corners differ in every coordinate, so a swapped x, y, u or v can't go unnoticed.
    prs->TexturedQuad(0, D3DXVECTOR2(1, 2), D3DXVECTOR2(3, 4), 0x80FFFFFF, 0.1f, 0.2f, 0.3f, 0.4f);
    D3DXVECTOR2 position(5, 5);
    // An empty string adds no quad and leaves the position alone, so the count below is that of
    // the one quad.
    prs->Text(0, position, 0xFFFFFFFF, 8, 8, "");
    EXPECT_EQ(position.x, 5.0f);
    EXPECT_EQ(Entry(B::BATCH_2D_TEXTURED).triangleCount, 2);
    prs->EndFrame(0);
    const auto v = ReadVertices<D3DVertex2DTextured>(B::BATCH_2D_TEXTURED);
    // Two triangles share the diagonal from upper left to lower right. With y pointing down, both
    // run clockwise on the screen.
    const float expected[6][4] = {{1, 2, 0.1f, 0.2f}, {3, 2, 0.3f, 0.2f}, {3, 4, 0.3f, 0.4f},
                                  {1, 4, 0.1f, 0.4f}, {1, 2, 0.1f, 0.2f}, {3, 4, 0.3f, 0.4f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].colour, 0x80FFFFFFu);
    }
    // Untouched vertices keep the preset opaque white.
    EXPECT_EQ(v[6].colour, 0xFFFFFFFFu);
}

TEST_F(PrimitiveTest, LinesGrowDownFromTheBackOfTheBuffer) {
    Make(8, 8);
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Line(0, D3DXVECTOR2(1, 2), D3DXVECTOR2(3, 4), 0xFF112233);
    prs->Line(0, D3DXVECTOR2(5, 6), D3DXVECTOR2(7, 8), 0xFF445566);
    // back is the index of the next free vertex from the end. It starts at 7 in a buffer of 8, and
    // two lines of 2 vertices bring it to 3.
    EXPECT_EQ(Entry(B::BATCH_2D).back, 3);
    prs->EndFrame(0);
    const auto v = ReadVertices<D3DVertex2D>(B::BATCH_2D);
    // The first line holds vertices 6 and 7 and the second 4 and 5. Within a line the start point
    // still comes before the end point.
    EXPECT_EQ(v[6].x, 1.0f);
    EXPECT_EQ(v[7].y, 4.0f);
    EXPECT_EQ(v[7].colour, 0xFF112233u);
    EXPECT_EQ(v[4].x, 5.0f);
    EXPECT_EQ(v[5].y, 8.0f);
}

TEST_F(PrimitiveTest, BoxCornersAndFaceNormals) {
    Make(16, 64);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ASSERT_TRUE(prs->StartFrame(0, true));
    // The sizes are full extents around the centre, so the corners lie at plus and minus 1, 2 and
    // 3. Three different sizes show up any mixed axes.
    prs->Box(0, identity, 2, 4, 6, 0xFFFFFFFF, false);
    prs->EndFrame(0);
    ASSERT_EQ(Entry(B::BATCH_3D).triangleCount, 12);
    const auto v = ReadVertices<D3DVertex3D>(B::BATCH_3D);
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(std::abs(v[i].x), 1.0f) << i;
        EXPECT_EQ(std::abs(v[i].y), 2.0f) << i;
        EXPECT_EQ(std::abs(v[i].z), 3.0f) << i;
    }
    // First face (c0, c2, c6) lies at z = -3 and faces -z.
    const float first[3][3] = {{-1, -2, -3}, {-1, 2, -3}, {1, 2, -3}};
    // The winding agrees with the normal: the edges from c0 are (0, 4, 0) and (2, 4, 0), and their
    // cross product (0, 0, -8) points along -z.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].x, first[i][0]);
        EXPECT_EQ(v[i].y, first[i][1]);
        EXPECT_EQ(v[i].z, first[i][2]);
        EXPECT_FLOAT_EQ(v[i].nx, 0);
        EXPECT_FLOAT_EQ(v[i].ny, 0);
        EXPECT_FLOAT_EQ(v[i].nz, -1);
    }
}

TEST_F(PrimitiveTest, AxesRunFromTheTranslationInRedGreenBlue) {
    Make(16, 16);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 5, 0, 0);
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Axes(0, move, 1, 1, 1);
    prs->EndFrame(0);
    const auto v = ReadVertices<D3DVertex3D>(B::BATCH_3D);
    // start is the index of the line's first vertex and x, y, z its end point. Lines fill from the
    // back, so in a buffer of 16 the x axis is at 14, y at 12 and z at 10. The x axis ends at 5 +
    // 1 = 6.
    struct {
        int start;
        float x, y, z;
        D3DCOLOR colour;
    } const expected[3] = {{14, 6, 0, 0, 0xFFFF0000}, {12, 5, 1, 0, 0xFF00FF00}, {10, 5, 0, 1, 0xFF0000FF}};
    for (const auto& line : expected) {
        EXPECT_EQ(v[line.start].x, 5.0f);
        EXPECT_EQ(v[line.start].y, 0.0f);
        EXPECT_EQ(v[line.start].z, 0.0f);
        EXPECT_FLOAT_EQ(v[line.start + 1].x, line.x);
        EXPECT_FLOAT_EQ(v[line.start + 1].y, line.y);
        EXPECT_FLOAT_EQ(v[line.start + 1].z, line.z);
        EXPECT_EQ(v[line.start].colour, line.colour);
        EXPECT_EQ(v[line.start + 1].colour, line.colour);
    }
}

TEST_F(PrimitiveTest, SolidsTakeTheirVertexBudgets) {
    // The largest solid here takes 768 vertices, so 2048 is ample and no count is cut short by a
    // full buffer.
    Make(16, 2048);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    struct Case {
        const char* name;
        void (*draw)(PrimitiveRenderStack&, const D3DXMATRIX&);
        int vertices;
        int lines;
    };
    // A line costs 2 vertices and a triangle 3: the 12 edges of a wire box take 24, its 12
    // triangles when solid take 36. The 768 of the solid sphere are 256 triangles.
    const Case cases[] = {
        {"solid box", [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Box(0, m, 1, 1, 1, 0xFFFFFFFF, false); }, 36, 0},
        {"wire box", [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Box(0, m, 1, 1, 1, 0xFFFFFFFF, true); }, 24, 12},
        {"solid cylinder",
         [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Cylinder(0, m, 2, 1, 0xFFFFFFFF, false, 0.3f); }, 180, 0},
        {"wire cylinder",
         [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Cylinder(0, m, 2, 1, 0xFFFFFFFF, true, 0); }, 96, 48},
        {"solid sphere", [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Sphere(0, m, 1, 0xFFFFFFFF, false); }, 768, 0},
        {"wire sphere", [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Sphere(0, m, 1, 0xFFFFFFFF, true); }, 544, 272},
        {"axes", [](PrimitiveRenderStack& p, const D3DXMATRIX& m) { p.Axes(0, m, 1, 1, 1); }, 6, 3},
    };
    for (const Case& c : cases) {
        // Each case resets the frame, so its counts start from zero. The EndFrame at the end of
        // the loop is needed, because StartFrame fails while a frame is open.
        ASSERT_TRUE(prs->StartFrame(0, true));
        c.draw(*prs, identity);
        EXPECT_EQ(2048 - Entry(B::BATCH_3D).freeVertices, c.vertices) << c.name;
        EXPECT_EQ(Entry(B::BATCH_3D).lineCount, c.lines) << c.name;
        prs->EndFrame(0);
    }
    // Every point of a sphere lies on it.
    ASSERT_TRUE(prs->StartFrame(0, true));
    // Triangles fill the buffer from index 0, so the first 768 vertices are the sphere. The
    // tolerance allows for float rounding.
    prs->Sphere(0, identity, 2, 0xFFFFFFFF, false);
    prs->EndFrame(0);
    const auto v = ReadVertices<D3DVertex3D>(B::BATCH_3D);
    for (int i = 0; i < 768; ++i) EXPECT_NEAR(std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z), 2, 1e-5);
}

TEST_F(PrimitiveTest, ShapeThatDoesNotFitIsDrawnInPart) {
    Make(16, 40);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Box(0, identity, 1, 1, 1, 0xFFFFFFFF, true);  // 24 of 40
    prs->Box(0, identity, 1, 1, 1, 0xFFFFFFFF, true);  // 8 more lines fit
    // The first box leaves 16 vertices, enough for 8 of the 12 lines of the second: 12 + 8 = 20.
    // The other 4 are refused one by one, each with its own log entry.
    EXPECT_EQ(Entry(B::BATCH_3D).lineCount, 20);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::Line3D : Out of space"), 4u);
    prs->EndFrame(0);
}

// ---------------------------------------------------------------------------
// Textures and the mended faults
// ---------------------------------------------------------------------------
TEST_F(PrimitiveTest, TexturesLoadOrLogTheirNameAndTheMissingOneDrawsUntextured) {
    const std::string tiny = enginetest::PerTestFile("tiny", ".bmp");
    WriteTinyBmp(tiny);
    // Taken before Make, so that the count after the batcher is gone can be compared with a state
    // in which it owned nothing.
    const size_t before = MemLogger::Count();
    Make(32, 32, {tiny, "data\\artwork\\missing.dds"});
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::LoadTextures : loaded '" + tiny + "'"));
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::LoadTextures : Couldn't open 'data\\artwork\\missing.dds'"));
    // GetTexture takes the texture index first and then the adapter. A file that failed to load
    // keeps its index and gives null.
    ASSERT_NE(prs->GetTexture(0, 0), nullptr);
    EXPECT_EQ(prs->GetTexture(1, 0), nullptr);
    EXPECT_TRUE(MemLogger::Contains(prs->GetTexture(0, 0)));

    ASSERT_TRUE(prs->StartFrame(0, true));
    // Index 1 is in the list although its file is missing, so a run starts and its quad is drawn
    // with no texture bound.
    prs->SelectTexture(0, 1);
    Quad(0);
    prs->EndFrame(0);
    ResetDeviceCounters(device);
    EXPECT_TRUE(prs->Render2DTextured(0));
    EXPECT_EQ(GetDeviceCounters(device).primitivesDrawn, 2u);
    // A pointer that is not null and is never followed: only if GetTexture really writes to it can
    // the check for null succeed.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    // The batcher leaves nothing registered behind.
    prs.reset();
    EXPECT_EQ(MemLogger::Count(), before);
    EXPECT_EQ(log.Count("does not exist"), 0u);
    // Destroying the batcher runs Destroy, and that must be the last thing logged.
    EXPECT_EQ(log.Lines().back(), "PrimitiveRenderStack::Destroy : AOK");
    std::filesystem::remove(tiny);
}

TEST_F(PrimitiveTest, ReleasingEveryAdaptersTexturesReportsEachFileAsNotOpened) {
    const std::string tiny = enginetest::PerTestFile("tiny", ".bmp");
    WriteTinyBmp(tiny);
    Make(32, 32, {tiny});
    ASSERT_NE(prs->GetTexture(0, 0), nullptr);
    // This argument stands for all adapters: the textures are released and none is loaded again.
    // The call still returns true, and each name is logged with the same text as a file that
    // couldn't be opened.
    EXPECT_TRUE(prs->LoadTextures(0xFFFFFFFFu));
    EXPECT_EQ(prs->GetTexture(0, 0), nullptr);
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::LoadTextures : Couldn't open '" + tiny + "'"));
    std::filesystem::remove(tiny);
}

TEST_F(PrimitiveTest, ReinitialisingKeepsTheTexturesLoadable) {
    const std::string tiny = enginetest::PerTestFile("tiny", ".bmp");
    WriteTinyBmp(tiny);
    Make(32, 32, {tiny});
    // Counted with buffers and texture in place, to be compared with the same state after the
    // second round.
    const size_t registered = MemLogger::Count();
    ASSERT_TRUE(prs->Initialise(d3d.get(), 1, 16, 16));
    // Initialise releases the texture but keeps its name in the list, so OnLostDevice can load it
    // again without another AddTexture.
    EXPECT_EQ(prs->GetTextureCount(), 1u);
    EXPECT_EQ(prs->GetTexture(0, 0), nullptr);
    ASSERT_TRUE(prs->OnLostDevice(0));
    EXPECT_NE(prs->GetTexture(0, 0), nullptr);
    EXPECT_EQ(prs->GetBatch(B::BATCH_2D).capacity, 16);
    // An equal count means that the first buffers and texture were unregistered before their
    // successors came.
    EXPECT_EQ(MemLogger::Count(), registered);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::LoadTextures : loaded '" + tiny + "'"), 2u);
    EXPECT_EQ(log.Count("does not exist"), 0u);
    std::filesystem::remove(tiny);
}

TEST_F(PrimitiveTest, TextureIndexOutsideTheListStartsNoRun) {
    Make(32, 32, {"any.dds"});
    ASSERT_TRUE(prs->StartFrame(0, true));
    // With one name in the list only index 0 is valid. One past the end and a negative index are
    // each refused and logged.
    prs->SelectTexture(0, 1);
    prs->SelectTexture(0, -1);
    EXPECT_EQ(prs->GetTextureRunCount(0), 0u);
    EXPECT_EQ(log.Count("PrimitiveRenderStack::SelectTexture : ERROR - texture index"), 2u);
    Quad(0);
    EXPECT_EQ(Entry(B::BATCH_2D_TEXTURED).triangleCount, 0);
    prs->EndFrame(0);
    // Having no texture run at all is not an error for the pass.
    EXPECT_TRUE(prs->Render2DTextured(0));
}

TEST_F(PrimitiveTest, FailedStartFrameLeavesNoBufferLocked) {
    Make(32, 32);
    // StartFrame must fail after it has locked the first two buffers, so that it has locks to
    // undo.
    prs->GetBatch(B::BATCH_3D).VB->Release(0);  // the last of the three buffers is gone
    EXPECT_FALSE(prs->StartFrame(0, true));
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::StartFrame : no VB to lock"));
    // A null data pointer marks a batch that isn't locked, and shapes for it are ignored, as the
    // line below shows.
    EXPECT_EQ(Entry(B::BATCH_2D).data, nullptr);
    EXPECT_EQ(Entry(B::BATCH_2D_TEXTURED).data, nullptr);
    prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    EXPECT_EQ(Entry(B::BATCH_2D).lineCount, 0);
    // The 2D buffer can be locked again by someone else.
    BYTE* data = nullptr;
    EXPECT_EQ(prs->GetBatch(B::BATCH_2D).VB->Get(0)->Lock(0, 0, &data, 0), D3D_OK);
    prs->GetBatch(B::BATCH_2D).VB->Get(0)->Unlock();
}

TEST_F(PrimitiveTest, Render3DKeepsTheWorldTransformAndTakesNoLightWhenNoneIsGiven) {
    Make(16, 16);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    device->SetTransform(D3DTS_WORLD, &world);
    D3DLIGHT8 before{};
    before.Type = D3DLIGHT_POINT;
    // The range serves as a mark: if light 0 still has 7 after the pass, the pass did not set a
    // light.
    before.Range = 7;
    device->SetLight(0, &before);
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Triangle(0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), 0xFFFFFFFF);
    prs->EndFrame(0);

    ResetDeviceCounters(device);
    EXPECT_TRUE(prs->Render3D(0, nullptr));
    EXPECT_EQ(GetDeviceCounters(device).primitivesDrawn, 1u);
    D3DMATRIX after{};
    device->GetTransform(D3DTS_WORLD, &after);
    // Direct3D keeps the translation in the fourth row, so _41, _42 and _43 are the x, y and z set
    // above.
    EXPECT_EQ(after._41, 1.0f);
    EXPECT_EQ(after._43, 3.0f);
    D3DLIGHT8 light{};
    device->GetLight(0, &light);
    EXPECT_EQ(light.Range, 7.0f);

    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = {0, 0, 1};
    // The same closed frame is drawn again, now with a light, which takes the place of light 0 and
    // is switched on.
    EXPECT_TRUE(prs->Render3D(0, &sun));
    device->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    BOOL enabled = FALSE;
    device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(after._42, 2.0f);
}

TEST_F(PrimitiveTest, RecreatedBuffersStartAnEmptyClosedFrame) {
    Make(32, 32);
    ASSERT_TRUE(prs->StartFrame(0, true));
    prs->Line(0, D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 0xFFFFFFFF);
    // New buffers are made in the middle of an open frame. The line is lost with the old ones, and
    // the frame counts as closed but not as finished, so Render2D has nothing it may draw.
    ASSERT_TRUE(prs->OnLostDevice(0));
    EXPECT_EQ(Entry(B::BATCH_2D).lineCount, 0);
    EXPECT_EQ(Entry(B::BATCH_2D).data, nullptr);
    EXPECT_FALSE(prs->Render2D(0));
    // Succeeds because no frame is open any more, and starts empty even without a reset.
    EXPECT_TRUE(prs->StartFrame(0, false));
    prs->EndFrame(0);
}

TEST_F(PrimitiveTest, BuffersWithoutADeviceAreLoggedPerBatch) {
    prs = std::make_unique<PrimitiveRenderStack>();
    // The batcher is told of two adapters while only adapter 0 has a device, so adapter 1 is in
    // range but can't get buffers.
    ASSERT_TRUE(prs->Initialise(d3d.get(), 2, 16, 16));
    EXPECT_FALSE(prs->OnLostDevice(1));  // adapter 1 has no device
    // One entry for each of the three batches: the first failure does not stop the others from
    // being tried.
    EXPECT_EQ(log.Count("PrimitiveRenderStack::DataPerVertexType::OnLostDevice : no device present"), 3u);
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::OnLostDevice : no VB exists"));
    EXPECT_FALSE(prs->OnLostDevice(2));
    // Adapter 1 is in range here, so the call gets as far as the missing buffer and logs it. An
    // adapter out of range is refused without a word.
    EXPECT_FALSE(prs->StartFrame(1, true));
    EXPECT_TRUE(log.Has("PrimitiveRenderStack::StartFrame : no VB to lock"));
}

}  // namespace
