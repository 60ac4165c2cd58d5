// Objects on the map: filing by leaf and tile, the occupancy of overlapping
// objects, moves between leaves and setting objects on the ground.
#include "tests/world/level_fixture.h"

#include "particles/cParticleEngine.h"
#include "world/InGameNotice.h"
#include "world/LeafObjectsInfo.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace leveltest;

namespace {

// 64 x 64 tiles in 4 x 4 leaves of 16, dry everywhere; the last column of
// leaves falls by one unit per tile toward +x.
terrain_test::MapShape SlopedMap() {
    // Heights are counted from minZ, and z grows downward, so a larger height value means lower
    // ground. Example: gx 56 gives 8, so the ground there lies at z = -40 + 8 = -32. Columns below
    // 48 stay flat at -40, which gives the tests both level and sloping ground on one map.
    terrain_test::MapShape shape;
    shape.log2Map = 6;
    shape.log2Leaf = 4;
    shape.hspace = 1.0f;
    shape.minZ = [](unsigned int, unsigned int) { return -40.0f; };
    shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int) {
        return static_cast<uint8_t>(gx >= 48 ? gx - 48 : 0);
    };
    return shape;
}

// Fixture with a loaded level and the sloped map. Its helpers read the leaf lists directly, so a
// test can compare where an object is filed with what the tile lookups report.
class LevelObjects : public LevelTest {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so no test runs
        // on a level that is only partly built.
        ASSERT_TRUE(MakeLevel());
        ASSERT_TRUE(level->LoadData());
        ASSERT_TRUE(LoadShape(SlopedMap()));
    }

    // A new object of type 0 covering the area, standing at its middle.
    RTSGameObject* Make(Area area) {
        // The object is only created and placed here. It reaches a leaf list and occupies tiles
        // once the test calls AddObject or ObjectUpdated, which lets tests start from an unfiled
        // object.
        RTSGameObject* object = level->objectManager->CreateInstance(0);
        EXPECT_NE(object, nullptr);
        object->Area = area;
        // X2 and Y2 are exclusive, so the mean of the bounds is the true middle: {56, 57} gives
        // 56.5, the centre of tile 56. The z of 0 is provisional, since AddObject sets the object
        // on the ground.
        object->SetPos(0.5f * (area.X1 + area.X2), 0.5f * (area.Y1 + area.Y2), 0.0f);
        return object;
    }

    // The leaves whose lists hold the object.
    std::vector<unsigned int> LeavesOf(RTSGameObject* object) const {
        std::vector<unsigned int> found;
        // Yields leaf indices in ascending order, each at most once. A leaf that lists the object
        // twice looks the same as one that lists it once; Entries tells the two apart.
        for (unsigned int k = 0; k < level->leafObjects.size(); ++k) {
            const auto& list = level->leafObjects[k].objects;
            if (std::find(list.begin(), list.end(), object) != list.end()) found.push_back(k);
        }
        return found;
    }

    // How many entries of all the leaf lists point at the object.
    size_t Entries(RTSGameObject* object) const {
        // Counts duplicates inside one leaf as well as entries spread over several, so a result of
        // 1 proves the object was filed exactly once.
        size_t n = 0;
        for (const LeafObjectsInfo& leaf : level->leafObjects)
            n += static_cast<size_t>(std::count(leaf.objects.begin(), leaf.objects.end(), object));
        return n;
    }

    // Reads the same type 0 that Make creates, so the value matches the objects under test.
    float TypeHeight() const { return static_cast<float>(level->objectManager->GetInfo(0)->dimensions.z); }
};

}  // namespace

TEST_F(LevelObjects, ObjectsAreFiledUnderTheLeafOfTheirMiddleTile) {
    // The leaf index is column + 4 * row, with the middle tile divided by 16. Example: {30, 33,
    // 14, 18} has its middle at tile (31, 16), so column 1, row 1 and leaf 5. Objects stay on the
    // map between cases, so the areas must not overlap.
    const struct {
        Area area;
        unsigned int leaf;
    } cases[] = {
        {{1, 2, 1, 2}, 0},
        {{15, 17, 3, 4}, 1},     // across a leaf border: the middle tile (16) is in leaf 1
        {{30, 33, 14, 18}, 5},
        {{62, 64, 62, 64}, 15},  // the map's far corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.X1 << ".." << c.area.X2 << " x " << c.area.Y1 << ".." << c.area.Y2);
        RTSGameObject* object = Make(c.area);
        level->AddObject(object);
        EXPECT_EQ(LeavesOf(object), std::vector<unsigned int>{c.leaf});
        // Found from every tile it covers, also those in the neighbouring leaf.
        for (int y = c.area.Y1; y < c.area.Y2; ++y)
            for (int x = c.area.X1; x < c.area.X2; ++x) {
                EXPECT_EQ(level->FindTileObject(x, y), object) << x << "," << y;
                EXPECT_TRUE(level->GetTileStatus(x, y));
            }
        // The end bounds are exclusive, so the tiles just past them must be empty. For the corner
        // case this asks for x = 64 and then y = 64, beyond the last tile 63, and the lookup must
        // answer null there too.
        EXPECT_EQ(level->FindTileObject(c.area.X2, c.area.Y1), nullptr);
        EXPECT_EQ(level->FindTileObject(c.area.X1, c.area.Y2), nullptr);
    }
}

TEST_F(LevelObjects, TileLookupSearchesLeafColumnsBeforeRows) {
    // Both cover tile (15, 15): one is filed under leaf (1, 0), one under (0, 1).
    RTSGameObject* east = Make({15, 17, 14, 16});
    // Its middle tile is (15, 16), which gives leaf 0 + 4 * 1 = 4, while east has (16, 15) and
    // leaf 1.
    RTSGameObject* south = Make({14, 16, 15, 17});
    level->AddObject(east);
    level->AddObject(south);
    ASSERT_EQ(LeavesOf(east), std::vector<unsigned int>{1});
    ASSERT_EQ(LeavesOf(south), std::vector<unsigned int>{4});
    // The lower leaf index does not win. Column 0 is searched through both rows, leaves 0 and 4,
    // before column 1 is reached, so south is found although east was added first.
    EXPECT_EQ(level->FindTileObject(15, 15), south);
}

TEST_F(LevelObjects, ObjectsReadFromASavedGameAreFiledWhereverTheyStand) {
    // A read object reports from the empty area it started with.
    const Area areas[] = {{2, 4, 2, 4}, {40, 42, 20, 22}};
    for (const Area& area : areas) {
        RTSGameObject* object = Make(area);
        Area none{};
        Area now = area;
        level->ObjectUpdated(object, none, now);
        EXPECT_EQ(LeavesOf(object), std::vector<unsigned int>{level->LeafIndexOf(area)});
        EXPECT_EQ(level->FindTileObject(area.X1 + 1, area.Y1 + 1), object);
        EXPECT_EQ(level->GetTileOccupancy(area.X1, area.Y1), 1u);
    }
    EXPECT_EQ(LeavesOf(level->FindTileObject(3, 3)), std::vector<unsigned int>{0});
    // The object was on no list when it reported, so filing it must not run into a failed removal.
    EXPECT_EQ(log.Count("LeasfObjectsInfo::RemoveObject : object not found"), 0u);
}

TEST_F(LevelObjects, AnObjectAddedBeforeItHadAnAreaIsFiledOnceWhenItGetsOne) {
    // Added while its area was still empty, it stands in the first leaf's
    // list; the area it then reports moves it, in the first leaf or another.
    const Area areas[] = {{2, 4, 2, 4}, {40, 42, 20, 22}};
    for (const Area& area : areas) {
        SCOPED_TRACE(testing::Message() << area.X1 << "," << area.Y1);
        RTSGameObject* object = Make(Area{});
        level->AddObject(object);
        ASSERT_EQ(LeavesOf(object), std::vector<unsigned int>{0});
        Area none{};
        // Unlike an object that was never added, this one already has an entry in leaf 0. For the
        // first area the target is leaf 0 again, where a plain append would leave two entries;
        // LeavesOf would hide that, hence the Entries check.
        object->Area = area;
        level->ObjectUpdated(object, none, object->Area);
        EXPECT_EQ(Entries(object), 1u);
        EXPECT_EQ(LeavesOf(object), std::vector<unsigned int>{level->LeafIndexOf(area)});
        EXPECT_EQ(level->GetTileOccupancy(area.X1, area.Y1), 1u);
        level->RemoveObject(object);
        EXPECT_EQ(Entries(object), 0u) << "no leaf keeps it once it is gone";
        EXPECT_FALSE(level->GetTileStatus(area.X1, area.Y1));
    }
    EXPECT_EQ(log.Count("LeasfObjectsInfo::RemoveObject : object not found"), 0u);
}

TEST_F(LevelObjects, ADeadObjectThatWasOnNoLeafIsLoggedStillAnnouncedAndFreesNoOtherTiles) {
    // Static, because neither a captureless lambda nor a member of a local struct can use the
    // function's automatic variables. It outlives the test run, so it is cleared before use.
    static std::vector<RTSGameObject*> heard;
    heard.clear();
    struct Receiver {
        Receiver() {
            InGameNotice::ObjectDestroyed = [](GameStateInGame*, RTSGameObject* object) { heard.push_back(object); };
        }
        // Takes the global hook down when the scope ends, however the test is left, so later tests
        // do not call into this one.
        ~Receiver() { InGameNotice::ObjectDestroyed = nullptr; }
    } receiver;
    // These bytes hold no game state and only supply a non-null address. The receiver ignores that
    // argument, and the pointer is cleared again right after the call.
    alignas(16) static unsigned char stateToken[16];
    level->gameState = reinterpret_cast<GameStateInGame*>(stateToken);

    RTSGameObject* standing = Make({10, 12, 10, 12});
    level->AddObject(standing);
    // Given an area over the other's tiles but never filed.
    RTSGameObject* stray = Make({11, 12, 11, 12});
    const size_t effects = level->particleEngine->GetSystems().size();
    level->NotifyGameObjectDestroyed(stray);
    level->gameState = nullptr;

    EXPECT_EQ(log.Count("LeasfObjectsInfo::RemoveObject : object not found"), 1u);
    EXPECT_EQ(heard, std::vector<RTSGameObject*>{stray});
    EXPECT_EQ(level->particleEngine->GetSystems().size(), effects + 1) << "its explosion";
    EXPECT_EQ(level->GetTileOccupancy(11, 11), 1u) << "the standing object's tile stays taken";
    EXPECT_EQ(level->FindTileObject(11, 11), standing);
    EXPECT_EQ(LeavesOf(standing), std::vector<unsigned int>{0});
}

TEST_F(LevelObjects, OverlappingObjectsKeepSharedTilesOccupiedWhenOneLeaves) {
    RTSGameObject* first = Make({10, 12, 10, 12});
    RTSGameObject* second = Make({10, 12, 10, 12});
    // Covers tiles 11 and 12 both ways, so (11, 11) carries all three objects, (10, 10) only the
    // first two and (12, 12) only this one. The checks below follow the count at (11, 11) from 3
    // down to 0.
    RTSGameObject* beside = Make({11, 13, 11, 13});
    level->AddObject(first);
    level->AddObject(second);
    level->AddObject(beside);
    EXPECT_EQ(level->FindTileObject(10, 10), first);

    level->RemoveObject(first);
    EXPECT_TRUE(LeavesOf(first).empty());
    EXPECT_EQ(level->FindTileObject(10, 10), second) << "the one still standing there is found";
    for (const auto& [x, y] : {std::pair{10, 10}, {11, 11}, {12, 12}}) EXPECT_TRUE(level->GetTileStatus(x, y));

    level->RemoveObject(second);
    EXPECT_FALSE(level->GetTileStatus(10, 10));
    EXPECT_TRUE(level->GetTileStatus(11, 11)) << "still under the third object";
    EXPECT_EQ(level->FindTileObject(11, 11), beside);
    level->RemoveObject(beside);
    // Asks about the whole map at once, so a count left behind on any tile would show.
    EXPECT_FALSE(level->GetAreaTileStatus(0, 64, 0, 64));
    for (const LeafObjectsInfo& leaf : level->leafObjects) EXPECT_TRUE(leaf.objects.empty());
}

TEST_F(LevelObjects, MovesUpdateTheTilesAndChangeLeafOnlyAcrossABorder) {
    RTSGameObject* other = Make({8, 9, 8, 9});
    RTSGameObject* unit = Make({13, 14, 5, 6});
    // The unit goes in first, so the list reads unit, other. Had a move within the leaf removed
    // and appended it again, the order would be reversed and the comparison with the saved list
    // would fail.
    level->AddObject(unit);
    level->AddObject(other);
    const std::vector<RTSGameObject*> before = level->leafObjects[0].objects;

    // One tile within the leaf: the list stays as it was.
    Area old = unit->Area;
    unit->Area = {14, 15, 5, 6};
    level->ObjectUpdated(unit, old, unit->Area);
    EXPECT_EQ(level->leafObjects[0].objects, before);
    EXPECT_FALSE(level->GetTileStatus(13, 5));
    EXPECT_TRUE(level->GetTileStatus(14, 5));

    // Two tiles on, into leaf 1; the tiles shared by both areas stay occupied.
    old = unit->Area;
    // The middle is now (15 + 17) / 2 = 16, the first tile of leaf 1, although tile 15 still
    // belongs to leaf 0.
    unit->Area = {15, 17, 5, 6};
    level->ObjectUpdated(unit, old, unit->Area);
    EXPECT_EQ(LeavesOf(unit), std::vector<unsigned int>{1});
    EXPECT_EQ(level->leafObjects[0].objects, std::vector<RTSGameObject*>{other});
    EXPECT_FALSE(level->GetTileStatus(14, 5));
    EXPECT_EQ(level->GetTileOccupancy(15, 5), 1u);
    EXPECT_EQ(level->GetTileOccupancy(16, 5), 1u);
    EXPECT_EQ(level->FindTileObject(15, 5), unit);
}

TEST_F(LevelObjects, ObjectsStandOnTheGroundAndTiltWithTheSlope) {
    const float half = 0.5f * TypeHeight();
    RTSGameObject* flat = Make({4, 5, 4, 5});
    level->AddObject(flat);
    // The position is the object's middle. With z pointing down, subtracting half its height puts
    // its underside on the ground at -40.
    EXPECT_NEAR(flat->Pos().z, -40.0f - half, 1e-4f);
    const D3DXMATRIX& up = flat->Rot();
    EXPECT_NEAR(up._11, 1.0f, 1e-4f);
    EXPECT_NEAR(up._22, 1.0f, 1e-4f);
    EXPECT_NEAR(up._33, 1.0f, 1e-4f);

    // Falling one unit per tile toward +x: forward tilts down by 45 degrees.
    RTSGameObject* sloped = Make({56, 57, 56, 57});
    level->AddObject(sloped);
    EXPECT_NEAR(sloped->Pos().x, 56.5f, 1e-5f);
    // The ground is taken at the exact middle, between the grid points: x = 56.5 lies 8.5 units
    // past 48, so the ground is at -31.5. Half the height is taken off along z, not along the
    // slope's normal.
    EXPECT_NEAR(sloped->Pos().z, -40.0f + 8.5f - half, 1e-4f);
    const D3DXMATRIX& m = sloped->Rot();
    const float r = std::sqrt(0.5f);
    // The first row is the forward axis, with equal parts +x and +z, which is 45 degrees downward.
    // The middle row is unchanged because the ground does not vary with y.
    const float expected[3][3] = {{r, 0, r}, {0, 1, 0}, {-r, 0, r}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) EXPECT_NEAR(m.m[row][col], expected[row][col], 1e-4f) << row << col;
}

TEST(LeafObjectsInfo, RemovingWhatIsNotListedIsLoggedAndChangesNothing) {
    LogCapture log;
    LeafObjectsInfo leaf;
    // Made-up addresses that serve only as distinct values to compare; the test reads nothing
    // through them.
    auto* a = reinterpret_cast<RTSGameObject*>(0x10);
    auto* b = reinterpret_cast<RTSGameObject*>(0x20);
    leaf.objects = {a, b, a};
    EXPECT_FALSE(leaf.RemoveObject(reinterpret_cast<RTSGameObject*>(0x30)));
    EXPECT_TRUE(log.Has("LeasfObjectsInfo::RemoveObject : object not found"));
    EXPECT_TRUE(leaf.RemoveObject(a));
    // The order of the rest matters too: {a, b, a} becomes {b, a}. Filling the gap with the last
    // entry would give {a, b} instead.
    EXPECT_EQ(leaf.objects, (std::vector<RTSGameObject*>{b, a})) << "only the first entry goes";

    SimpleTree tree(D3DXVECTOR3(1, 2, 3), 1, 2, 3, 0);
    // A tree is looked up in staticRenderables, separately from the game objects, and a miss has
    // its own log message.
    EXPECT_FALSE(leaf.RemoveObject(&tree));
    EXPECT_TRUE(log.Has("LeafObjectsInfo::RemoveObject : SimpleStaticRenderable not found"));
    leaf.staticRenderables = {&tree};
    EXPECT_TRUE(leaf.RemoveObject(&tree));
    EXPECT_TRUE(leaf.staticRenderables.empty());
}

TEST(SimpleTree, CopiesFourVerticesAndThreeTrianglesAroundItsFirstVertex) {
    SimpleTree tree(D3DXVECTOR3(0, 0, 0), 0, 0, 0, 0);
    ASSERT_EQ(tree.GetNumVertices(), 4);
    ASSERT_EQ(tree.GetNumIndices(), 9);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tree.GetVertexData()[i].colour, 0xFFFF0000u);
    SIMPLE_STATIC_RENDERABLE_VERTEX vertices[4];
    WORD indices[9];
    // The last argument is the index of the tree's first vertex in a shared buffer and is added to
    // every index. Without it the triangles are (0, 1, 2), (0, 2, 3) and (0, 3, 1): a closed fan
    // in which vertices 1 to 3 form the rim.
    tree.CopyData(vertices, indices, 8);
    const WORD expected[9] = {8, 9, 10, 8, 10, 11, 8, 11, 9};
    EXPECT_TRUE(std::equal(std::begin(indices), std::end(indices), std::begin(expected)));
}

TEST_F(LevelObjects, TheTileLookupFollowsMovesAndTilesTakenOffByHand) {
    RTSGameObject* unit = Make({20, 21, 20, 21});
    RTSGameObject* wall = Make({30, 32, 20, 22});
    level->AddObject(unit);
    level->AddObject(wall);
    EXPECT_EQ(level->FindTileObject(20, 20), unit);
    for (int step = 1; step <= 3; ++step) {
        Area old = unit->Area;
        // The casts are needed because step is not a constant and braces reject a narrowing
        // conversion from int. The unit passes tiles 21, 22 and 23, all within leaf 5, so the
        // lookup must follow moves that leave the leaf list alone.
        unit->Area = {static_cast<unsigned short>(20 + step), static_cast<unsigned short>(21 + step), 20, 21};
        level->ObjectUpdated(unit, old, unit->Area);
        EXPECT_EQ(level->FindTileObject(static_cast<unsigned short>(19 + step), 20), nullptr) << step;
        EXPECT_EQ(level->FindTileObject(static_cast<unsigned short>(20 + step), 20), unit) << step;
    }
    // Off its tiles but still filed: the leaf lists still know it.
    level->SetAreaOccupiedState(wall, false);
    EXPECT_FALSE(level->GetTileStatus(31, 21));
    // The lookup goes by the filed objects and their areas, not by the occupancy counts, so a tile
    // can report free and still yield an object.
    EXPECT_EQ(level->FindTileObject(31, 21), wall);
    // Puts the counts back before RemoveObject, which releases the wall's tiles itself.
    level->SetAreaOccupiedState(wall, true);
    EXPECT_EQ(level->FindTileObject(31, 21), wall);
    level->RemoveObject(wall);
    EXPECT_EQ(level->FindTileObject(31, 21), nullptr);
    level->RemoveObject(unit);
    EXPECT_EQ(level->FindTileObject(23, 20), nullptr);
}
