#include "tests/game/InGameFixture.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"
#include "game/RTSGameView.h"
#include "platform/testing.h"
#include "tests/support/PngFile.h"
#include "world/RTSGameLevel.h"

namespace {

struct Rgb {
    int r, g, b;
};

class InGamePictureTest : public InGameTest {
protected:
    // The camera's target straight over the point, the frame drawn.
    void LookAt(float x, float y) {
        D3DXVECTOR3& p = mission->cameraTarget->Pos();
        mission->cameraTarget->SetPos(x, y, p.z);
        mission->cameraTarget->Update(0.0f);
        mission->camera->Update(0.0f);
        RenderFrame();
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &w, &h));
        width = int(w);
    }
    // The back-buffer pixel where the world point is drawn.
    Rgb PixelOf(float x, float y, float z) {
        D3DXMATRIX m;
        D3DXMatrixMultiply(&m, &mission->camera->view, &mission->camera->projection);
        D3DXVECTOR3 world(x, y, z), ndc;
        D3DXVec3TransformCoord(&ndc, &world, &m);
        const RTSGameView& v = *mission->view;
        const int px = int(v.left + (ndc.x + 1.0f) * 0.5f * float(v.right - v.left));
        const int py = int(v.top + (1.0f - ndc.y) * 0.5f * float(v.bottom - v.top));
        const uint32_t c = pixels[size_t(py) * size_t(width) + size_t(px)];
        return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
    }
    float Ground(float x, float y) { return mission->level->GetHeight(x, y); }

    std::vector<uint32_t> pixels;
    int width = 0;
};

TEST_F(InGamePictureTest, TerrainWaterAndBothSidesBasesAreWhereTheLevelPutsThem) {
    ASSERT_NE(Load("data\\campaign\\mission_2.sav"), nullptr);
    // The human base at (12, 12): a blue headquarters (sampled off its dome) on lit ground.
    LookAt(12.0f, 12.0f);
    testsupport::SavePng(testsupport::ScreenshotPath("mission-human-base"), pixels, unsigned(width),
                         unsigned(pixels.size() / size_t(width)));
    const Rgb hq = PixelOf(11.3f, 11.3f, Ground(11.3f, 11.3f) - 3.0f);
    EXPECT_GT(hq.b, hq.r + 40) << "human headquarters " << hq.r << "," << hq.g << "," << hq.b;
    const Rgb ground = PixelOf(6.0f, 18.0f, Ground(6.0f, 18.0f));
    EXPECT_GT(ground.r + ground.g + ground.b, 60) << "terrain";

    // The Robot base at (52, 52): grey steel.
    LookAt(52.0f, 52.0f);
    testsupport::SavePng(testsupport::ScreenshotPath("mission-robot-base"), pixels, unsigned(width),
                         unsigned(pixels.size() / size_t(width)));
    const Rgb robot = PixelOf(51.3f, 51.3f, Ground(51.3f, 51.3f) - 3.0f);
    EXPECT_LT(std::abs(robot.r - robot.b), 40) << "robot headquarters " << robot.r << "," << robot.g << "," << robot.b;
    EXPECT_GT(robot.r + robot.g + robot.b, 200) << "robot headquarters";

    // The basin at (48, 14) lies under water.
    LookAt(48.0f, 14.0f);
    testsupport::SavePng(testsupport::ScreenshotPath("mission-water"), pixels, unsigned(width),
                         unsigned(pixels.size() / size_t(width)));
    ASSERT_GT(Ground(48.0f, 14.0f), 0.0f);  // z down: the bed lies below the surface at 0
    const Rgb water = PixelOf(48.0f, 14.0f, 0.0f);
    EXPECT_GT(water.b, water.r) << "water " << water.r << "," << water.g << "," << water.b;
}

}  // namespace
