// One real OpenGL frame through the batcher: the 2D pass draws its lines
// before its triangles, the 3D pass its triangles before its lines.
#include "engine/D3DClass.h"
#include "engine/PrimitiveRenderStack.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <vector>

using enginetest::DeviceTest;
using enginetest::Mode;

namespace {

// Draws overlapping red and green shapes through the batcher and reads the back buffer to see
// which colour was drawn last. SetUp makes a 160 x 120 OpenGL device and readies the batcher. Each
// test fills one frame between StartFrame and EndFrame, and Frame then clears to black, runs a
// single pass and returns the pixels. ColumnHas looks for a colour in a short stretch of one
// column.
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

class PrimitiveRenderTest : public DeviceTest {
protected:
    void SetUp() override {
        platform::testing::AdapterDesc adapter;
        adapter.modes = {Mode(160, 120, D3DFMT_X8R8G8B8)};
        adapter.desktop = Mode(160, 120, D3DFMT_X8R8G8B8);
        adapter.workArea = RECT{0, 0, 160, 120};
        Open({adapter}, platform::testing::Renderer::OpenGL);
        // No depth buffer: the order of drawing alone decides what is seen.
        if (d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
            GTEST_SKIP() << "no OpenGL device here";
        device = d3d->GetDevice(0);
        // Initialise comes first, and OnLostDevice then makes the vertex buffers that StartFrame
        // locks. A test here uses 8 of the 64 vertices at most.
        ASSERT_TRUE(prs.Initialise(d3d.get(), 1, 64, 64));
        ASSERT_TRUE(prs.OnLostDevice(0));
        const std::vector<RenderState> states = {{D3DRS_ZENABLE, FALSE}};
        // Stage 0 passes the vertex colour through unchanged, so a pixel can be compared with kRed
        // or kGreen.
        const std::vector<TextureStageState> stages = {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                                       {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE}};
        prs.SetStateLists(PrimitiveRenderStack::BATCH_2D, states, stages);
        prs.SetStateLists(PrimitiveRenderStack::BATCH_3D, states, stages);
    }
    void TearDown() override {
        prs.Destroy();
        DeviceTest::TearDown();
    }

    // Whether one of the pixels of column x, rows y0..y1, has the colour.
    bool ColumnHas(const std::vector<uint32_t>& pixels, UINT width, UINT x, UINT y0, UINT y1, D3DCOLOR colour) {
        // Both end rows count. The range spares the tests from knowing the exact row a line lands
        // on, and the mask drops the unused top byte.
        for (UINT y = y0; y <= y1; ++y)
            if ((pixels[y * width + x] & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
        return false;
    }

    std::vector<uint32_t> Frame(bool threeD) {
        d3d->BeginScene(0);
        d3d->Clear(0, 0xFF000000);
        if (threeD) {
            // Without this the vertex colours would go through lighting, though no light is given.
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            prs.Render3D(0, nullptr);
        } else {
            prs.Render2D(0);
        }
        d3d->EndScene(0);
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        // ASSERT needs a void function, so failures are only recorded here and the tests check the
        // size before indexing.
        EXPECT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &width, &height));
        EXPECT_EQ(width, 160u);
        EXPECT_EQ(height, 120u);
        return pixels;
    }

    IDirect3DDevice8* device = nullptr;
    PrimitiveRenderStack prs;
};

TEST_F(PrimitiveRenderTest, TwoDimensionalTrianglesCoverTheLines) {
    ASSERT_TRUE(prs.StartFrame(0, true));
    prs.Line(0, D3DXVECTOR2(0, 60), D3DXVECTOR2(160, 60), kRed);
    prs.Rectangle(0, D3DXVECTOR2(40, 30), D3DXVECTOR2(120, 90), kGreen, false);
    prs.EndFrame(0);
    const auto pixels = Frame(false);
    ASSERT_EQ(pixels.size(), 160u * 120u);
    EXPECT_TRUE(ColumnHas(pixels, 160, 10, 58, 62, kRed));     // the line beside the rectangle
    EXPECT_FALSE(ColumnHas(pixels, 160, 80, 58, 62, kRed));    // covered by it
    EXPECT_TRUE(ColumnHas(pixels, 160, 80, 58, 62, kGreen));
}

TEST_F(PrimitiveRenderTest, ThreeDimensionalLinesLieOverTheTriangles) {
    ASSERT_TRUE(prs.StartFrame(0, true));
    // No transform is set, so these are clip coordinates: the square covers rows 12 to 108, and y
    // = 0 is row 60.
    prs.Triangle(0, D3DXVECTOR3(-0.8f, -0.8f, 0.5f), D3DXVECTOR3(-0.8f, 0.8f, 0.5f), D3DXVECTOR3(0.8f, 0.8f, 0.5f),
                 kGreen);
    prs.Triangle(0, D3DXVECTOR3(-0.8f, -0.8f, 0.5f), D3DXVECTOR3(0.8f, 0.8f, 0.5f), D3DXVECTOR3(0.8f, -0.8f, 0.5f),
                 kGreen);
    prs.Line(0, D3DXVECTOR3(-1, 0, 0.5f), D3DXVECTOR3(1, 0, 0.5f), kRed);
    prs.EndFrame(0);
    const auto pixels = Frame(true);
    ASSERT_EQ(pixels.size(), 160u * 120u);
    EXPECT_TRUE(ColumnHas(pixels, 160, 80, 57, 62, kRed));
    // Away from the line the square must show, or a pass that drew no triangles would succeed.
    EXPECT_TRUE(ColumnHas(pixels, 160, 80, 30, 40, kGreen));
}

}  // namespace
