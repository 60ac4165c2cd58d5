// Paths as tile lists: repeated tiles, waypoints and the loop flag, lookups
// at and past the ends, and stretches replaced in the middle.
#include "world/pathfinding/PathData.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

namespace {

using Tiles = std::vector<std::pair<int, int>>;

// Turns a path's points into plain pairs, so that a whole path can be compared in one expectation.
// The tests build paths on the stack without a finder and fill them through AddPoint. Waypoints
// are indices into the points, not tiles, so changing the points can also mean moving the
// waypoints.
Tiles PointsOf(const PathDataTileList& path) {
    Tiles tiles;
    for (const POINT& p : path.points) tiles.emplace_back(p.x, p.y);
    return tiles;
}

// A path through the tiles in order, no waypoints.
void Fill(PathDataTileList& path, const Tiles& tiles) {
    // Positions in the list match point indices only while no two neighbouring tiles are equal,
    // since AddPoint drops such repeats.
    for (auto [x, y] : tiles) path.AddPoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y));
}

}  // namespace

TEST(PathData, OnlyAnImmediateRepeatOfTheLastTileIsDropped) {
    PathDataTileList path(nullptr);
    // The second and fifth entries repeat the tile just before them and go; the third (3,4)
    // follows (4,4) and stays.
    Fill(path, {{3, 4}, {3, 4}, {4, 4}, {3, 4}, {3, 4}});
    EXPECT_EQ(PointsOf(path), (Tiles{{3, 4}, {4, 4}, {3, 4}}));
}

TEST(PathData, IdsComeFromOneCounterThatOnlyGrows) {
    PathDataTileList a(nullptr), b(nullptr);
    // Only differences are checked, because paths made earlier in the same process have already
    // moved the counter.
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_EQ(IPathData::NextID, b.id + 1);
    EXPECT_EQ(a.num_users, 0u);
}

TEST(PathData, WaypointsSetAndClearTheLoopFlag) {
    // A patrol A, B, A, then on to C.
    PathDataTileList path(nullptr);
    // Indices 0 and 4 are both tile (1,1), 2 is B and 5 is C. The flag follows from comparing
    // tiles, not indices, so adding 4 sets it.
    Fill(path, {{1, 1}, {2, 1}, {3, 1}, {2, 1}, {1, 1}, {1, 2}});
    path.AddWaypoint(0);
    EXPECT_FALSE(path.IsLoop()) << "the first waypoint leaves the flag";
    path.AddWaypoint(2);
    EXPECT_FALSE(path.IsLoop());
    path.AddWaypoint(4);
    EXPECT_TRUE(path.IsLoop()) << "back on the first waypoint's tile";
    path.AddWaypoint(5);
    EXPECT_FALSE(path.IsLoop()) << "a tile other than the first waypoint's clears it";
    EXPECT_EQ(path.waypoints, (std::vector<int>{0, 2, 4, 5}));

    // At the last waypoint's tile nothing is added, whatever the index.
    PathDataTileList same(nullptr);
    Fill(same, {{1, 1}, {2, 1}, {1, 1}});
    same.AddWaypoint(0);
    same.AddWaypoint(0);
    // Index 2 is a different point on the tile of the last waypoint, so it is skipped and the flag
    // stays clear, although the path does return to its start.
    same.AddWaypoint(2);
    EXPECT_EQ(same.waypoints, (std::vector<int>{0}));
    EXPECT_FALSE(same.IsLoop());

    // No point, no waypoint; the argument-less form marks the last point.
    same.AddWaypoint(3);
    same.AddWaypoint(-1);
    EXPECT_EQ(same.waypoints, (std::vector<int>{0}));
    same.AddPoint(5, 5);
    // The path now has four points, so the last one is index 3, the very index refused above when
    // there were three.
    same.AddWaypoint();
    EXPECT_EQ(same.waypoints, (std::vector<int>{0, 3}));
}

TEST(PathData, LookupsRefuseIndicesOutsideThePath) {
    PathDataTileList path(nullptr);
    Fill(path, {{1, 1}, {2, 2}, {3, 3}});
    path.AddWaypoint(0);
    path.AddWaypoint(2);
    // Values no point here has, to show that a refused lookup does not write its outputs.
    unsigned short x = 77, y = 77;
    for (int bad : {-1, 3}) EXPECT_FALSE(path.GetPoint(bad, x, y)) << bad;
    for (int bad : {-1, 2}) EXPECT_FALSE(path.GetWaypoint(bad, x, y)) << bad;
    EXPECT_EQ(x, 77);
    // The argument is a place in the waypoint list: entry 1 holds point index 2, which is tile
    // (3,3).
    ASSERT_TRUE(path.GetWaypoint(1, x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);

    // A stored index that names no point gives no tile.
    path.waypoints.push_back(999);
    EXPECT_FALSE(path.GetWaypoint(2, x, y));
}

TEST(PathData, WaypointLookupsAroundAnIndex) {
    PathDataTileList path(nullptr);
    Fill(path, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    // Set directly so that the list starts above 0 and index 0 falls before the first waypoint.
    path.waypoints = {1, 3, 6};
    const struct {
        int index;
        bool found;
        int previous, next;
        bool isWaypoint;
    } cases[] = {
        {0, true, 1, 1, false},  // before the first waypoint: it, twice
        {1, true, 1, 1, true},   // at a waypoint: that one twice
        {2, true, 1, 3, false},
        {3, true, 3, 3, true},
        {5, true, 3, 6, false},
        {6, true, 6, 6, true},
        {7, false, -5, -5, false},  // past the last: outputs untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Reset for every row; -5 is no valid index, so an untouched output shows.
        int previous = -5, next = -5;
        EXPECT_EQ(path.GetNextPreviousWaypointIndex(c.index, previous, next), c.found);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(path.IsIndexWaypoint(c.index), c.isWaypoint);
    }
    PathDataTileList empty(nullptr);
    int previous = -5, next = -5;
    EXPECT_FALSE(empty.GetNextPreviousWaypointIndex(0, previous, next));
    EXPECT_EQ(next, -5);
}

TEST(PathData, ReplacingAStretchMovesTheWaypointsBehindIt) {
    const Tiles base{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    // Both from and to belong to the stretch, and waypoints above from shift by the change in
    // length. Replacing 1 to 3 by five points adds 2, so 3 becomes 5 and 5 becomes 7. Replacing 1
    // to 5 by three takes 2 away, so 3 becomes 1 and the list holds 1 twice. The last three rows
    // have bad ranges and change nothing.
    const struct {
        const char* name;
        int from, to;
        Tiles replacement;
        Tiles points;
        std::vector<int> waypoints;
    } cases[] = {
        {"3 points by 5", 1, 3, {{1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 0}},
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 0}, {4, 0}, {5, 0}}, {0, 1, 5, 7}},
        {"5 points by 3", 1, 5, {{1, 0}, {3, 1}, {5, 0}}, {{0, 0}, {1, 0}, {3, 1}, {5, 0}}, {0, 1, 1, 3}},
        {"up to the last point", 3, 5, {{3, 0}, {5, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}}, {0, 1, 3, 4}},
        {"to past the end", 3, 6, {{9, 9}}, base, {0, 1, 3, 5}},
        {"to before from", 3, 2, {{9, 9}}, base, {0, 1, 3, 5}},
        {"from below 0", -1, 2, {{9, 9}}, base, {0, 1, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathDataTileList path(nullptr);
        Fill(path, base);
        path.waypoints = {0, 1, 3, 5};
        // The base path ends on another tile than it starts on, so recomputing the flag would
        // clear it.
        path.loop = true;
        std::deque<POINT> stretch;
        for (auto [x, y] : c.replacement) stretch.push_back(POINT{x, y});
        path.ReplaceStretch(stretch, c.from, c.to);
        EXPECT_EQ(PointsOf(path), c.points);
        EXPECT_EQ(path.waypoints, c.waypoints) << "only waypoints above from move";
        EXPECT_TRUE(path.IsLoop()) << "the flag is not recomputed";
    }
}
