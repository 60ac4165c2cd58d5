// Path orders and their following: move and patrol orders, Shift
// extensions, where a path ends, waiting behind a walking unit, detours and
// re-planning around what blocks the way, and paths no walk can finish.
#include "tests/world/unit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

using namespace unittest;

namespace {

using Tile = std::pair<int, int>;

// The tests stand in for the unit's own movement: they ask the path table for a tile and set the
// unit's position by hand. Each answer of GetNextTile depends on where the unit then stands, so a
// test that does not move its unit gets no further along the path.
class PathOrders : public UnitTest {
protected:
    // Asks for the next tile and walks the unit onto its centre, until the
    // path ends; every tile must be a neighbour of the one before.
    std::vector<Tile> Walk(RTSUnit* unit, int limit = 200) {
        std::vector<Tile> tiles;
        POINT next{};
        // The limit is tested before the call, so the cursor is not moved on once enough tiles are
        // collected. Patrols never end by themselves and need this limit.
        while (static_cast<int>(tiles.size()) < limit && paths->GetNextTile(unit, &next)) {
            const int fromX = static_cast<int>(unit->Pos().x), fromY = static_cast<int>(unit->Pos().y);
            EXPECT_LE(std::max(std::abs(next.x - fromX), std::abs(next.y - fromY)), 1)
                << "a jump from " << fromX << "," << fromY << " to " << next.x << "," << next.y;
            // The move goes to the tile's centre because a point counts as reached only within a
            // tenth of it; stopping at the tile's edge would bring the same tile again.
            MoveTo(unit, next.x + 0.5f, next.y + 0.5f);
            tiles.emplace_back(next.x, next.y);
        }
        return tiles;
    }

    // The tiles among the walk that are in the list, in walking order.
    static std::vector<Tile> Only(const std::vector<Tile>& walk, const std::vector<Tile>& keep) {
        std::vector<Tile> out;
        for (const Tile& t : walk)
            if (std::find(keep.begin(), keep.end(), t) != keep.end()) out.push_back(t);
        return out;
    }

    PathDataTileList* PathOf(RTSUnit* unit) {
        PathLocation* cursor = paths->FindPathLocation(unit);
        // The result is null in three cases: the unit has no cursor, the cursor's path is not in
        // the table, or the path is of another kind than a tile list.
        return cursor ? dynamic_cast<PathDataTileList*>(paths->GetPath(cursor->path_id)) : nullptr;
    }

    // A path made by hand, entered in the table, with an active cursor for the unit.
    PathLocation* HandPath(RTSUnit* unit, const std::vector<Tile>& points, bool loop, bool repeat) {
        auto* path = new PathDataTileList(paths);
        for (const Tile& p : points) path->points.push_back(POINT{p.first, p.second});
        // Waypoints are indexes into points. Only the start is entered, so such a path has no
        // later waypoint to re-plan toward, which the blocked-way test relies on.
        path->waypoints = {0};
        path->loop = loop;
        paths->paths[path->GetID()] = path;
        auto* cursor = new PathLocation(paths);
        cursor->path_id = path->GetID();
        cursor->unit_id = unit->id;
        cursor->active = true;
        cursor->repeat = repeat;
        // The count has to match the cursors that name this path: the path is destroyed with its
        // last user, so a count too low would take it from the others and one too high would keep
        // it in the table.
        path->num_users = 1;
        paths->locations.push_back(cursor);
        return cursor;
    }
};

TEST_F(PathOrders, MoveOrderGivesANewInactiveCursorThatWalksToTheGoal) {
    RTSUnit* unit = Unit("Walker", 2, 2);
    ASSERT_TRUE(paths->GeneratePath(unit, 6, 2));
    PathLocation* cursor = paths->FindPathLocation(unit);
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(cursor->active);
    EXPECT_FALSE(cursor->repeat);
    EXPECT_TRUE(cursor->pos_direction);
    EXPECT_EQ(cursor->index, 0);
    EXPECT_EQ(PathPoints(unit), (std::vector<Tile>{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}));
    // Five points, and the waypoints are the indexes of the first and the last: 0 is (2, 2) and 4
    // is (6, 2).
    EXPECT_EQ(PathOf(unit)->waypoints, (std::vector<int>{0, 4}));
    EXPECT_EQ(PathOf(unit)->num_users, 1u);

    POINT next{};
    POINT end{};
    // False has two meanings: for an inactive cursor it changes nothing, while at the end of a
    // path it comes with the loss of cursor and path, as the end of this test shows.
    EXPECT_FALSE(paths->GetNextTile(unit, &next)) << "inactive";
    EXPECT_FALSE(paths->GetPathDestination(unit, &end)) << "inactive";
    EXPECT_NE(paths->FindPathLocation(unit), nullptr) << "an inactive cursor stays";

    paths->Activate(unit);
    ASSERT_TRUE(paths->GetPathDestination(unit, &end));
    EXPECT_EQ(end.x, 6);
    EXPECT_EQ(end.y, 2);
    EXPECT_EQ(Walk(unit), (std::vector<Tile>{{3, 2}, {4, 2}, {5, 2}, {6, 2}})) << "the start tile is skipped";
    EXPECT_EQ(paths->FindPathLocation(unit), nullptr) << "the end of the path drops the cursor";
    EXPECT_TRUE(paths->paths.empty()) << "and the path with it";
}

TEST_F(PathOrders, NewOrdersReplaceOldOnesAndAFailedOneLeavesNone) {
    RTSUnit* unit = Unit("Walker", 2, 2);
    ASSERT_TRUE(paths->GeneratePath(unit, 6, 2));
    // The id is copied because the next order replaces the cursor, and a pointer kept to it could
    // not be used afterwards.
    const int first = paths->FindPathLocation(unit)->path_id;
    ASSERT_TRUE(paths->GeneratePath(unit, 2, 6));
    EXPECT_EQ(paths->locations.size(), 1u);
    EXPECT_EQ(paths->GetPath(first), nullptr) << "the old path died with its cursor";
    EXPECT_GT(paths->FindPathLocation(unit)->path_id, first) << "ids are never reused";

    // Water that no walk reaches: the whole dry land is searched in vain.
    EXPECT_FALSE(paths->GeneratePath(unit, 22, 22));
    EXPECT_EQ(paths->FindPathLocation(unit), nullptr);
    EXPECT_TRUE(paths->paths.empty());
}

TEST_F(PathOrders, APointCountsAsReachedWithinATenthOfItsCentre) {
    const struct {
        float dx, dy;
        Tile next;
    } cases[] = {
        {0.0f, 0.0f, {4, 2}},     // on the centre: the next point
        {0.09f, -0.09f, {4, 2}},  // inside on both axes
        {0.11f, 0.0f, {3, 2}},    // over a tenth off on x: still this point
        {0.0f, -0.11f, {3, 2}},   // or on y
    };
    RTSUnit* unit = Unit("Walker", 2, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        MoveTo(unit, 2.5f, 2.5f);
        ASSERT_TRUE(paths->GeneratePath(unit, 6, 2));
        paths->Activate(unit);
        // Index 1 is the point (3, 2), with its centre at (3.5, 2.5). Standing at 3.59 counts as
        // there and gives (4, 2); standing at 3.61 gives (3, 2) again. The unit goes back to (2,
        // 2) before each order so that index 1 names the same tile in every case.
        paths->FindPathLocation(unit)->ResetIndex(1);
        MoveTo(unit, 3.5f + c.dx, 2.5f + c.dy);
        POINT next{};
        ASSERT_TRUE(paths->GetNextTile(unit, &next));
        EXPECT_EQ(Tile(next.x, next.y), c.next);
    }
}

TEST_F(PathOrders, PatrolsGoToAndFroAndLoopsGoRound) {
    const Tile p{2, 5}, q{5, 5}, r{5, 8};
    const struct {
        const char* name;
        std::vector<Tile> clicks;  // after the first order, each an extension with Shift
        // To and fro turns at r and again at p, so q comes up twice a round. The loop passes p
        // once a round, although p is both its first tile and its last click; a doubled start
        // would show here as two p in a row.
        std::vector<Tile> visits;  // the waypoints passed, in order
    } cases[] = {
        {"to and fro", {q, r}, {q, r, q, p, q, r, q, p}},
        // The last click lands on the start once the unit has left it: a
        // goal under a unit would move beside it.
        {"loop", {q, r, p}, {p, q, r, p, q, r, p, q}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTSUnit* unit = Unit("Walker", p.first, p.second);
        ASSERT_TRUE(paths->GeneratePath(unit, static_cast<unsigned short>(c.clicks[0].first),
                                        static_cast<unsigned short>(c.clicks[0].second)));
        for (size_t i = 1; i < c.clicks.size(); ++i) {
            // Tile (3, 6) touches p (2, 5) at a corner, so the first step onto the path is still a
            // step to a neighbour, as Walk demands.
            if (c.clicks[i] == p) MoveTo(unit, 3.5f, 6.5f);
            ASSERT_TRUE(paths->ExtendPath(unit, static_cast<unsigned short>(c.clicks[i].first),
                                          static_cast<unsigned short>(c.clicks[i].second)));
        }
        EXPECT_EQ(PathOf(unit)->IsLoop(), c.clicks.back() == p);
        paths->Repeat(unit, true);
        paths->Activate(unit);
        std::vector<Tile> walk = Walk(unit, 60);
        std::vector<Tile> visits = Only(walk, {p, q, r});
        // Sixty steps cover more than the eight visits listed, which take 24 to and fro, so the
        // rest is cut off. Taking the smaller size keeps a walk that is too short from being
        // filled up with (0, 0) tiles.
        visits.resize(std::min(visits.size(), c.visits.size()));
        EXPECT_EQ(visits, c.visits);
        Remove(unit);
        EXPECT_TRUE(paths->locations.empty()) << "a deleted unit's cursor goes with it";
    }
}

TEST_F(PathOrders, ShiftExtensionsAppendToThePathAndKeepTheCursor) {
    RTSUnit* unit = Unit("Walker", 2, 12);
    // Without a path, an extension is a new order.
    ASSERT_TRUE(paths->ExtendPath(unit, 4, 12, nullptr));
    ASSERT_NE(paths->FindPathLocation(unit), nullptr);
    EXPECT_EQ(PathPoints(unit), (std::vector<Tile>{{2, 12}, {3, 12}, {4, 12}}));
    paths->Activate(unit);
    POINT next{};
    ASSERT_TRUE(paths->GetNextTile(unit, &next));
    // Remembered after the first GetNextTile, when the cursor has been used, so that an extension
    // which set the cursor back to the start would show.
    const int index = paths->FindPathLocation(unit)->index;

    ASSERT_TRUE(paths->ExtendPath(unit, 4, 14));
    EXPECT_EQ(PathPoints(unit), (std::vector<Tile>{{2, 12}, {3, 12}, {4, 12}, {4, 13}, {4, 14}}))
        << "the joint tile is not doubled";
    // Index 2 is the old goal (4, 12), which stays a waypoint, and index 4 is the new one (4, 14).
    EXPECT_EQ(PathOf(unit)->waypoints, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(paths->FindPathLocation(unit)->index, index);
    EXPECT_TRUE(paths->FindPathLocation(unit)->active);

    // An extension that finds no way changes nothing.
    const std::vector<Tile> before = PathPoints(unit);
    // This differs from GeneratePath, where a failed order also takes away the old path: a failed
    // extension leaves the unit with the order it had.
    EXPECT_FALSE(paths->ExtendPath(unit, 22, 22));
    EXPECT_EQ(PathPoints(unit), before);
    EXPECT_EQ(PathOf(unit)->waypoints, (std::vector<int>{0, 2, 4}));
}

TEST_F(PathOrders, SquadronFormsWithoutMembersOrderNobody) {
    RTSUnit* unit = Unit("Walker", 2, 2);
    // The typed null pointer picks the squadron overloads; a bare nullptr would fit a unit pointer
    // as well. An order to nobody counts as a success and leaves no cursor behind.
    RTSSquadron* none = nullptr;
    EXPECT_TRUE(paths->GeneratePath(none, 6, 6));
    EXPECT_TRUE(paths->ExtendPath(none, 6, 6));
    paths->Activate(none);
    paths->Repeat(none, true);
    EXPECT_TRUE(paths->locations.empty());

    // The unit forms that name a squadron search like the plain ones without one.
    ASSERT_TRUE(paths->GeneratePath(unit, 6, 2, none));
    EXPECT_EQ(PathPoints(unit), (std::vector<Tile>{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}));
}

TEST_F(PathOrders, AUnitBehindAWalkingUnitWaitsAndOtherwiseReplans) {
    const struct {
        const char* name;
        Tile blockerNext;  // (-1, -1): it stands
        bool waits;
    } cases[] = {
        {"the blocker walks elsewhere", {4, 11}, true},
        {"the blocker stands", {-1, -1}, false},
        {"the blocker wants this unit's tile", {2, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTSUnit* unit = Unit("Walker", 2, 10);
        ASSERT_TRUE(paths->GeneratePath(unit, 8, 10));
        paths->Activate(unit);
        // The blocker arrives after the order is planned, so the path runs straight through (3,
        // 10) and the block is met only when the next tile is asked for.
        RTSUnit* blocker = Unit("Walker", 3, 10);
        blocker->SetNextTile(c.blockerNext.first, c.blockerNext.second);
        const std::vector<Tile> before = PathPoints(unit);

        POINT next{};
        ASSERT_TRUE(paths->GetNextTile(unit, &next));
        if (c.waits) {
            EXPECT_EQ(Tile(next.x, next.y), Tile(3, 10));
            EXPECT_EQ(PathPoints(unit), before) << "waiting does not re-plan";
        } else {
            EXPECT_NE(Tile(next.x, next.y), Tile(3, 10));
            EXPECT_EQ(std::abs(next.x - 2) <= 1 && std::abs(next.y - 10) <= 1, true);
            const std::vector<Tile> after = PathPoints(unit);
            EXPECT_EQ(std::count(after.begin(), after.end(), Tile(3, 10)), 0) << "the detour avoids the blocker";
            EXPECT_EQ(after.back(), Tile(8, 10));
            unsigned short x = 0, y = 0;
            // A detour can change the number of points before the goal, so the waypoint's index
            // may have to move with them; what must stay the same is the tile it names.
            ASSERT_TRUE(PathOf(unit)->GetWaypoint(1, x, y));
            EXPECT_EQ(Tile(x, y), Tile(8, 10)) << "the waypoint keeps its tile";
        }
        Remove(unit);
        Remove(blocker);
    }
}

TEST_F(PathOrders, ABuildingBetweenWaypointsIsWalkedAroundAndOneOnAWaypointEndsTheWalk) {
    RTSUnit* unit = Unit("Walker", 2, 14);
    ASSERT_TRUE(paths->GeneratePath(unit, 10, 14));
    ASSERT_TRUE(paths->ExtendPath(unit, 10, 17));
    paths->Activate(unit);
    // The wall goes up after planning, in the middle of the first stretch. Only the points between
    // two waypoints may be replaced, so the walk still passes (10, 14) before it reaches (10, 17).
    Building("Wall", 6, 14);
    std::vector<Tile> walk = Walk(unit);
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(std::count(walk.begin(), walk.end(), Tile(6, 14)), 0);
    EXPECT_EQ(Only(walk, {{10, 14}, {10, 17}}), (std::vector<Tile>{{10, 14}, {10, 17}}));

    RTSUnit* other = Unit("Walker", 2, 16);
    ASSERT_TRUE(paths->GeneratePath(other, 6, 16));
    ASSERT_TRUE(paths->ExtendPath(other, 6, 19));
    paths->Activate(other);
    // This wall stands on the waypoint itself. The unit does not skip ahead to (6, 19): it walks
    // up to (5, 16), then the order ends and the cursor is dropped.
    Building("Wall", 6, 16);
    walk = Walk(other);
    EXPECT_EQ(walk.back(), Tile(5, 16)) << "the walk stops before the blocked waypoint";
    EXPECT_EQ(paths->FindPathLocation(other), nullptr);
}

TEST_F(PathOrders, ReplanningOnTheWayBackKeepsTheUnitsOwnTile) {
    RTSUnit* unit = Unit("Walker", 2, 3);
    ASSERT_TRUE(paths->GeneratePath(unit, 8, 3));
    paths->Repeat(unit, true);
    paths->Activate(unit);
    // Six steps lead from (2, 3) to (8, 3), and the seventh is the first one back, to (7, 3). The
    // cursor now runs through the points with falling index, and the wall is placed on the very
    // next tile.
    std::vector<Tile> walk = Walk(unit, 7);
    ASSERT_EQ(walk.back(), Tile(7, 3)) << "on the way back";
    ASSERT_FALSE(paths->FindPathLocation(unit)->pos_direction);

    Building("Wall", 6, 3);
    POINT next{};
    ASSERT_TRUE(paths->GetNextTile(unit, &next));
    EXPECT_NE(Tile(next.x, next.y), Tile(6, 3));
    EXPECT_LE(std::abs(next.x - 7), 1) << "the new stretch's first step is not skipped";
    EXPECT_LE(std::abs(next.y - 3), 1);
    MoveTo(unit, next.x + 0.5f, next.y + 0.5f);
    // The start is at least four steps away. Ten steps let the unit reach it and turn round but
    // not come back to it, so (2, 3) appears exactly once.
    walk = Walk(unit, 10);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), Tile(6, 3)), 0);
    EXPECT_EQ(Only(walk, {{2, 3}}), (std::vector<Tile>{{2, 3}})) << "it gets back to the start";
}

TEST_F(PathOrders, PathsThatNoWalkCanFinishEndTheOrder) {
    // The unit stands on every point, so each one counts as reached at once. With repeat set,
    // turning back or going round would find no other tile however long it went on, so the search
    // has to give up and drop the order.
    const struct {
        const char* name;
        std::vector<Tile> points;
        bool loop, repeat;
    } cases[] = {
        {"one point on the unit's tile", {{4, 4}}, false, false},
        {"every point on one tile, to and fro", {{4, 4}, {4, 4}, {4, 4}}, false, true},
        {"every point on one tile, a loop", {{4, 4}, {4, 4}, {4, 4}}, true, true},
        {"a loop of one point", {{4, 4}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTSUnit* unit = Unit("Walker", 4, 4);
        HandPath(unit, c.points, c.loop, c.repeat);
        POINT next{};
        EXPECT_FALSE(paths->GetNextTile(unit, &next));
        EXPECT_EQ(paths->FindPathLocation(unit), nullptr);
        EXPECT_TRUE(paths->paths.empty());
        Remove(unit);
    }

    // A cursor whose path is not in the table is dropped when used.
    RTSUnit* unit = Unit("Walker", 4, 4);
    PathLocation* stray = HandPath(unit, {{4, 4}, {5, 4}}, false, false);
    // The path is destroyed directly, past its cursor, which leaves the cursor in the list with an
    // id that finds nothing.
    paths->DestroyPath(paths->GetPath(stray->path_id));
    POINT next{};
    EXPECT_FALSE(paths->GetNextTile(unit, &next));
    EXPECT_TRUE(paths->locations.empty());
}

TEST_F(PathOrders, ABlockedWayWithNoWaypointAheadEndsTheOrder) {
    RTSUnit* unit = Unit("Walker", 2, 22);
    // Read from a file without its last waypoint: nothing to re-plan toward.
    PathLocation* cursor = HandPath(unit, {{2, 22}, {3, 22}, {4, 22}, {5, 22}}, false, false);
    // At -1 no point is named yet. The answer is false but the cursor is kept, unlike one that has
    // run off the end.
    cursor->index = -1;
    POINT next{};
    EXPECT_FALSE(paths->GetNextTile(unit, &next));
    ASSERT_EQ(paths->FindPathLocation(unit), cursor) << "a cursor before its path stays";

    cursor->index = 0;
    // From index 0, the unit's own tile, the next point (3, 22) is now blocked. The only waypoint
    // is index 0, already behind, so there is no goal for a detour and cursor and path both go.
    Building("Wall", 3, 22);
    EXPECT_FALSE(paths->GetNextTile(unit, &next));
    EXPECT_EQ(paths->FindPathLocation(unit), nullptr);
    EXPECT_TRUE(paths->paths.empty());
}

TEST_F(PathOrders, ReplacingAStretchKeepsLaterCursorsOnTheirTiles) {
    RTSUnit* walker = Unit("Walker", 2, 20);
    RTSUnit* follower = Unit("Walker", 2, 21);
    PathLocation* ahead = HandPath(walker, {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}}, false, false);
    // A second cursor on the same path, behind the stretch.
    auto* behind = new PathLocation(paths);
    behind->path_id = ahead->path_id;
    behind->unit_id = follower->id;
    // Cursors added by hand have to be counted by hand; with the stray one the path has three
    // users.
    paths->GetPath(ahead->path_id)->num_users += 1;
    paths->locations.push_back(behind);
    // And one read from a file with an index far past the path's end.
    auto* stray = new PathLocation(paths);
    stray->path_id = ahead->path_id;
    stray->unit_id = follower->id;
    stray->index = std::numeric_limits<int>::max();
    paths->GetPath(ahead->path_id)->num_users += 1;
    paths->locations.push_back(stray);
    ahead->index = 4;
    behind->index = 1;
    // Three walls in a column close the diagonal steps past (4, 20) as well. The way from (3, 20)
    // to (5, 20) has to go round through y 18 or 22, which takes at least five points in place of
    // three.
    for (int y = 19; y <= 21; ++y) Building("Wall", 4, y);

    IPathData* path = paths->GetPath(ahead->path_id);
    // The stretch is the points 1 to 3, named in reverse. The cursor at index 4 lies past it and
    // has to move by as many places as the stretch grows: with two points more, it would be at 6.
    // The cursor at index 1 is on the stretch's first point and stays.
    ASSERT_TRUE(paths->RecalculatePath(path, 3, 1)) << "either way round";
    const std::vector<Tile> points = PathPoints(walker);
    ASSERT_GT(points.size(), 5u) << "the detour is longer";
    EXPECT_EQ(std::count(points.begin(), points.end(), Tile(4, 20)), 0);
    EXPECT_EQ(points[1], Tile(3, 20)) << "the stretch runs in path order";
    unsigned short x = 0, y = 0;
    ASSERT_TRUE(path->GetPoint(ahead->index, x, y));
    EXPECT_EQ(Tile(x, y), Tile(6, 20)) << "the cursor past the stretch keeps its tile";
    EXPECT_EQ(behind->index, 1);
    // Adding the growth to the largest int would overflow, so an index past the last point is left
    // alone.
    EXPECT_EQ(stray->index, std::numeric_limits<int>::max()) << "an index naming no point is not moved";

    // Removing one of two cursors leaves the path to the other.
    paths->Cancel(follower);
    ASSERT_NE(paths->GetPath(ahead->path_id), nullptr);
    // Both the cursor behind and the stray one carry the follower's id, and Cancel drops the two
    // together: the count falls from 3 to 1, and the walker's cursor keeps the path alive.
    EXPECT_EQ(paths->GetPath(ahead->path_id)->num_users, 1u);
}

}  // namespace
