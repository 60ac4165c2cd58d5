// The level's overlays drawn over a black screen and read back: selection
// boxes with their health bars, the placement footprint with its arrow,
// chunk outlines and the selected units' paths. The pictures are saved for
// people to look at.
#include "tests/world/level_fixture.h"

#include "engine/Camera.h"
#include "engine/terrain/QuadTree.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PngFile.h"
#include "world/ObjectSelection.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace leveltest;

namespace {

// The selection as the world sees it, held in a plain list.
class ListSelection : public ObjectSelection {
public:
    int Count() const override { return static_cast<int>(objects.size()); }
    RTSGameObject* Get(int i) const override { return i >= 0 && i < Count() ? objects[size_t(i)] : nullptr; }
    void ObjectDestroyed(RTSGameObject*) override {}
    std::vector<RTSGameObject*> objects;
};

struct Rgb {
    int r, g, b;
};

class Overlays : public LevelTest {
protected:
    // A 32 x 32 map of two leaves a side at height -0.5, one vertex at (20, 6)
    // just under water; the camera looks straight down on its middle so that
    // the map fills the screen's height.
    bool Make(platform::testing::Renderer renderer) {
        if (!MakeLevel("data\\Textures\\Game Textures.dat", renderer)) return false;
        terrain_test::MapShape shape;
        shape.minZ = [](unsigned int, unsigned int) { return -0.5f; };
        shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) {
            return uint8_t(gx == 20 && gy == 6 ? 2 : 0);
        };
        if (!level->LoadData() || !LoadShape(shape) || !level->OnLostDevice(0)) return false;
        device = d3d->GetDevice(0);
        const D3DXVECTOR3 eye(16, 16, -22), at(16, 16, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
        D3DVIEWPORT8 viewport;
        device->GetViewport(&viewport);
        width = viewport.Width;
        height = viewport.Height;
        camera.SetProjectionParameters(D3DX_PI / 2, float(width) / float(height), 1.0f, 2000.0f);
        device->SetTransform(D3DTS_VIEW, &camera.view);
        device->SetTransform(D3DTS_PROJECTION, &camera.projection);
        device->SetTransform(D3DTS_WORLD, &level->terrainMatrix);
        return true;
    }

    RTSGameObject* Make(const char* typeName, int x, int y, int health = -1) {
        const int type = level->objectManager->GetType(typeName);
        const TypeInfo* info = level->objectManager->GetInfo(type);
        RTSGameObject* object = level->objectManager->CreateInstance(type);
        object->SetArea(uint16_t(x), uint16_t(x + info->dimensions.x), uint16_t(y), uint16_t(y + info->dimensions.y));
        object->SetPos(x + info->dimensions.x / 2.0f, y + info->dimensions.y / 2.0f, level->GetHeight(x + 0.5f, y + 0.5f));
        if (health >= 0) object->health = health;
        level->AddObject(object);
        return object;
    }

    template <class Draw>
    void Frame(Draw draw) {
        platform::testing::ResetDeviceCounters(device);
        d3d->BeginScene(0);
        d3d->Clear(0, 0xFF000000);
        draw();
        d3d->EndScene(0);
        UINT w = 0, h = 0;
        pixels.clear();
        ASSERT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &w, &h));
    }

    void Save(const char* name) {
        testsupport::SavePng(testsupport::PictureFolder() + "/" + name + ".png", pixels, width, height);
    }

    // The pixel where a world point lands; z on the ground unless given.
    Rgb At(float x, float y) { return At(x, y, level->GetHeight(x, y)); }
    Rgb At(float x, float y, float z) {
        D3DVIEWPORT8 viewport{0, 0, width, height, 0.0f, 1.0f};
        D3DXVECTOR3 out, world(x, y, z);
        D3DXVec3Project(&out, &world, &viewport, &camera.projection, &camera.view, &level->terrainMatrix);
        if (out.x < 0 || out.y < 0 || out.x >= float(width) || out.y >= float(height)) {
            ADD_FAILURE() << "(" << x << ", " << y << ") is off the screen";
            return Rgb{-1, -1, -1};
        }
        const uint32_t p = pixels[size_t(out.y) * width + size_t(out.x)];
        return Rgb{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }

    uint64_t Primitives() { return platform::testing::GetDeviceCounters(device).primitivesDrawn; }

    IDirect3DDevice8* device = nullptr;
    Camera camera;
    unsigned width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ListSelection selection;
};

bool Near(int value, int expected) { return std::abs(value - expected) <= 3; }

}  // namespace

TEST_F(Overlays, SelectedObjectsGetAWhiteBoxAndABarColouredByTheirHealth) {
    if (!Make(platform::testing::Renderer::OpenGL)) GTEST_SKIP() << "no OpenGL device here";
    RTSGameObject* full = Make("Human HQ", 4, 4);
    RTSGameObject* half = Make("Human Factory", 10, 4);
    RTSGameObject* low = Make("Human Works", 16, 4);
    half->health = level->objectManager->GetInfo(half->type)->hp / 2;
    low->health = level->objectManager->GetInfo(low->type)->hp / 5;
    selection.objects = {full, half, low};
    Frame([&] { level->RenderSelectedItems(&camera, 0, &selection); });
    Save("overlay-selection");

    // The box's left edge, a line one pixel wide, white at alpha 0x7F over black.
    const float z = full->Pos().z;
    int brightest = 0;
    for (float dx = -0.1f; dx <= 0.1f; dx += 0.01f) brightest = std::max(brightest, At(4.0f + dx, 5.5f, z).g);
    EXPECT_TRUE(Near(brightest, 127)) << brightest;
    // Bars along the boxes' lower edges (y - h/2 .. + 0.13): green, yellow, red.
    const Rgb green = At(5.5f, 4.09f, z), yellow = At(10.7f, 4.09f, half->Pos().z), red = At(16.3f, 4.09f, low->Pos().z);
    EXPECT_TRUE(Near(green.r, 0) && Near(green.g, 127) && green.b < 3) << green.r << "," << green.g;
    EXPECT_TRUE(Near(yellow.r, 127) && Near(yellow.g, 127)) << yellow.r << "," << yellow.g;
    EXPECT_TRUE(Near(red.r, 127) && Near(red.g, 51)) << red.r << "," << red.g;  // f 0.2: green 102 at alpha 0x7F
    // A fifth of a bar ends well before the box's middle.
    const Rgb beyond = At(17.8f, 4.09f, low->Pos().z);
    EXPECT_LT(beyond.r, 20);
}

TEST_F(Overlays, HealthBarsStayInsideTheBoxWhateverTheTypeSays) {
    if (!Make(platform::testing::Renderer::Null)) GTEST_SKIP();
    RTSGameObject* tank = Make("Human Tank", 8, 8);
    selection.objects = {tank};
    TypeInfo* info = level->objectManager->GetInfo(tank->type);
    // No hit points in the type, health past them, health below zero: a
    // bar drawn without a number that is no number.
    for (auto [hp, health] : {std::pair{0, 10}, std::pair{100, 250}, std::pair{100, -40}}) {
        info->hp = hp;
        tank->health = health;
        Frame([&] { level->RenderSelectedItems(&camera, 0, &selection); });
        EXPECT_EQ(Primitives(), 4u + 2u) << "four box lines and two bar triangles";
    }
}

TEST_F(Overlays, AnEmptySelectionDrawsAndLogsNothing) {
    LogCapture log("overlay-log.txt");
    if (!Make(platform::testing::Renderer::Null)) GTEST_SKIP();
    Frame([&] { level->RenderSelectedItems(&camera, 0, &selection); });
    EXPECT_EQ(Primitives(), 0u);
    // Without a map the overlays say why.
    RTSGameLevel bare(nullptr, nullptr);
    selection.objects = {nullptr};
    bare.RenderSelectedItems(&camera, 0, &selection);
    bare.RenderPaths(&camera, &selection, 0);
    bare.RenderPlacementArea(&camera, 0, 0, 1, 1, 0);
    bare.RenderChunkOutlines(&camera, 0);
    EXPECT_TRUE(log.Has("RTSGameLevel::RenderSelectedItems : no device"));
    EXPECT_TRUE(log.Has("RTSGameLevel::RenderPaths : no device"));
    EXPECT_TRUE(log.Has("RTSGameLevel::RenderHighlightedArea : no device"));
    EXPECT_TRUE(log.Has("RTSGameLevel::RenderChunkOutlines : no device"));
}

TEST_F(Overlays, PlacementShowsFreeTilesGreenBlockedTilesRedAndTheFacing) {
    if (!Make(platform::testing::Renderer::OpenGL)) GTEST_SKIP() << "no OpenGL device here";
    const int factory = level->objectManager->GetType("Human Factory");  // 3 x 3
    Make("Human Tank", 5, 5);
    Frame([&] {
        level->RenderPlacementArea(&camera, 0, factory, 4, 4, 0);
        level->RenderPlacementArea(&camera, 0, factory, 18, 5, 1);  // touches the wet vertex (20, 6)
    });
    Save("overlay-placement");
    const Rgb free = At(4.5f, 4.5f), taken = At(5.5f, 5.5f);
    EXPECT_TRUE(Near(free.r, 0) && Near(free.g, 76)) << free.r << "," << free.g;  // 0x8F at alpha 0x88
    EXPECT_TRUE(Near(taken.r, 76) && Near(taken.g, 0)) << taken.r << "," << taken.g;
    // Only the four tiles round the wet vertex are red.
    EXPECT_GT(At(19.5f, 5.5f).r, 60);
    EXPECT_GT(At(20.5f, 6.5f).r, 60);
    EXPECT_GT(At(18.5f, 7.5f).g, 60);
    // The arrow's head on the far corner tile (6, 6), pointing along +x: blue.
    const Rgb head = At(6.85f, 6.5f);
    EXPECT_GT(head.b, 80) << head.r << "," << head.g << "," << head.b;
}

TEST_F(Overlays, FootprintsAreCutAtTheMapsEdgeAndTurnedByTheFacing) {
    if (!Make(platform::testing::Renderer::Null)) GTEST_SKIP();
    const int depot = level->objectManager->GetType("Human Depot");  // 2 x 2
    TypeInfo* info = level->objectManager->GetInfo(depot);
    info->dimensions.x = 3;
    info->dimensions.y = 2;
    struct Case {
        int x, y, facing;
        uint64_t tiles;
    };
    for (const Case& c : {Case{4, 4, 0, 6}, Case{4, 4, 1, 6}, Case{30, 4, 0, 4}, Case{31, 31, 3, 1}, Case{-1, 4, 1, 3}}) {
        Frame([&] { level->RenderPlacementArea(&camera, 0, depot, c.x, c.y, c.facing); });
        EXPECT_EQ(Primitives(), c.tiles * 2 + 3) << c.x << "," << c.y << " facing " << c.facing;
    }
    // A type the manager does not know places nothing.
    Frame([&] { level->RenderPlacementArea(&camera, 0, -1, 4, 4, 0); });
    EXPECT_EQ(Primitives(), 0u);
}

TEST_F(Overlays, EveryVisibleLeafGetsItsOutline) {
    if (!Make(platform::testing::Renderer::Null)) GTEST_SKIP();
    Frame([&] { level->RenderChunkOutlines(&camera, 0); });
    EXPECT_EQ(Primitives(), 0u) << "no leaf seen yet";
    level->root->AddCamera();
    int triangles = 0, chunks = 0;
    level->Render(&camera, 0, triangles, chunks);
    ASSERT_EQ(level->visibleLeaves.size(), 4u);
    Frame([&] { level->RenderChunkOutlines(&camera, 0); });
    EXPECT_EQ(Primitives(), 16u);
}

TEST_F(Overlays, OwnUnitsPathsShowSquaresAndDashesInTheirColours) {
    if (!Make(platform::testing::Renderer::OpenGL)) GTEST_SKIP() << "no OpenGL device here";
    DWORD now = 0;
    platform::testing::SetTickSource([&] { return now; });
    auto* human = new RTSPlayer(1, level.get());
    auto* other = new RTSPlayer(2, level.get());
    level->RegisterPlayer(human, false);
    level->RegisterPlayer(other, false);
    auto* walker = dynamic_cast<RTSUnit*>(Make("Human Scout", 4, 10));
    auto* patroller = dynamic_cast<RTSUnit*>(Make("Human Scout", 4, 20));
    auto* enemy = dynamic_cast<RTSUnit*>(Make("Human Scout", 4, 26));
    ASSERT_TRUE(walker && patroller && enemy);
    walker->SetPlayer(human);
    patroller->SetPlayer(human);
    enemy->SetPlayer(other);
    human->NotifyOwnGameObjectCreated(walker);
    human->NotifyOwnGameObjectCreated(patroller);
    other->NotifyOwnGameObjectCreated(enemy);
    ASSERT_TRUE(level->pathFinder.GeneratePath(walker, 14, 10));
    ASSERT_TRUE(level->pathFinder.GeneratePath(patroller, 14, 20));
    level->pathFinder.Repeat(patroller, true);
    ASSERT_TRUE(level->pathFinder.GeneratePath(enemy, 14, 26));
    selection.objects = {walker, patroller, enemy};
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    Save("overlay-paths");

    // Inactive cursors: whole-tile squares; dashes from the waypoint's middle, one a tile.
    const Rgb square = At(4.1f, 10.1f, level->GetHeight(4.1f, 10.1f) - 0.1f);
    EXPECT_TRUE(Near(square.r, 8) && Near(square.g, 64) && Near(square.b, 8)) << square.r << "," << square.g;
    const Rgb green = At(6.5f, 10.5f), yellow = At(6.5f, 20.5f), gap = At(7.0f, 10.5f);
    EXPECT_TRUE(Near(green.r, 0) && Near(green.g, 59)) << green.r << "," << green.g;
    EXPECT_TRUE(Near(yellow.r, 59) && Near(yellow.g, 59)) << yellow.r << "," << yellow.g;
    EXPECT_LT(gap.g, 10) << "between two dashes";
    // The enemy's path is not shown.
    EXPECT_LT(At(6.5f, 26.5f).g, 5);

    // Half a second into an active walk the dashes have moved half a tile on.
    level->pathFinder.Activate(walker);
    now = 500;
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    EXPECT_GT(At(7.0f, 10.5f).g, 40);
    platform::testing::SetTickSource(nullptr);
}

TEST_F(Overlays, PathsOfNoPlayerOrOfAPathThatHasGoneDrawNothing) {
    if (!Make(platform::testing::Renderer::Null)) GTEST_SKIP();
    auto* scout = dynamic_cast<RTSUnit*>(Make("Human Scout", 4, 10));
    selection.objects = {scout};
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    EXPECT_EQ(Primitives(), 0u) << "a level without players";
    auto* human = new RTSPlayer(1, level.get());
    level->RegisterPlayer(human, false);
    scout->SetPlayer(human);
    human->NotifyOwnGameObjectCreated(scout);
    ASSERT_TRUE(level->pathFinder.GeneratePath(scout, 14, 10));
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    EXPECT_GT(Primitives(), 0u);
    level->pathFinder.FindPathLocation(scout)->path_id = 9999;
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    EXPECT_EQ(Primitives(), 0u);
}

TEST_F(Overlays, ALoopShowsNoSquareOnItsClosingWaypointAndFullBuffersAreDrawnInBatches) {
    if (!Make(platform::testing::Renderer::OpenGL)) GTEST_SKIP() << "no OpenGL device here";
    platform::testing::SetTickSource([] { return DWORD(0); });
    auto* human = new RTSPlayer(1, level.get());
    level->RegisterPlayer(human, false);
    auto* scout = dynamic_cast<RTSUnit*>(Make("Human Scout", 4, 10));
    ASSERT_NE(scout, nullptr);
    scout->SetPlayer(human);
    human->NotifyOwnGameObjectCreated(scout);
    // Out along a row and back to where the path began, which closes it.
    ASSERT_TRUE(level->pathFinder.GeneratePath(scout, 14, 10));
    IPathData* path = level->pathFinder.GetPath(level->pathFinder.FindPathLocation(scout)->path_id);
    ASSERT_NE(path, nullptr);
    unsigned short fx = 0, fy = 0;
    ASSERT_TRUE(path->GetWaypoint(0, fx, fy));
    for (int x = 13; x >= fx; --x) path->AddPoint(static_cast<unsigned short>(x), fy);
    path->AddWaypoint();
    ASSERT_TRUE(path->IsLoop()) << fx << "," << fy << " " << path->GetNumWaypoints();
    selection.objects = {scout};
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    // One square of alpha 64 on the first waypoint, not a second over it.
    const Rgb first = At(fx + 0.1f, fy + 0.1f, level->GetHeight(fx + 0.1f, fy + 0.1f) - 0.1f);
    EXPECT_TRUE(Near(first.g, 64)) << first.r << "," << first.g;
    const uint64_t calls = platform::testing::GetDeviceCounters(device).drawIndexedPrimitive;
    const uint64_t triangles = Primitives();
    EXPECT_EQ(calls, 1u);

    // Buffers of room for three shapes: every shape still drawn, three a call.
    const unsigned short vertices = level->vbSize;
    level->vbSize = 12;
    Frame([&] { level->RenderPaths(&camera, &selection, 0); });
    level->vbSize = vertices;
    EXPECT_EQ(Primitives(), triangles);
    EXPECT_EQ(platform::testing::GetDeviceCounters(device).drawIndexedPrimitive, (triangles / 2 + 2) / 3);
    platform::testing::SetTickSource(nullptr);
}
