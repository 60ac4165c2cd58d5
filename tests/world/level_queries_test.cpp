// Heights, normals, water, occupancy and resource ground of a small
// hand-made map, the map's edges included.
#include "tests/world/level_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace leveltest;

namespace {

// 32 x 32 tiles in 2 x 2 leaves; z = -4 + 0.5 x the height byte, so byte 8
// lies exactly on the water surface. Heights and ground depend on the
// vertex alone, so leaves agree on their shared borders.
uint8_t HeightByte(unsigned int gx, unsigned int gy) {
    if (gx == 3 && gy == 3) return 4;                               // tile (2, 2) slopes down to z -2
    if (gx >= 20 && gx <= 22 && gy >= 4 && gy <= 6) return 12;      // a pool, z +2
    if (gx == 10 && gy == 20) return 8;                             // exactly at the surface
    if (gx == 31 && gy == 31) return 12;                            // wet corner at the map's far edge
    if (gx == 32) return 2;                                         // the last leaves' border column, z -3
    return 0;                                                       // dry land, z -4
}

uint8_t GroundByte(unsigned int gx, unsigned int gy) {
    if (gx >= 8 && gx <= 10 && gy >= 8 && gy <= 10) return 2;   // four resource tiles
    if (gx >= 29 && gx <= 32 && gy <= 1) return 2;              // resource up to the edge
    return 1;
}

terrain_test::MapShape HandMap() {
    terrain_test::MapShape shape;
    shape.log2Map = 5;
    shape.log2Leaf = 4;
    shape.hspace = 0.5f;
    shape.minZ = [](unsigned int, unsigned int) { return -4.0f; };
    shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) { return HeightByte(gx, gy); };
    shape.ground = GroundByte;
    return shape;
}

class LevelQueries : public LevelTest {
protected:
    void SetUp() override {
        folder.Write("three.dat", kThreeTextures);
        ASSERT_TRUE(MakeLevel("three.dat"));
        ASSERT_TRUE(LoadShape(HandMap()));
    }
};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST_F(LevelQueries, HeightsFollowTheTileTriangles) {
    const struct {
        float x, y, z;
    } cases[] = {
        {0.5f, 0.5f, -4.0f},    {2.5f, 2.5f, -3.0f},   // corners 0, 0, 0 and +2 at (x + 1, y + 1): the middle
        {2.75f, 2.25f, -3.5f},  {2.25f, 2.75f, -3.5f}, // one point on each triangle
        {2.4f, 2.4f, -3.2f},                           // on the diagonal both triangles agree
        {21.0f, 5.0f, 2.0f},                           // under water
        {31.5f, 10.5f, -3.5f},                         // the last column reads the border samples
        {32.0f, 5.0f, 0.0f},    {5.0f, 32.0f, 0.0f},   // the far edge is outside
        {-0.01f, 5.0f, 0.0f},   {NaN, 5.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_NEAR(level->GetHeight(c.x, c.y), c.z, 1e-5f);
    }
    EXPECT_FLOAT_EQ(level->GetVertexHeight(3, 3), -2.0f);
    EXPECT_FLOAT_EQ(level->GetVertexHeight(31, 31), 2.0f);
    EXPECT_FLOAT_EQ(level->GetVertexHeight(32, 10), 0.0f) << "vertex N does not exist";
    EXPECT_EQ(level->GetVertexGroundType(8, 8), 2);
    EXPECT_EQ(level->GetVertexGroundType(32, 0), 0);
}

TEST_F(LevelQueries, NormalsPointUpAndTiltWithTheSlope) {
    const float k = 1.0f / std::sqrt(5.0f);
    const struct {
        float x, y;
        D3DXVECTOR3 normal;
    } cases[] = {
        {0.5f, 0.5f, {0, 0, -1}},
        {2.75f, 2.25f, {0, 2 * k, -k}},  // the ground falls toward +y
        {2.25f, 2.75f, {2 * k, 0, -k}},  // and toward +x
        {2.5f, 2.5f, {2 * k, 0, -k}},    // on the diagonal: the second triangle's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        D3DXVECTOR3 out(9, 9, 9);
        ASSERT_EQ(level->GetNormal(c.x, c.y, &out), &out);
        EXPECT_NEAR(out.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(out.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(out.z, c.normal.z, 1e-5f);
    }
    D3DXVECTOR3 untouched(9, 9, 9);
    EXPECT_EQ(level->GetNormal(32.0f, 1.0f, &untouched), nullptr);
    EXPECT_EQ(level->GetNormal(1.0f, -1.0f, &untouched), nullptr);
    EXPECT_EQ(untouched, D3DXVECTOR3(9, 9, 9));
}

TEST_F(LevelQueries, WaterTilesHaveACornerBelowTheSurface) {
    const struct {
        unsigned short x, y;
        bool wet;
    } cases[] = {
        {0, 0, false},   {20, 4, true},  {19, 4, true},   {19, 3, true}, {18, 4, false}, {22, 6, true},
        {23, 7, false},  {10, 20, false}, {9, 19, false},  // a corner exactly at 0 is dry
        {31, 31, true},  {30, 30, true},  {31, 30, true},  {32, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(level->IsWaterTile(c.x, c.y), c.wet) << c.x << "," << c.y;
}

TEST_F(LevelQueries, DryAreasAreJudgedByEveryVertexOnTheMap) {
    const struct {
        unsigned short x1, x2, y1, y2;
        bool dry;
        int wet;
    } cases[] = {
        {0, 1, 0, 1, true, 0},
        {19, 20, 4, 5, false, 2},
        {19, 21, 3, 5, false, 4},
        {30, 31, 30, 31, false, 1},
        // A unit's move check on the last row and column looks at the
        // vertices that exist; vertex N is dry.
        {31, 32, 31, 32, false, 1},
        {31, 32, 0, 1, true, 0},
        {5, 4, 0, 1, false, 0},  // inverted: not a place to stand
        {0, 65535, 0, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2 << " x " << c.y1 << ".." << c.y2);
        EXPECT_EQ(level->IsDryArea(c.x1, c.x2, c.y1, c.y2, nullptr), c.dry);
        int wet = -1;
        EXPECT_EQ(level->IsDryArea(c.x1, c.x2, c.y1, c.y2, &wet), c.dry);
        EXPECT_EQ(wet, c.wet);
    }
}

TEST_F(LevelQueries, ResourceTilesHaveFourResourceCornersOnTheMap) {
    const struct {
        unsigned short x1, x2, y1, y2;
        int count;
    } cases[] = {
        {8, 9, 8, 9, 4},  {8, 8, 8, 8, 1}, {4, 4, 4, 4, 0}, {7, 10, 7, 10, 4},
        {29, 31, 0, 0, 2},  // tile (31, 0) has a corner past the map
        {0, 31, 0, 31, 6},  {0, 65535, 0, 65535, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(level->CountResourceTilesInArea(c.x1, c.x2, c.y1, c.y2), c.count)
            << c.x1 << ".." << c.x2 << " x " << c.y1 << ".." << c.y2;

    std::vector<std::pair<long, long>> found;
    for (const POINT& p : level->resourceLocations) found.emplace_back(p.x, p.y);
    const std::vector<std::pair<long, long>> expected = {{6, 6}, {6, 8}, {8, 6}, {8, 8}, {28, 0}, {30, 0}};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(log.Has("RTSGameLevel::FindResourceLocations : found 6 locations"));
}

TEST_F(LevelQueries, OneGroundTypeMakesOnlyTilesOnTheMapResource) {
    // With one type the resource type is 0, which is also what a vertex past
    // the map reads as.
    level.reset();
    folder.Write("one.dat", "1\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevel("one.dat"));
    terrain_test::MapShape shape = HandMap();
    shape.ground = [](unsigned int, unsigned int) { return uint8_t{0}; };
    ASSERT_TRUE(LoadShape(shape));
    EXPECT_EQ(level->CountResourceTilesInArea(30, 32, 0, 0), 1);
    EXPECT_EQ(level->CountResourceTilesInArea(0, 65535, 0, 65535), 31 * 31);
    EXPECT_EQ(level->resourceLocations.size(), 16u * 16u);
}

TEST_F(LevelQueries, OccupancyCountsOverlappingAreas) {
    Area first{5, 7, 10, 12};
    Area second{6, 8, 11, 13};
    level->SetAreaOccupiedState(first, true);
    level->SetAreaOccupiedState(second, true);
    const struct {
        unsigned short x, y;
        bool occupied;
    } marked[] = {{5, 10, true}, {6, 11, true}, {7, 12, true}, {7, 10, false}, {4, 10, false},
                  {31, 31, false}, {32, 0, true}, {0, 32, true}};
    for (const auto& c : marked) EXPECT_EQ(level->GetTileStatus(c.x, c.y), c.occupied) << c.x << "," << c.y;
    EXPECT_EQ(level->GetTileOccupancy(6, 11), 2u);

    const struct {
        unsigned short x1, x2, y1, y2;
        bool blocked;
    } areas[] = {
        {5, 5, 0, 3, true},     // empty
        {0, 32, 0, 1, false},   // the whole first row is free
        {0, 33, 0, 1, true},    // past the map
        {0, 6, 11, 12, true},   {7, 9, 10, 11, false}, {0, 32, 0, 32, true},
    };
    for (const auto& c : areas)
        EXPECT_EQ(level->GetAreaTileStatus(c.x1, c.x2, c.y1, c.y2), c.blocked)
            << c.x1 << ".." << c.x2 << " x " << c.y1 << ".." << c.y2;

    // One of two overlapping areas leaves: the shared tile stays occupied.
    level->SetAreaOccupiedState(first, false);
    EXPECT_FALSE(level->GetTileStatus(5, 10));
    EXPECT_TRUE(level->GetTileStatus(6, 11));
    level->SetAreaOccupiedState(second, false);
    EXPECT_FALSE(level->GetTileStatus(6, 11));
    EXPECT_FALSE(level->GetAreaTileStatus(0, 32, 0, 32));

    // Clearing what is not there stays at 0 and says so; areas past the map
    // are cut at its edge.
    level->SetAreaOccupiedState(first, false);
    EXPECT_TRUE(log.Has("RTSGameLevel::SetAreaOccupiedState : tile (5,10) was not occupied"));
    Area outside{30, 40000, 31, 65535};
    level->SetAreaOccupiedState(outside, true);
    EXPECT_TRUE(level->GetTileStatus(31, 31));
    EXPECT_FALSE(level->GetTileStatus(29, 31));
    EXPECT_EQ(std::count(level->occupancy.begin(), level->occupancy.end(), 1), 2);
}
