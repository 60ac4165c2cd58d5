// The search's own rules on small maps: ends of the stretch, ties between
// ways of equal cost, corners of buildings, the start tile, units in the
// way, goals under buildings and on water, and the timing line.
#include "platform/testing.h"
#include "tests/support/LogCapture.h"
#include "tests/world/pathfinding/path_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace pathtest;

namespace {

constexpr const char* kTimingLine = "PathFinder::CalculatePath: |open|=";

// Dry land but for a lake: tiles 9 .. 13 on both axes wet, the
// island tile (11, 11) in its middle dry.
bool Lake(unsigned int gx, unsigned int gy) {
    const bool lake = gx >= 10 && gx <= 13 && gy >= 10 && gy <= 13;
    const bool island = (gx == 11 || gx == 12) && (gy == 11 || gy == 12);
    return lake && !island;
}

class PathSearch : public PathLevelTest {
protected:
    void SetUp() override { LoadMap(5, Lake); }
    void TearDown() override {
        platform::testing::SetTickSource(nullptr);
        PathLevelTest::TearDown();
    }
    // Every reading of the clock is one millisecond after the last.
    void SlowClock() {
        platform::testing::SetTickSource([t = DWORD{5000}]() mutable { return t++; });
    }
    void StoppedClock() {
        platform::testing::SetTickSource([] { return DWORD{5000}; });
    }

    LogCapture log{"path-search-log.txt"};
};

}  // namespace

TEST(PathSearchNode, EstimatesWeighTheDiagonalRunInDouble) {
    const struct {
        unsigned short x, y, gx, gy;
        int estimate;
    } cases[] = {
        {0, 0, 50, 50, 70}, {0, 0, 100, 100, 141},  // 70 and 141 only in double
        {0, 0, 3, 0, 3},    {0, 0, 2, 1, 2},       {7, 5, 0, 0, 9},  // 2 + 5 x 1.42
        {60000, 0, 0, 0, 60000},
    };
    for (const auto& c : cases) {
        PathSearchNode node;
        node.x = c.x;
        node.y = c.y;
        EXPECT_EQ(node.EstimateGoalDistance(c.gx, c.gy), c.estimate)
            << c.x << "," << c.y << " to " << c.gx << "," << c.gy;
    }
    PathSearchNode a, b;
    a.f = 2.0f;
    b.f = 2.0f;
    EXPECT_FALSE(NCompare(&a, &b));
    b.f = 2.5f;
    EXPECT_TRUE(NCompare(&a, &b));
}

TEST_F(PathSearch, StartOnTheGoalGivesOnePointWithoutExpanding) {
    SlowClock();
    EXPECT_EQ(Search(4, 4, 4, 4), (Tiles{{4, 4}}));
    EXPECT_TRUE(log.Has("PathFinder::CalculatePath: |open|=0, |involved|=1 numNodes = 1 time=1ms"));
}

TEST_F(PathSearch, AmongEqualCostsTheNewestNodeAndTheLaterNeighbourWin) {
    // Through (1, 0) and through (1, 1) both cost 2.4; (2, 1), put in after
    // (1, 1) at the same f, is expanded first.
    EXPECT_EQ(Search(0, 0, 2, 1), (Tiles{{0, 0}, {1, 0}, {2, 1}}));
    EXPECT_EQ(Search(0, 0, 2, 1, false), (Tiles{{2, 1}, {1, 0}, {0, 0}})) << "goal first";
}

TEST_F(PathSearch, NoCornerIsCutPastABuilding) {
    Place("Wall", 5, 5);
    EXPECT_EQ(Search(4, 5, 5, 6), (Tiles{{4, 5}, {4, 6}, {5, 6}}));
    const Tiles around = Search(4, 4, 6, 6);
    ASSERT_EQ(around.size(), 5u) << Describe(around);
    for (size_t i = 1; i < around.size(); ++i) {
        const auto [ax, ay] = around[i - 1];
        const auto [bx, by] = around[i];
        if (ax != bx && ay != by) {
            // A diagonal step needs both tiles beside it free.
            EXPECT_FALSE(level->GetTileStatus(static_cast<unsigned short>(ax), static_cast<unsigned short>(by)));
            EXPECT_FALSE(level->GetTileStatus(static_cast<unsigned short>(bx), static_cast<unsigned short>(ay)));
        }
    }
}

TEST_F(PathSearch, TheStartTileIsNeverTested) {
    Walker(3, 3);
    const Tiles way = Search(3, 3, 8, 3);
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(way.front(), std::make_pair(3, 3));
    EXPECT_EQ(way.back(), std::make_pair(8, 3));
    // Started on the lake's water, the search walks off it.
    EXPECT_EQ(Search(9, 12, 7, 12), (Tiles{{9, 12}, {8, 12}, {7, 12}}));
    // A goal on the unit's own tile is taken, so it moves beside the unit.
    EXPECT_EQ(Search(3, 3, 3, 3), (Tiles{{3, 3}, {2, 3}}));
    // A unit penned in with one free tile beside it still reaches that tile,
    // though nothing else the goal's side holds leads out.
    Walker(20, 5);
    for (int x = 19; x <= 22; ++x) {
        Take(x, 4);
        Take(x, 6);
    }
    Take(19, 5);
    Take(22, 5);
    EXPECT_EQ(Search(20, 5, 21, 5), (Tiles{{20, 5}, {21, 5}}));
}

TEST_F(PathSearch, UnitsBlockASearchWithoutASquadron) {
    // A corridor along row 3 from x 2 to 8, walled on both sides and at its ends.
    for (int x = 1; x <= 9; ++x) {
        Take(x, 2);
        Take(x, 4);
    }
    Take(1, 3);
    Take(9, 3);
    ASSERT_EQ(Search(2, 3, 8, 3).size(), 7u);

    RTSUnit* standing = Walker(5, 3);
    EXPECT_TRUE(Search(2, 3, 8, 3).empty());
    ASSERT_NE(standing, nullptr);
    standing->SetNextTile(6, 3);
    EXPECT_TRUE(Search(2, 3, 8, 3).empty()) << "a moving unit blocks too";
    EXPECT_FALSE(finder->IsValidPathTile(5, 3, nullptr));
}

TEST_F(PathSearch, AGoalUnderABuildingMovesToTheFirstFreeTileBesideIt) {
    // The block covers x 10 .. 11, y 3 .. 4 (half-open 10 .. 12, 3 .. 5). The
    // high sides look past the first free column or row: X2 + 1, Y2 + 1.
    const struct {
        const char* name;
        Tiles taken;
        std::pair<int, int> goal;
    } cases[] = {
        {"west", {}, {9, 4}},
        {"east, two columns on", {{9, 4}}, {13, 4}},
        {"north", {{9, 4}, {13, 4}}, {11, 2}},
        {"south, two rows on", {{9, 4}, {13, 4}, {11, 2}}, {11, 6}},
        {"none free", {{9, 4}, {13, 4}, {11, 2}, {11, 6}}, {-1, -1}},
    };
    Place("Block", 10, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [x, y] : c.taken) Take(x, y);
        const Tiles way = Search(11, 8, 11, 4);
        if (c.goal.first < 0) {
            EXPECT_TRUE(way.empty());
        } else {
            ASSERT_FALSE(way.empty());
            EXPECT_EQ(way.back(), c.goal);
        }
        for (auto [x, y] : c.taken) level->occupancy[static_cast<size_t>(y) * size + x] -= 1;
    }
}

TEST_F(PathSearch, AtTheMapsLeftEdgeTheGoalMovesEast) {
    Place("Block", 0, 20);
    const Tiles way = Search(5, 25, 1, 21);
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(way.back(), std::make_pair(3, 21));
}

TEST_F(PathSearch, GoalsThatCannotBeReachedFailQuietly) {
    SlowClock();
    const struct {
        const char* name;
        int gx, gy;
    } cases[] = {
        {"on the water", 10, 10},
        {"on the island", 11, 11},
        {"off the map", 40, 3},
        {"on a taken tile with no object", 20, 20},
    };
    Take(20, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Search(2, 2, c.gx, c.gy).empty());
    }
    EXPECT_EQ(log.Count(kTimingLine), 0u) << "a failed search writes nothing";
}

TEST_F(PathSearch, StartsOffTheMapOrWithoutANodeGridFindNothing) {
    EXPECT_TRUE(Search(32, 3, 4, 4).empty());
    EXPECT_TRUE(Search(3, 65535, 4, 4).empty());
    finder->SetSearchNodes(nullptr, 0);
    EXPECT_TRUE(Search(3, 3, 4, 4).empty());
}

TEST_F(PathSearch, OnlySearchesOfAMillisecondOrMoreAreLogged) {
    StoppedClock();
    ASSERT_FALSE(Search(2, 2, 28, 5).empty());
    EXPECT_EQ(log.Count(kTimingLine), 0u);

    SlowClock();
    ASSERT_EQ(Search(2, 2, 4, 2), (Tiles{{2, 2}, {3, 2}, {4, 2}}));
    // Expanded (2, 2) and (3, 2), eight neighbours each; twelve tiles
    // touched, of which the two expanded and the goal left the open list.
    EXPECT_EQ(log.Count(kTimingLine), 1u);
    EXPECT_TRUE(log.Has("PathFinder::CalculatePath: |open|=9, |involved|=12 numNodes = 17 time=1ms"))
        << (log.Lines().empty() ? "" : log.Lines().back());
}
