// The game's search against the plain one, stretch by stretch and figure by
// figure (nodes left open, nodes touched, neighbours visited): first on
// hand-made grids, then on generated maps with water basins, walls, taken
// tiles, buildings and units.
#include "platform/testing.h"
#include "tests/support/LogCapture.h"
#include "tests/world/pathfinding/path_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace pathtest;

namespace {

// Puts each query to both searches on one map and holds the answers against each other. Start
// loads the map, fixes the clock and builds the reference; obstacles other than water are placed
// next, and only then do the queries run. Compare checks the tiles at once and stores the log line
// it expects for each way found, while CheckFigures matches those lines by position at the end, so
// it must come after the last query.
struct Query {
    int sx, sy, gx, gy;
    bool startFirst;
};

class ReferenceComparison : public PathLevelTest {
protected:
    void TearDown() override {
        // Takes the counting clock away again, so that it does not carry over into later tests.
        platform::testing::SetTickSource(nullptr);
        PathLevelTest::TearDown();
    }

    // Every search of the game then takes 1 ms and logs its figures.
    void Start(unsigned int log2Map, std::function<bool(unsigned int, unsigned int)> wet) {
        LoadMap(log2Map, std::move(wet));
        // Each reading is one higher than the last, starting at 100, so a search that reads the
        // clock at its start and end measures 1 ms on a machine of any speed. The lambda is
        // mutable because it advances its own copy of t.
        platform::testing::SetTickSource([t = DWORD{100}]() mutable { return t++; });
        // Needs size, which LoadMap sets.
        reference = std::make_unique<ReferenceSearch>(level.get(), size);
    }

    void Compare(const Query& q) {
        SCOPED_TRACE(testing::Message() << "(" << q.sx << "," << q.sy << ") to (" << q.gx << "," << q.gy << ")"
                                        << (q.startFirst ? "" : " goal first"));
        const ReferenceSearch::Result expected = reference->Run(
            static_cast<unsigned short>(q.sx), static_cast<unsigned short>(q.sy), static_cast<unsigned short>(q.gx),
            static_cast<unsigned short>(q.gy), q.startFirst);
        const Tiles found = Search(q.sx, q.sy, q.gx, q.gy, q.startFirst);
        // Compared as text, so a mismatch prints both ways tile by tile. Two failed searches both
        // give an empty text and agree.
        EXPECT_EQ(Describe(found), Describe(TilesOf(expected.stretch)));
        equalReparents += expected.equalReparents;
        searches += 1;
        if (expected.found) {
            found_ += 1;
            char line[200];
            // Whole lines are compared later, so this format has to match the logged one to the
            // letter, including the spaces around the sign after numNodes.
            snprintf(line, sizeof line, "PathFinder::CalculatePath: |open|=%d, |involved|=%d numNodes = %d time=1ms",
                     expected.open, expected.involved, expected.numNodes);
            expectedLines.push_back(line);
        }
    }

    // The figures of every successful search, in order.
    void CheckFigures() {
        std::vector<std::string> lines;
        // The log may hold other lines too; rfind with position 0 matches only those that begin
        // with the prefix.
        for (const std::string& l : log.Lines())
            if (l.rfind("PathFinder::CalculatePath:", 0) == 0) lines.push_back(l);
        // The counts must agree before the loop, which uses one index for both lists. A missing or
        // surplus line shows up here.
        ASSERT_EQ(lines.size(), expectedLines.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expectedLines[i]) << "search " << i;
    }

    LogCapture log{"path-reference-log.txt"};
    std::unique_ptr<ReferenceSearch> reference;
    std::vector<std::string> expectedLines;
    int equalReparents = 0, searches = 0, found_ = 0;
};

// A 32 x 32 map whose upper left part is drawn as text: '#' a taken tile with nothing filed on it,
// 'w' a one-tile building, 'B' the first tile of a 2 x 2 building, 'u' a
// standing unit, 'm' a unit on its way elsewhere, '~' a vertex under water
// (and with it the four tiles around it).
struct Grid {
    const char* name;
    // Rows may be short or absent, and whatever is not drawn is open ground; the first grid draws
    // nothing at all.
    std::vector<std::string> rows;
    // Coordinates are map tiles and may lie beyond the drawing: (20, 7) in the last grid is past
    // its 16 columns.
    std::vector<Query> queries;
};

const Grid kGrids[] = {
    {"open ground: ties everywhere",
     {},
     {{0, 0, 2, 1, true}, {0, 0, 15, 15, true}, {15, 0, 0, 15, false}, {3, 7, 12, 2, true}, {8, 8, 8, 8, true},
      {0, 15, 15, 14, true}, {31, 31, 0, 0, false}}},
    {"a wall with one gap",
     {"........#.......", "........#.......", "........#.......", "................", "........#.......",
      "........#.......", "........#.......", "........#......."},
     {{2, 2, 13, 2, true}, {2, 6, 13, 6, false}, {13, 0, 0, 7, true}}},
    {"a diagonal wall that must not be slipped through",
     {"#...............", ".#..............", "..#.............", "...#............", "....#...........",
      ".....#..........", "......#.........", ".......#........", "........#.......", ".........#......",
      "..........#.....", "...........#....", "............#...", ".............#..", "..............#.",
      "...............#"},
     {{0, 5, 5, 0, true}, {2, 12, 12, 2, true}, {0, 15, 15, 0, false}}},
    {"a room with its door beside a building",
     {"................", ".######.........", ".#....#.........", ".#....#.........", ".#....#.........",
      ".###.##.........", "...w............", "................"},
     {{3, 3, 3, 8, true}, {3, 3, 10, 0, true}, {10, 10, 4, 2, false}, {3, 3, 3, 6, true}}},
    {"buildings and units on the goal",
     {"................", "..B.......u.....", "..........m.....", "......w.........", "................",
      "B...............", "................"},
     {{8, 8, 3, 2, true}, {8, 8, 10, 1, true}, {8, 8, 10, 2, false}, {8, 8, 6, 3, true}, {8, 8, 0, 5, true},
      {8, 8, 1, 6, true}}},
    {"a pond and a strait",
     {"................", "................", "...~~~~.........", "...~~~~.........", "...~~~~.~~~~....",
      "...~~~~.~~~~....", "........~~~~....", "........~~~~...."},
     {{0, 0, 13, 7, true}, {4, 4, 15, 15, true}, {7, 0, 7, 9, false}, {0, 4, 15, 4, true}}},
    {"a closed box",
     {"................", "..#####.........", "..#...#.........", "..#...#.........", "..#####........."},
     {{4, 3, 12, 12, true}, {12, 12, 4, 3, true}, {4, 2, 4, 3, true}}},
    // Searches that fail on the goal's small side, and ways whose only
    // link on the start's side is the start's own (taken) tile.
    {"pens and a unit in a corridor",
     {"................", ".####...........", ".#u.#....####...", ".####....#..#...", ".........####...",
      "................", "################", "......u.........", "################"},
     {{2, 2, 3, 2, true}, {3, 2, 2, 2, false}, {14, 14, 3, 2, false}, {3, 2, 14, 14, false},
      {14, 14, 10, 3, false}, {10, 3, 11, 3, true}, {2, 2, 14, 14, false}, {6, 7, 0, 7, true},
      {6, 7, 15, 7, false}, {6, 7, 20, 7, true}, {0, 7, 20, 7, true}}},
};

class HandGrids : public ReferenceComparison, public ::testing::WithParamInterface<Grid> {};

TEST_P(HandGrids, TheGameFindsWhatThePlainSearchFinds) {
    const Grid& grid = GetParam();
    // Tests y before x, because a row's length can only be asked of a row that exists.
    const auto at = [&](unsigned int x, unsigned int y) {
        return y < grid.rows.size() && x < grid.rows[y].size() ? grid.rows[y][x] : '.';
    };
    // Water is part of the terrain, so it has to be known while the map loads; the other signs
    // need a finished level and follow below.
    Start(5, [at](unsigned int gx, unsigned int gy) { return at(gx, gy) == '~'; });
    for (unsigned int y = 0; y < grid.rows.size(); ++y) {
        for (unsigned int x = 0; x < grid.rows[y].size(); ++x) {
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            switch (grid.rows[y][x]) {
                case '#': Take(ix, iy); break;
                case 'w': Place("Wall", ix, iy); break;
                // The other three tiles of the building are not drawn. A 'B' at (2, 1) also covers
                // (3, 1), (2, 2) and (3, 2), so the goal (3, 2) lies under it.
                case 'B': Place("Block", ix, iy); break;
                case 'u': Walker(ix, iy); break;
                case 'm':
                    // A next tile other than its own is what sets a moving unit apart from a
                    // standing one: from (10, 2) it is sent to (11, 2).
                    if (RTSUnit* unit = Walker(ix, iy)) unit->SetNextTile(ix + 1, iy);
                    break;
                default: break;
            }
        }
    }
    // The queries share one finder and one node grid, so anything a search wrongly left behind
    // could show in the next.
    for (const Query& q : grid.queries) Compare(q);
    CheckFigures();
}

// Test names allow no spaces, so the index is used instead of the grid's own name.
INSTANTIATE_TEST_SUITE_P(Grids, HandGrids, ::testing::ValuesIn(kGrids), [](const auto& info) {
    return "Grid" + std::to_string(info.index);
});

// A generated 64 x 64 map per seed.
class GeneratedMaps : public ReferenceComparison, public ::testing::WithParamInterface<unsigned int> {
protected:
    // Must equal 2 to the power of the log2Map passed to Start, here 6.
    static constexpr int kMap = 64;
};

TEST_P(GeneratedMaps, TheGameFindsWhatThePlainSearchFinds) {
    // The standard fixes the sequence for a given seed, so a failing seed can be run again. Adding
    // or removing a draw changes everything generated after it.
    std::mt19937 random(GetParam() * 7919u + 17u);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned int>(n)); };

    // Water basins: discs of wet vertices.
    struct Disc {
        int x, y, r;
    };
    std::vector<Disc> basins(static_cast<size_t>(1 + below(4)));
    // One to four discs with a radius of 2 to 8; they may overlap or hang over the edge.
    for (Disc& d : basins) d = {below(kMap), below(kMap), 2 + below(7)};
    Start(6, [basins](unsigned int gx, unsigned int gy) {
        for (const Disc& d : basins) {
            const int dx = static_cast<int>(gx) - d.x, dy = static_cast<int>(gy) - d.y;
            // Squares avoid a root: with radius 2 the offset (2, 0) is wet, as 4 <= 4, and (2, 1)
            // is dry, as 5 > 4.
            if (dx * dx + dy * dy <= d.r * d.r) return true;
        }
        return false;
    });

    // Walls with gaps, loose taken tiles, buildings and units.
    for (int w = below(5); w > 0; --w) {
        const bool across = below(2) == 0;
        const int at = below(kMap), from = below(kMap / 2), length = 8 + below(kMap / 2);
        // Cut off at the map's edge, since the largest start 31 and length 39 would reach 70.
        // About one tile in nine is left out as a gap.
        for (int k = from; k < std::min(kMap, from + length); ++k)
            if (below(9) != 0) across ? Take(k, at) : Take(at, k);
    }
    // A percentage from 0 to 24; at 0 no loose tile is taken.
    const int density = below(25);
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x)
            if (below(100) < density) Take(x, y);
    std::vector<RTSGameObject*> buildings;
    const char* const kinds[] = {"Wall", "Block"};
    for (int b = 3 + below(10); b > 0; --b)
        buildings.push_back(Place(kinds[below(2)], below(kMap - 2), below(kMap - 2)));
    for (int u = 2 + below(8); u > 0; --u) {
        const int x = below(kMap), y = below(kMap);
        // A tile that already has a status is passed over without another try, so fewer units than
        // drawn may stand on the map.
        if (level->GetTileStatus(static_cast<unsigned short>(x), static_cast<unsigned short>(y))) continue;
        RTSUnit* unit = Walker(x, y);
        // About half the units are set moving. On the last row the clamp gives a unit its own
        // tile, so it stays a standing one.
        if (unit && below(2) == 0) unit->SetNextTile(x, std::min(y + 1, kMap - 1));
    }

    for (int q = 0; q < 40; ++q) {
        Query query{below(kMap), below(kMap), below(kMap), below(kMap), q % 2 == 0};
        // Of the 40 queries ten have q % 4 == 3 and five have q % 8 == 1. Both kinds fall on odd
        // q, so they run goal first.
        if (q % 4 == 3 && !buildings.empty()) {
            // A goal under a building.
            const Area& a = buildings[static_cast<size_t>(below(static_cast<int>(buildings.size())))]->Area;
            // X2 is one past the last tile: a building from 10 to 12 gives a goal at 10 or 11.
            query.gx = a.X1 + below(a.X2 - a.X1);
            query.gy = a.Y1 + below(a.Y2 - a.Y1);
        } else if (q % 8 == 1) {
            // A short way.
            query.gx = std::clamp(query.sx + below(9) - 4, 0, kMap - 1);
            query.gy = std::clamp(query.sy + below(9) - 4, 0, kMap - 1);
        }
        Compare(query);
    }
    CheckFigures();
    // If every query failed, both searches would agree on nothing but empty answers, so at least
    // one way is required per seed.
    EXPECT_GT(found_, 0);
    EXPECT_GT(equalReparents, 0) << "the maps should reach nodes again at equal cost";
}

// The end of the range is excluded: the seeds are 0 to 23.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedMaps, ::testing::Range(0u, 24u));

}  // namespace
