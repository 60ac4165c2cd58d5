// Particles drawn through OpenGL and read back: the additive and the
// alpha-blended batch each from their own vertices, camera-facing squares of
// the key's size times the system's scale, and the per-batch cap.
#include "tests/engine/argb_dds.h"
#include "tests/particles/particle_render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using particletest::ParticleRenderTest;

constexpr UINT kWidth = ParticleRenderTest::kWidth;
constexpr UINT kHeight = ParticleRenderTest::kHeight;

// "Red" additive and "Green" alpha-blended, one long-lived particle each,
// speed 0 so they stay at their emitter, half-size 1 before scale.
const char* const kTwoColours =
    "Red\n1, 0\n2, 0.03, 1, 0.02\n0, 1, 1, 0, 0, 0, 1\n100, 1, 1, 0, 0, 0, 1\n"
    "Green\n1, 0\n2, 0.03, 0, 0.02\n0, 1, 0, 1, 0, 0, 1\n100, 1, 0, 1, 0, 0, 1\n";

TEST_F(ParticleRenderTest, EachBatchDrawsItsOwnParticles) {
    LoadEngine(kTwoColours);
    ASSERT_NE(StartAt("Red", 1.0f, -4, 0), nullptr);
    ASSERT_NE(StartAt("Green", 1.0f, 4, 2), nullptr);
    engine->Frame(0.02f);
    const auto pixels = Draw();
    EXPECT_EQ(At(pixels, PixelX(-4), PixelY(0)), 0xFF0000u);
    EXPECT_EQ(At(pixels, PixelX(4), PixelY(2)), 0x00FF00u);
    // Nothing between them, and no green over the red one.
    EXPECT_EQ(At(pixels, PixelX(0), PixelY(1)), 0u);
    EXPECT_EQ(At(pixels, PixelX(4), PixelY(0) + 15), 0u);
}

TEST_F(ParticleRenderTest, TheTextureRunsFromUAndVZeroAtTheSquaresLeftAndDownCorner) {
    // Opaque only in the quarter u < 0.5, v < 0.5.
    const std::string texture = std::filesystem::absolute(enginetest::PerTestFile("quarter", ".dds")).string();
    enginetest::WriteArgbDds(texture, 8, 8, [](uint32_t x, uint32_t y) { return x < 4 && y < 4 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    LoadEngine(kTwoColours, texture.c_str());
    ASSERT_NE(StartAt("Red", 2.0f, 0, 0), nullptr);  // 4 world units wide
    engine->Frame(0.02f);  // the camera's right is +x and its up +y
    const auto pixels = Draw();
    EXPECT_EQ(At(pixels, PixelX(-1), PixelY(-1)), 0xFF0000u);
    EXPECT_EQ(At(pixels, PixelX(1), PixelY(-1)), 0u);
    EXPECT_EQ(At(pixels, PixelX(-1), PixelY(1)), 0u);
    EXPECT_EQ(At(pixels, PixelX(1), PixelY(1)), 0u);
}

TEST_F(ParticleRenderTest, AlphaBlendedParticlesAloneAreDrawnToo) {
    LoadEngine(kTwoColours);
    StartAt("Green", 1.0f, -2, -2);
    engine->Frame(0.02f);
    EXPECT_EQ(At(Draw(), PixelX(-2), PixelY(-2)), 0x00FF00u);
}

TEST_F(ParticleRenderTest, BlendsAddOrCoverAsTheirClassSays) {
    // Half-transparent red and green, each twice on one spot.
    LoadEngine("HalfRed\n1, 0\n2, 0.03, 1, 0.02\n0, 0.5, 1, 0, 0, 0, 1\n100, 0.5, 1, 0, 0, 0, 1\n"
               "HalfGreen\n1, 0\n2, 0.03, 0, 0.02\n0, 0.5, 0, 1, 0, 0, 1\n100, 0.5, 0, 1, 0, 0, 1\n");
    StartAt("HalfRed", 1.0f, -4, 0);
    StartAt("HalfRed", 1.0f, -4, 0);
    StartAt("HalfGreen", 1.0f, 4, 0);
    StartAt("HalfGreen", 1.0f, 4, 0);
    engine->Frame(0.02f);
    const auto pixels = Draw();
    // Additive: 0.5 + 0.5 of red. Alpha-blended: 0.5, then 0.75 of green.
    const uint32_t red = At(pixels, PixelX(-4), PixelY(0)), green = At(pixels, PixelX(4), PixelY(0));
    EXPECT_NEAR(int(red >> 16), 255, 3);
    EXPECT_EQ(red & 0xFFFF, 0u);
    EXPECT_NEAR(int((green >> 8) & 0xFF), 191, 3);
    EXPECT_EQ(green & 0xFF00FF, 0u);
}

// The lit run of pixels through a point along a row or a column.
int RunLength(const std::vector<uint32_t>& pixels, UINT x, UINT y, bool alongRow) {
    int n = 0;
    for (UINT i = 0; i < (alongRow ? kWidth : kHeight); ++i) {
        const uint32_t p = alongRow ? pixels[size_t(y) * kWidth + i] : pixels[size_t(i) * kWidth + x];
        if (p & 0xFFFFFF) ++n;
    }
    return n;
}

struct ViewCase {
    const char* what;
    D3DXVECTOR3 eye, at, up;
};

class FacingTest : public ParticleRenderTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(FacingTest, ASquareOfKeySizeTimesScaleFacesTheCamera) {
    const ViewCase& c = GetParam();
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up);
    device->SetTransform(D3DTS_VIEW, &view);
    // Key half-size 2 at scale 0.5: 2 world units wide, 20 pixels.
    LoadEngine("Big\n1, 0\n2, 0.03, 1, 0.02\n0, 1, 1, 1, 1, 0, 2\n100, 1, 1, 1, 1, 0, 2\n");
    StartAt("Big", 0.5f, c.at.x, c.at.y, c.at.z);
    engine->Frame(0.02f);  // takes the camera's axes from the view
    const auto pixels = Draw();
    EXPECT_NEAR(RunLength(pixels, kWidth / 2, kHeight / 2, true), 20, 1);
    EXPECT_NEAR(RunLength(pixels, kWidth / 2, kHeight / 2, false), 20, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Views, FacingTest,
    ::testing::Values(ViewCase{"AlongZ", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}},
                      ViewCase{"FromTheSide", {20, 5, 3}, {2, 5, 3}, {0, 1, 0}},
                      ViewCase{"FromAbove", {3, -8, -30}, {3, 4, 0}, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ParticleRenderTest, AFullAdditiveBatchDropsTheRestButNotTheAlphaBatch) {
    // 1200 additive particles in one step of 300 s, and one alpha-blended one.
    LoadEngine("Many\n1, 0\n2, 1000, 1, 0.25\n0, 1, 1, 0, 0, 0, 0.2\n1000, 1, 1, 0, 0, 0, 0.2\n"
               "Green\n1, 0\n2, 1000, 0, 0.25\n0, 1, 0, 1, 0, 0, 1\n1000, 1, 0, 1, 0, 0, 1\n");
    cPEEmitter* many = StartAt("Many", 1.0f, -4, 0);
    engine->Frame(300.0f);
    ASSERT_EQ(engine->GetSystems().front().GetParticleCount(), 1200);
    ASSERT_NE(StartAt("Green", 1.0f, 5, 3), nullptr);
    engine->Frame(0.25f);
    ASSERT_TRUE(engine->IsValidEmitter(many));

    platform::testing::ResetDeviceCounters(device);
    const auto pixels = Draw();
    const auto counters = platform::testing::GetDeviceCounters(device);
    EXPECT_EQ(counters.drawIndexedPrimitive, 2u);
    EXPECT_EQ(counters.primitivesDrawn, 1000u * 2 + 2);
    EXPECT_EQ(At(pixels, PixelX(-4), PixelY(0)), 0xFF0000u);
    EXPECT_EQ(At(pixels, PixelX(5), PixelY(3)), 0x00FF00u);
}

TEST_F(ParticleRenderTest, DrawingNeitherAgesNorMovesParticles) {
    LoadEngine("Brief\n1, 0\n2, 0.03, 1, 0.02\n0, 1, 1, 1, 1, 0, 1\n0.1, 1, 1, 1, 1, 0, 1\n");
    cPEEmitter* brief = StartAt("Brief", 1.0f, 0, 0);
    engine->Frame(0.02f);
    for (int frame = 0; frame < 20; ++frame) Draw();
    ASSERT_TRUE(engine->IsValidEmitter(brief));
    EXPECT_EQ(engine->GetSystems().front().GetParticleCount(), 1);
    // Only the world's steps age it: 0.1 s of steps end it.
    for (int step = 0; step < 5; ++step) engine->Frame(0.02f);
    EXPECT_FALSE(engine->IsValidEmitter(brief));
    EXPECT_EQ(At(Draw(), PixelX(0), PixelY(0)), 0u);
}

}  // namespace
