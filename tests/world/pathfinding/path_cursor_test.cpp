// Path cursors: stepping to and fro, round loops and back against the
// walking direction; paths shared by cursors and deleted with the last one.
#include "world/pathfinding/PathFinder.h"
#include "tests/world/pathfinding/path_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds paths and cursors by hand in a PathFinder and checks what stepping, resetting and
// destroying them return and leave behind. AddPath files a path under its id; Attach then makes a
// cursor that names the path by that id alone and counts itself in num_users, so the path has to
// come first. The tests hand the finder raw pointers and delete none of them. The second fixture
// loads a real map, because looking up a cursor by its unit needs units.
class PathCursors : public ::testing::Test {
protected:
    // A path of n points along row 0; when loop, its last point is its first tile.
    PathDataTileList* AddPath(int n, bool loop = false) {
        auto* path = new PathDataTileList(&finder);
        // With loop and n = 5 the x values are 0, 1, 2, 3, 0: five points, but four different
        // tiles.
        for (int i = 0; i < n; ++i) path->AddPoint(static_cast<unsigned short>(loop && i == n - 1 ? 0 : i), 0);
        path->loop = loop;
        finder.paths[path->id] = path;
        return path;
    }
    // A cursor attached to the path, as the orders attach one.
    PathLocation* Attach(IPathData* path, unsigned int unit, bool repeat = false) {
        auto* cursor = new PathLocation(&finder);
        cursor->path_id = path->id;
        cursor->unit_id = unit;
        cursor->repeat = repeat;
        // The cursor is pushed into the list by hand, so it must be counted by hand too;
        // DestroyPathLocation relies on this count to tell when the last user has gone.
        path->num_users += 1;
        finder.locations.push_back(cursor);
        return cursor;
    }
    // Skips the -1 of steps that gave nothing, so {1, 2, -1, -1} gives 2. The result is -1 when no
    // step succeeded.
    static int LastIndex(const std::vector<int>& steps) {
        int last = -1;
        for (int i : steps)
            if (i >= 0) last = i;
        return last;
    }
    // Goes on calling Step after a -1, so a row can also show that a finished cursor stays
    // finished.
    static std::vector<int> Steps(PathLocation* cursor, int count) {
        std::vector<int> indices;
        for (int i = 0; i < count; ++i) indices.push_back(cursor->Step());
        return indices;
    }

    PathFinder finder{nullptr};
};

}  // namespace

TEST_F(PathCursors, StepWalksToAndFroOrRoundTheLoopOrStops) {
    const struct {
        const char* name;
        int points;
        bool loop, repeat, forward;
        int start;
        // One expected result per call to Step; the length of the list sets the number of calls.
        std::vector<int> steps;
        // In the patrol row the seventh step goes from 2 down to 1, so the cursor ends facing
        // backward. The single repeating point ends backward as well, although its step gives -1.
        bool endsForward;
    } cases[] = {
        {"patrol", 3, false, true, true, 0, {1, 2, 1, 0, 1, 2, 1}, false},
        {"once", 3, false, false, true, 0, {1, 2, -1, -1}, true},
        {"once backward", 3, false, false, false, 2, {1, 0, -1}, false},
        {"loop", 5, true, true, true, 2, {3, 4, 0, 1, 2}, true},
        {"loop walked backward turns forward", 5, true, true, false, 2, {3, 4, 0}, true},
        {"loop walked once ends", 5, true, false, true, 3, {4, -1}, true},
        {"one point, repeating", 1, false, true, true, 0, {-1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one finder, but each cursor finds its own path by id, so earlier rows do not
        // disturb later ones.
        PathLocation* cursor = Attach(AddPath(c.points, c.loop), 7, c.repeat);
        cursor->pos_direction = c.forward;
        cursor->index = c.start;
        EXPECT_EQ(Steps(cursor, static_cast<int>(c.steps.size())), c.steps);
        EXPECT_EQ(cursor->pos_direction, c.endsForward);
        // A repeating cursor is left out because its list may hold no valid index: for the single
        // point LastIndex would give -1.
        if (!c.repeat) {
            EXPECT_EQ(cursor->index, LastIndex(c.steps)) << "the index stays at the end";
        }
    }
}

// Unstep moves against the walking direction: from 2 it gives 1 walking forward and 3 walking
// backward. It does not wrap on a loop, so index 0 gives -1 even there. A backward cursor on a
// loop is turned forward first, which is why 2 gives 1 and not 3.
TEST_F(PathCursors, UnstepGoesBackButNotPastTheStart) {
    const struct {
        const char* name;
        bool loop, forward;
        int start;
        int result;
        bool endsForward;
    } cases[] = {
        {"forward", false, true, 2, 1, true},
        {"forward at 0", false, true, 0, -1, true},
        {"backward", false, false, 2, 3, false},
        {"backward at the last point", false, false, 4, -1, false},
        {"loop at 0", true, true, 0, -1, true},
        {"loop walked backward turns forward", true, false, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathLocation* cursor = Attach(AddPath(5, c.loop), 7, true);
        cursor->pos_direction = c.forward;
        cursor->index = c.start;
        EXPECT_EQ(cursor->Unstep(), c.result);
        // A refused move must leave the index alone, so the start is expected whenever the result
        // is -1.
        EXPECT_EQ(cursor->index, c.result < 0 ? c.start : c.result);
        EXPECT_EQ(cursor->pos_direction, c.endsForward);
    }
}

TEST_F(PathCursors, ACursorWithoutItsPathGivesNothing) {
    PathLocation* cursor = Attach(AddPath(3), 7, true);
    cursor->path_id = 123456;
    cursor->index = 1;
    EXPECT_EQ(cursor->Step(), -1);
    EXPECT_EQ(cursor->Unstep(), -1);
    // Index 0 would be valid on the path of three points; without the path the request is ignored
    // and the index stays 1.
    cursor->ResetIndex(0);
    EXPECT_EQ(cursor->index, 1);

    // An empty path flagged as a loop gives nothing either.
    PathLocation* empty = Attach(AddPath(0, true), 8, true);
    EXPECT_EQ(empty->Step(), -1);
}

TEST_F(PathCursors, ResetIndexTakesOnlyPointsOfThePath) {
    PathLocation* cursor = Attach(AddPath(4), 7);
    // The index carries over from pair to pair: 3 is accepted, 4 and -1 fall outside 0 to 3 and
    // leave it at 3, then 0 is accepted.
    for (auto [wanted, result] : {std::pair{3, 3}, {4, 3}, {-1, 3}, {0, 0}}) {
        cursor->ResetIndex(wanted);
        EXPECT_EQ(cursor->index, result) << wanted;
    }
}

TEST_F(PathCursors, ASharedPathLivesUntilItsLastCursorLeaves) {
    PathDataTileList* path = AddPath(3);
    // Copied now, because the path is already deleted when the last lookup needs its id.
    const int id = path->id;
    PathLocation* first = Attach(path, 1);
    PathLocation* second = Attach(path, 2);

    finder.DestroyPathLocation(first);
    ASSERT_EQ(finder.GetPath(id), path) << "one cursor left, one user fewer";
    EXPECT_EQ(path->num_users, 1u);
    EXPECT_EQ(finder.locations, std::vector<PathLocation*>{second});
    EXPECT_EQ(second->Step(), 1) << "the other cursor still walks it";

    finder.DestroyPathLocation(second);
    EXPECT_EQ(finder.GetPath(id), nullptr);
    EXPECT_TRUE(finder.locations.empty());
}

TEST_F(PathCursors, ACountOfZeroDoesNotWrapWhenACursorLeaves) {
    // As a saved game may hold it: one cursor, no users counted.
    PathDataTileList* path = AddPath(3);
    PathLocation* cursor = Attach(path, 1);
    // The count is unsigned, so taking one from 0 would wrap to the largest value. It has to stay
    // 0, and the path stays filed.
    path->num_users = 0;
    finder.DestroyPathLocation(cursor);
    ASSERT_EQ(finder.GetPath(path->id), path);
    EXPECT_EQ(path->num_users, 0u);
}

TEST(PathFinderLifetime, TheDestructorFreesSharedAndUnusedPaths) {
    // Sanitizer builds catch a path deleted twice or left behind.
    auto finder = std::make_unique<PathFinder>(nullptr);
    auto* shared = new PathDataTileList(finder.get());
    auto* unused = new PathDataTileList(finder.get());
    finder->paths[shared->id] = shared;
    finder->paths[unused->id] = unused;
    // Three cursors name one path, so deleting a path once per cursor would free it three times.
    // The unused path has no cursor that could lead to it.
    for (unsigned int unit : {1u, 2u, 3u}) {
        auto* cursor = new PathLocation(finder.get());
        cursor->path_id = shared->id;
        cursor->unit_id = unit;
        shared->num_users += 1;
        finder->locations.push_back(cursor);
    }
    finder.reset();
    SUCCEED();
}

namespace {

class CursorsOfUnits : public pathtest::PathLevelTest {
protected:
    void SetUp() override {
        LoadMap(5, [](unsigned int, unsigned int) { return false; });
    }
};

}  // namespace

TEST_F(CursorsOfUnits, AUnitsCursorIsTheFirstOneWithItsId) {
    RTSUnit* a = Walker(2, 2);
    RTSUnit* b = Walker(4, 2);
    ASSERT_TRUE(a && b);
    auto* path = new PathDataTileList(finder.get());
    path->AddPoint(2, 2);
    finder->paths[path->id] = path;
    const auto attach = [&](RTSUnit* unit) {
        auto* cursor = new PathLocation(finder.get());
        cursor->path_id = path->id;
        cursor->unit_id = unit->id;
        path->num_users += 1;
        finder->locations.push_back(cursor);
        return cursor;
    };
    EXPECT_EQ(finder->FindPathLocation(a), nullptr);
    attach(a);
    // The cursor of a comes first in the list, so the lookup has to pass over it and then stop at
    // the earlier of the two that belong to b.
    PathLocation* first = attach(b);
    attach(b);
    EXPECT_EQ(finder->FindPathLocation(b), first);
    EXPECT_EQ(finder->FindPathLocation(nullptr), nullptr);
}

TEST_F(CursorsOfUnits, TheFirstCursorStaysFoundAsCursorsComeAndGo) {
    RTSUnit* a = Walker(2, 2);
    RTSUnit* b = Walker(4, 2);
    ASSERT_TRUE(a && b);
    // One by an order, then two more of b's added by hand, as a saved game may hold them.
    ASSERT_TRUE(finder->GeneratePath(b, 10, 10));
    PathLocation* ordered = finder->FindPathLocation(b);
    ASSERT_NE(ordered, nullptr);
    const int pathId = ordered->path_id;
    const auto byHand = [&](unsigned int unit) {
        auto* cursor = new PathLocation(finder.get());
        cursor->path_id = pathId;
        cursor->unit_id = unit;
        finder->GetPath(pathId)->num_users += 1;
        finder->locations.push_back(cursor);
        return cursor;
    };
    PathLocation* second = byHand(b->id);
    PathLocation* third = byHand(b->id);
    EXPECT_EQ(finder->FindPathLocation(b), ordered);

    finder->DestroyPathLocation(ordered);
    EXPECT_EQ(finder->FindPathLocation(b), second) << "the next in list order";
    // Uses the same path as the cursors of b, so cancelling b must leave this cursor in the list.
    PathLocation* ofA = byHand(a->id);
    finder->DestroyPathLocation(second);
    EXPECT_EQ(finder->FindPathLocation(b), third);

    finder->Cancel(b);
    EXPECT_EQ(finder->FindPathLocation(b), nullptr);
    EXPECT_EQ(finder->locations, std::vector<PathLocation*>{ofA});
    ASSERT_TRUE(finder->GeneratePath(b, 12, 12));
    EXPECT_NE(finder->FindPathLocation(b), nullptr);
    EXPECT_EQ(finder->FindPathLocation(a), ofA);
}
