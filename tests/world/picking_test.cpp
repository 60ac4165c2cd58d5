// Picking with the game's pick ray, built from a camera through a point of
// the screen as the in-game state builds it (not of unit length): the first
// object whose real mesh the ray hits in the scan of leaves row by row, and
// the tile of the nearest terrain it hits, at the map's edges too.
#include "engine/Camera.h"
#include "tests/world/level_fixture.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 64 x 64 tiles of 16-tile leaves, the ground at z 0 but for a hill 4 high
// on tiles x 40 .. 43, y 20 .. 23.
terrain_test::MapShape PickMap() {
    terrain_test::MapShape shape;
    shape.log2Map = 6;
    shape.log2Leaf = 4;
    shape.minZ = [](unsigned int, unsigned int) { return -4.0f; };
    shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) {
        return static_cast<uint8_t>(gx >= 40 && gx <= 44 && gy >= 20 && gy <= 24 ? 0 : 8);
    };
    shape.ground = [](unsigned int, unsigned int) { return uint8_t{1}; };
    return shape;
}

class PickingTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeLevel());
        ASSERT_TRUE(level->LoadData()) << "the data set's types and meshes";
        ASSERT_TRUE(LoadShape(PickMap()));
        manager = level->objectManager;
        ASSERT_TRUE(level->OnLostDevice(0)) << "the meshes are made for the device";
        // Every leaf counts as seen by the last frame.
        level->visibleLeaves.assign(level->leafGrid, level->leafGrid + level->leavesPerSide * level->leavesPerSide);
        camera.SetProjectionParameters(0.785f, 4.0f / 3.0f, 0.5f, 500.0f);
    }

    // The camera at eye looking at the point, the map's up (-z) above.
    void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
        D3DXVECTOR3 forward = at - eye;
        D3DXVec3Normalize(&forward, &forward);
        D3DXVECTOR3 up(0, 0, -1);
        // Looking straight down, the top of the view points along +y.
        if (std::fabs(forward.z) > 0.999f) up = D3DXVECTOR3(0, 1, 0);
        up -= forward * D3DXVec3Dot(&up, &forward);
        D3DXVec3Normalize(&up, &up);
        D3DXVECTOR3 down = -up, side;
        D3DXVec3Cross(&side, &down, &forward);
        D3DXMATRIX turn;
        D3DXMatrixIdentity(&turn);
        turn._11 = forward.x, turn._12 = forward.y, turn._13 = forward.z;
        turn._21 = side.x, turn._22 = side.y, turn._23 = side.z;
        turn._31 = down.x, turn._32 = down.y, turn._33 = down.z;
        camera.SetPos(eye.x, eye.y, eye.z);
        camera.SetRot(turn);
        camera.Update(0);
    }

    // The ray through the view point (u, v), 0 .. 1 from the lower left.
    void Ray(float u, float v) {
        D3DXMATRIX inverse;
        D3DXMatrixInverse(&inverse, nullptr, &camera.view);
        const float px = (2 * u - 1) / camera.projection._11, py = (2 * v - 1) / camera.projection._22;
        origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
        direction = D3DXVECTOR3(px * inverse._11 + py * inverse._21 + inverse._31,
                                px * inverse._12 + py * inverse._22 + inverse._32,
                                px * inverse._13 + py * inverse._23 + inverse._33);
    }

    // A finished object of the data set's type with (x, y) its first tile.
    RTSGameObject* Place(const char* typeName, int x, int y) {
        const int type = manager->GetType(typeName);
        const TypeInfo* info = manager->GetInfo(type);
        RTSGameObject* object = manager->CreateInstance(type);
        object->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + info->dimensions.x),
                        static_cast<unsigned short>(y), static_cast<unsigned short>(y + info->dimensions.y));
        object->SetPos(x + info->dimensions.x / 2.0f, y + info->dimensions.y / 2.0f, 0.0f);
        level->AddObject(object);
        return object;
    }

    bool Tile(unsigned short& x, unsigned short& y) { return level->PickTile(origin, direction, x, y); }

    RTSGameObjectManager* manager = nullptr;
    Camera camera;
    D3DXVECTOR3 origin, direction;
};

TEST_F(PickingTest, TheRayThroughTheMiddleOfTheViewPicksTheTileLookedAt) {
    const struct {
        const char* what;
        D3DXVECTOR3 eye, at;
        int x, y;
    } cases[] = {
        {"straight down", {10.5f, 10.5f, -30}, {10.5f, 10.5f, 0}, 10, 10},
        {"tilted", {5, 50, -12}, {20.5f, 30.5f, 0}, 20, 30},
        {"over the hill", {42, 60, -6}, {42, 10, 0}, 42, 24},
        {"the map's first tile", {-6, -6, -10}, {0.25f, 0.25f, 0}, 0, 0},
        {"the map's last tile", {70, 70, -10}, {63.75f, 63.75f, 0}, 63, 63},
        {"the last column", {70, 30, -10}, {63.9f, 30.5f, 0}, 63, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Look(c.eye, c.at);
        Ray(0.5f, 0.5f);
        EXPECT_GT(D3DXVec3Length(&direction), 0.99f);
        unsigned short x = 999, y = 999;
        ASSERT_TRUE(Tile(x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(PickingTest, ARayThatMissesTheTerrainPicksNoTileAndLeavesTheTileAlone) {
    const struct {
        const char* what;
        D3DXVECTOR3 eye, at;
    } cases[] = {
        {"looking up", {10, 10, -5}, {12, 12, -20}},
        {"past the map's far corner", {70, 70, -10}, {90, 90, -8}},
        {"just past the last column", {50, 30.5f, -10}, {64.5f, 30.5f, 0}},
        {"beside the map", {-10, 30, -3}, {-30, 30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Look(c.eye, c.at);
        Ray(0.5f, 0.5f);
        unsigned short x = 7, y = 9;
        EXPECT_FALSE(Tile(x, y));
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
    }
    level->visibleLeaves.clear();
    Look({10.5f, 10.5f, -30}, {10.5f, 10.5f, 0});
    Ray(0.5f, 0.5f);
    unsigned short x = 7, y = 9;
    EXPECT_FALSE(Tile(x, y)) << "nothing seen, nothing picked";
}

TEST_F(PickingTest, TheFirstObjectInTheScanOfLeafRowsIsPickedNotTheNearest) {
    RTSGameObject* far = Place("Human HQ", 15, 7);     // leaf row 0
    RTSGameObject* near = Place("Human HQ", 15, 23);   // leaf row 1, nearer the camera
    // Level through both middles, toward -y.
    Look({16.5f, 40, -2.1f}, {16.5f, 0, -1.9f});
    Ray(0.5f, 0.5f);
    ASSERT_TRUE(near->TestRayIntersects(origin, direction));
    ASSERT_TRUE(far->TestRayIntersects(origin, direction));
    EXPECT_EQ(level->PickObject(origin, direction), far);

    // Beside both meshes the ray finds nothing, though it crosses their leaves.
    Ray(0.9f, 0.5f);
    EXPECT_EQ(level->PickObject(origin, direction), nullptr);
}

TEST_F(PickingTest, AnObjectUnderTheCursorFarFromAShallowCameraIsPicked) {
    // The ray is of unit length and falls slowly: the point origin +
    // direction x (-origin z) lies only six tiles out, three leaf rows short
    // of the building under the cursor.
    RTSGameObject* hq = Place("Human HQ", 7, 3);
    Look({8.5f, 60, -6}, {8.5f, 4.5f, -1.5f});
    Ray(0.5f, 0.5f);
    ASSERT_TRUE(hq->TestRayIntersects(origin, direction));
    EXPECT_EQ(level->PickObject(origin, direction), hq);
}

TEST_F(PickingTest, ObjectsAtTheMapsEdgesArePickedFromOutsideTheMap) {
    const struct {
        const char* what;
        int x, y;
        D3DXVECTOR3 eye;
    } cases[] = {
        {"the first corner", 0, 0, {-8, -8, -6}},
        {"the last corner", 63, 63, {72, 72, -6}},
        {"the last column", 63, 20, {75, 20.5f, -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RTSGameObject* tower = Place("Human Tower", c.x, c.y);
        Look(c.eye, tower->Pos());
        Ray(0.5f, 0.5f);
        EXPECT_EQ(level->PickObject(origin, direction), tower);
        level->RemoveObject(tower);
        manager->DeleteInstance(tower);
    }
}

}  // namespace

namespace {

TEST_F(PickingTest, OnAMapOfWiderVertexSpacingTheTileIsTheWorldPointOverTheSpacing) {
    folder.Write("data/maps/wide.lev", leveltest::MapFileBytes(PickMap(), leveltest::TestLight(), LevFile::VERSION, 2.0f));
    ASSERT_TRUE(level->LoadFromFile("wide"));
    level->visibleLeaves.assign(level->leafGrid, level->leafGrid + level->leavesPerSide * level->leavesPerSide);
    // Far out, where the leaves' boxes in vertex units would end.
    Look({90, 110, -12}, {101, 121, 0});
    Ray(0.5f, 0.5f);
    unsigned short x = 0, y = 0;
    ASSERT_TRUE(Tile(x, y));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
}

}  // namespace
