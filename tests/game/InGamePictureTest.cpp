#include "tests/game/InGameFixture.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"
#include "game/RTSGameView.h"
#include "platform/testing.h"
#include "tests/support/MathExpect.h"
#include "tests/support/PngFile.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"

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

    // Whether the unit shows where it stands: its pixel changes once the
    // level no longer files it on the map.
    bool UnitShows(RTSUnit* unit) {
        const D3DXVECTOR3 at = unit->Pos();
        LookAt(at.x, at.y);
        const Rgb seen = PixelOf(at.x, at.y, at.z);
        mission->level->RemoveObject(unit);
        LookAt(at.x, at.y);
        const Rgb hidden = PixelOf(at.x, at.y, at.z);
        mission->level->AddObject(unit);
        return std::abs(seen.r - hidden.r) + std::abs(seen.g - hidden.g) + std::abs(seen.b - hidden.b) > 30;
    }
    RTSUnit* FirstUnitOf(int player) {
        for (unsigned int id : mission->level->players[size_t(player)]->owned_objects)
            if (RTSUnit* unit = mission->level->objectManager->GetUnit(id)) return unit;
        return nullptr;
    }

    std::vector<uint32_t> pixels;
    int width = 0;
};

TEST_F(InGamePictureTest, TerrainWaterAndBothSidesBasesAreWhereTheLevelPutsThem) {
    ASSERT_NE(Load("data\\campaign\\mission_2.sav"), nullptr);
    // The human base at (12, 12): a blue headquarters (sampled off its dome) on lit ground.
    LookAt(12.0f, 12.0f);
    testsupport::SavePng(testsupport::PictureFolder() + "/mission-human-base.png", pixels, unsigned(width),
                         unsigned(pixels.size() / size_t(width)));
    const Rgb hq = PixelOf(11.3f, 11.3f, Ground(11.3f, 11.3f) - 3.0f);
    EXPECT_GT(hq.b, hq.r + 40) << "human headquarters " << hq.r << "," << hq.g << "," << hq.b;
    const Rgb ground = PixelOf(6.0f, 18.0f, Ground(6.0f, 18.0f));
    EXPECT_GT(ground.r + ground.g + ground.b, 60) << "terrain";

    // The Robot base at (52, 52): grey steel.
    LookAt(52.0f, 52.0f);
    testsupport::SavePng(testsupport::PictureFolder() + "/mission-robot-base.png", pixels, unsigned(width),
                         unsigned(pixels.size() / size_t(width)));
    const Rgb robot = PixelOf(51.3f, 51.3f, Ground(51.3f, 51.3f) - 3.0f);
    EXPECT_LT(std::abs(robot.r - robot.b), 40) << "robot headquarters " << robot.r << "," << robot.g << "," << robot.b;
    EXPECT_GT(robot.r + robot.g + robot.b, 200) << "robot headquarters";

    // The basin at (48, 14) lies under water.
    LookAt(48.0f, 14.0f);
    testsupport::SavePng(testsupport::PictureFolder() + "/mission-water.png", pixels, unsigned(width),
                         unsigned(pixels.size() / size_t(width)));
    ASSERT_GT(Ground(48.0f, 14.0f), 0.0f);  // z down: the bed lies below the surface at 0
    const Rgb water = PixelOf(48.0f, 14.0f, 0.0f);
    EXPECT_GT(water.b, water.r) << "water " << water.r << "," << water.g << "," << water.b;

    // A unit of each side stands where the level put it.
    for (int player : {0, 1}) {
        RTSUnit* unit = FirstUnitOf(player);
        ASSERT_NE(unit, nullptr) << player;
        EXPECT_TRUE(UnitShows(unit)) << "a unit of player " << player;
    }
}

TEST_F(InGamePictureTest, ThePickRayThroughTheCursorHitsTheTileUnderIt) {
    ASSERT_NE(Load("data\\campaign\\mission_1.sav"), nullptr);
    LookAt(30.0f, 30.0f);  // the pick looks among the leaves the frame drew
    HWND window = d3d->GetMainWindow();
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    const RTSGameView& v = *mission->view;
    const float W = float(display.kWidth), H = float(display.kHeight);
    const float cw = float(client.right), ch = float(client.bottom);
    for (auto [fx, fy] : {std::pair{0.4f, 0.5f}, std::pair{0.2f, 0.3f}, std::pair{0.7f, 0.8f}}) {
        const int x = int(fx * cw), y = int(fy * ch);
        mission->ProcessMouseEvent(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        const float u = ((W / cw) * float(x) - v.left) / float(v.right - v.left);
        const float vv = 1.0f - ((H / ch) * float(y) - v.top) / float(v.bottom - v.top);
        EXPECT_NEAR(mission->cursorU, u, 1e-5f);
        EXPECT_NEAR(mission->cursorV, vv, 1e-5f);
        ASSERT_TRUE(mission->cursorOverView);
        ExpectVector(mission->rayOrigin, mission->camera->eye, "the ray starts at the eye", 1e-3f);

        // March along the ray to the ground: that tile is the one picked.
        D3DXVECTOR3 p = mission->rayOrigin;
        D3DXVECTOR3 step = mission->rayDirection * (0.01f / D3DXVec3Length(&mission->rayDirection));
        while (p.z < Ground(p.x, p.y)) p += step;
        unsigned short tx = 0, ty = 0;
        ASSERT_TRUE(mission->level->PickTile(mission->rayOrigin, mission->rayDirection, tx, ty));
        EXPECT_EQ(tx, (unsigned short)p.x) << fx << "," << fy;
        EXPECT_EQ(ty, (unsigned short)p.y) << fx << "," << fy;
    }
    // Outside the view (over the control panel) there is no ray.
    mission->ProcessMouseEvent(WM_MOUSEMOVE, 0, MAKELPARAM(int(0.9f * cw), int(0.5f * ch)));
    EXPECT_FALSE(mission->cursorOverView);
}

}  // namespace
