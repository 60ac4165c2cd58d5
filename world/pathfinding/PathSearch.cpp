// The path search: a best-first search over the tile grid with the game's
// exact order of expansion, its open list, and the walkability it asks.
#include "world/pathfinding/PathFinder.h"

#include "engine/Logger.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace {

constexpr float kStraightCost = 1.0f;
constexpr float kDiagonalCost = 1.4f;
// The walk from the goal's side takes one tile per this many expansions: a
// way found costs little more, and a goal that cannot be reached still
// costs a small multiple of its own side's region.
constexpr unsigned int kExpansionsPerGoalStep = 8;
// A goal hemmed in (a target fenced by others) is found out before the
// search begins, in at most this many tiles of the walk.
constexpr unsigned int kGoalStepsFirst = 16;
// The rest of the walk waits for this many expansions: a way found sooner
// pays nothing for it, and a goal that cannot be reached costs this much more.
constexpr unsigned int kExpansionsBeforeGoalWalk = 2048;

// Whether a squadron may cross the unit standing on a tile.
bool SquadronMayCross(RTSSquadron* squadron, RTSGameObject* object) {
    auto* unit = dynamic_cast<RTSUnit*>(object);
    if (!unit) return false;
    POINT next{};
    if (unit->GetNextTile(next)) return true;
    return squadron->ContainsUnit(unit);
}

}  // namespace

// ----- Nodes and the open list ---------------------------------------------------

bool NCompare(const PathSearchNode* a, const PathSearchNode* b) { return !(a->f >= b->f); }

namespace {

inline unsigned int Bits(float f) { return std::bit_cast<unsigned int>(f); }

// The band of f: its nearest fifth. Steps of 1 and 1.4 and whole estimates
// keep f near fifths, so a band holds one f and its rounding neighbours.
// Ways longer than any map's share the last band, which keeps its order.
constexpr float kLastBand = 1 << 20;
// Through int: a float's conversion to a 64-bit unsigned takes a branch.
inline size_t BandOf(float f) { return static_cast<size_t>(static_cast<int>(std::min(f * 5.0f + 0.5f, kLastBand))); }

}  // namespace

inline unsigned int PathOpenList::RecentSlot(unsigned int f) { return (f * 0x9E3779B1u) >> (32 - kRecentBits); }

void PathOpenList::SetGrid(PathSearchNode* nodes) {
    Clear();
    grid = nodes;
}

void PathOpenList::Clear() {
    for (size_t band = lowest; band <= highest && band < bands.size(); ++band) bands[band] = kNone;
    stacks.clear();
    freeStacks.clear();
    lowest = SIZE_MAX;
    highest = 0;
    live = 0;
}

// Inline at the search's every use; only the walk through a band is called.
[[gnu::always_inline]] inline unsigned int PathOpenList::StackOf(unsigned int f, float value) {
    // Most nodes join a stack that is already there, and one met lately.
    unsigned int& recentStack = recent[RecentSlot(f)];
    const unsigned int known = recentStack;
    if (known < stacks.size() && stacks[known].f == f && stacks[known].top != kNone) return known;
    recentStack = FindStack(f, value);
    return recentStack;
}

[[gnu::noinline]] unsigned int PathOpenList::FindStack(unsigned int f, float value) {
    const size_t band = BandOf(value);
    if (band >= bands.size()) bands.resize(band + 1, kNone);
    lowest = std::min(lowest, band);
    highest = std::max(highest, band);
    // The band's stacks run from its lowest f up.
    unsigned int below = kNone, at = bands[band];
    while (at != kNone && stacks[at].f < f) {
        below = at;
        at = stacks[at].higher;
    }
    if (at != kNone && stacks[at].f == f) return at;
    unsigned int made;
    if (!freeStacks.empty()) {
        made = freeStacks.back();
        freeStacks.pop_back();
    } else {
        made = static_cast<unsigned int>(stacks.size());
        stacks.emplace_back();
    }
    stacks[made] = Stack{f, kNone, below, at, static_cast<unsigned int>(band)};
    if (at != kNone) stacks[at].lower = made;
    if (below != kNone)
        stacks[below].higher = made;
    else
        bands[band] = made;
    return made;
}

[[gnu::always_inline]] inline void PathOpenList::Drop(unsigned int stack) {
    Stack& s = stacks[stack];
    if (s.higher != kNone) stacks[s.higher].lower = s.lower;
    if (s.lower != kNone)
        stacks[s.lower].higher = s.higher;
    else
        bands[s.band] = s.higher;
    s.top = kNone;
    freeStacks.push_back(stack);
}

[[gnu::always_inline]] inline void PathOpenList::Link(PathSearchNode* node) {
    const unsigned int stack = StackOf(Bits(node->f), node->f);
    Stack& s = stacks[stack];
    const auto index = static_cast<unsigned int>(node - grid);
    node->openPrev = kTop | stack;
    node->openNext = s.top;
    if (s.top != kNone) grid[s.top].openPrev = index;
    s.top = index;
}

[[gnu::always_inline]] inline void PathOpenList::Unlink(PathSearchNode* node) {
    const unsigned int next = node->openNext, prev = node->openPrev;
    if (next != kNone) grid[next].openPrev = prev;
    if (!(prev & kTop)) {
        grid[prev].openNext = next;
        return;
    }
    const unsigned int stack = prev & ~kTop;
    if (next == kNone)
        Drop(stack);
    else
        stacks[stack].top = next;
}

[[gnu::always_inline]] inline void PathOpenList::Insert(PathSearchNode* node) {
    ++live;
    Link(node);
}

[[gnu::always_inline]] inline void PathOpenList::Reinsert(PathSearchNode* node) {
    Unlink(node);
    Link(node);
}

[[gnu::always_inline]] inline PathSearchNode* PathOpenList::PopFront() {
    if (live == 0) return nullptr;
    while (bands[lowest] == kNone) ++lowest;
    const unsigned int stack = bands[lowest];
    PathSearchNode* node = &grid[stacks[stack].top];
    Unlink(node);
    --live;
    return node;
}

// ----- The search --------------------------------------------------------------

bool PathFinder::IsValidPathTile(unsigned short x, unsigned short y, RTSSquadron* squadron) {
    // Water blocks even a squadron. A tile status of zero means unoccupied; an occupied tile is
    // open only to a squadron, and only when its object can be found and crossed.
    if (level->IsWaterTile(x, y)) return false;
    if (!level->GetTileStatus(x, y)) return true;
    if (!squadron) return false;
    RTSGameObject* object = level->FindTileObject(x, y);
    return object && SquadronMayCross(squadron, object);
}

inline bool PathFinder::Crossable(size_t tile, RTSSquadron* squadron) {
    if (crossStamp[tile] != searchStamp) {
        crossStamp[tile] = searchStamp;
        const auto x = static_cast<unsigned short>(tile % nodesSize), y = static_cast<unsigned short>(tile / nodesSize);
        crossable[tile] = IsValidPathTile(x, y, squadron);
    }
    return crossable[tile] != 0;
}

inline float PathFinder::Estimate(const PathSearchNode& node, int gx, int gy) const {
    // EstimateGoalDistance with the diagonal run's part looked up: adding the
    // whole straight part after truncating is exact, as the product is.
    const int dx = std::abs(gx - node.x), dy = std::abs(gy - node.y);
    const int longer = std::max(dx, dy), shorter = std::min(dx, dy);
    return static_cast<float>(longer - shorter + diagonalRuns[static_cast<size_t>(shorter)]);
}

// Moves an occupied goal to the first free tile beside the object, trying west, east, north, then
// south in the goal's own row or column. With X1 = 10, goal (12, 7) first tries (9, 7). Returns
// false if none is free.
bool PathFinder::ChooseGoal(unsigned short& gx, unsigned short& gy) {
    if (!level->GetTileStatus(gx, gy)) return true;
    RTSGameObject* object = level->FindTileObject(gx, gy);
    if (!object) return false;
    const Area& area = object->Area;
    const int last = nodesSize - 1;
    struct Candidate {
        bool allowed;
        int x, y;
    };
    // X2 and Y2 are past the area already; the high side looks one further.
    const Candidate candidates[] = {
        {area.X1 > 0, area.X1 - 1, gy},
        {area.X2 < last, area.X2 + 1, gy},
        {area.Y1 > 0, gx, area.Y1 - 1},
        {area.Y2 < last, gx, area.Y2 + 1},
    };
    for (const Candidate& c : candidates) {
        // Skipping here keeps an off-map -1 from being cast to 65535.
        if (!c.allowed) continue;
        const auto cx = static_cast<unsigned short>(c.x), cy = static_cast<unsigned short>(c.y);
        if (!level->GetTileStatus(cx, cy)) {
            gx = cx;
            gy = cy;
            return true;
        }
    }
    return false;
}

[[gnu::noinline]] PathFinder::GoalSide PathFinder::StepGoalSide(unsigned int stamp, const unsigned short* occupied,
                                                                bool ask, RTSSquadron* squadron) {
    if (reachNext == reachQueue.size()) return GoalSide::RunOut;
    const unsigned int t = reachQueue[reachNext++];
    const PathSearchNode& at = nodes[t];
    // Reached by the search: every step out of the start is reached by its
    // first expansion, so every way to the goal is found this way.
    if (at.search == stamp) return GoalSide::Met;
    const ptrdiff_t size = nodesSize, pitch = size + 2;
    const ptrdiff_t d = (static_cast<ptrdiff_t>(at.y) + 1) * pitch + at.x + 1;
    const auto reach = [&](ptrdiff_t onDry, ptrdiff_t onMap) __attribute__((always_inline)) {
        const auto m = static_cast<unsigned int>(t + onMap);
        if (!dry[static_cast<size_t>(d + onDry)] || reachStamp[m] == stamp) return;
        if (occupied[m] != 0 && !(ask && Crossable(m, squadron))) return;
        reachStamp[m] = stamp;
        reachQueue.push_back(m);
    };
    reach(-pitch, -size);
    reach(-1, -1);
    reach(1, 1);
    reach(pitch, size);
    return GoalSide::Walking;
}

bool PathFinder::CalculatePath(unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy,
                               RTSSquadron* squadron, bool startFirst) {
    const DWORD started = GetTickCount();
    int numNodes = 1;
    open.Clear();
    involved.clear();
    stretch.clear();
    if (searchInstead) return searchInstead(sx, sy, gx, gy, squadron, startFirst);

    // No map, or a start off it (a position or path point read from a file).
    if (!nodes || !level || sx >= nodesSize || sy >= nodesSize) return false;
    if (!ChooseGoal(gx, gy)) return false;
    if (++searchStamp == 0) {
        // After four billion searches the numbers start again from a clean grid.
        for (size_t i = 0; i < static_cast<size_t>(nodesSize) * nodesSize; ++i) nodes[i].search = 0;
        std::fill(crossStamp.begin(), crossStamp.end(), 0u);
        std::fill(reachStamp.begin(), reachStamp.end(), 0u);
        searchStamp = 1;
    }
    const int size = nodesSize;
    const ptrdiff_t pitch = size + 2;
    const size_t tiles = static_cast<size_t>(size) * size;
    // Without the level's counts every tile is asked in full (and remembered).
    const bool counted = level->occupancy.size() == tiles;
    if (!counted && uncounted.size() != tiles) uncounted.assign(tiles, 1);
    const unsigned short* occupied = counted ? level->occupancy.data() : uncounted.data();
    const bool ask = squadron || !counted;
    const unsigned int stamp = searchStamp;

    PathSearchNode* start = &nodes[sy * size + sx];
    start->search = stamp;
    start->parent = nullptr;
    start->g = 0.0f;
    start->h = static_cast<float>(start->EstimateGoalDistance(gx, gy));
    start->f = start->h + start->g;
    start->closed = false;
    start->inOpen = true;
    involved.push_back(start);
    open.Insert(start);

    // One neighbour: skipped when closed or already reached as cheaply,
    // else given n as parent and (re)entered into the open list. A node this
    // search touched and did not close is open, with its estimate to the
    // goal known. Kept inline at each of its eight uses: called, it costs
    // the search a fifth.
    const auto visit = [&](PathSearchNode* n, float fromG, PathSearchNode* m, float step)
                           __attribute__((always_inline)) {
        ++numNodes;
        const float g = fromG + step;
        if (m->search == stamp) {
            // One branch for both: which one holds is hard to foretell.
            if (m->closed | (m->g < g)) return;
            m->parent = n;
            m->f = m->h + g;
            m->g = g;
            open.Reinsert(m);
            return;
        }
        involved.push_back(m);
        m->search = stamp;
        const float h = Estimate(*m, gx, gy);
        m->parent = n;
        m->f = h + g;
        m->g = g;
        m->h = h;
        m->closed = false;
        m->inOpen = true;
        open.Insert(m);
    };

    // Which of a tile's eight neighbours a step from it may take, as the
    // search asks: orthogonals first, and a diagonal only when both
    // orthogonals beside it are open (no corner cutting) and it is itself.
    // The dry grid's closed border stands for the map's edge, so off the
    // map nothing else is read.
    const unsigned char* dryTiles = dry.data();
    // Tile i, (x, y), at d in the dry grid.
    const auto walkable = [&](ptrdiff_t d, ptrdiff_t i) __attribute__((always_inline)) {
        return dryTiles[d] && (occupied[i] == 0 || (ask && Crossable(static_cast<size_t>(i), squadron)));
    };
    struct Steps {
        bool northWest, north, northEast, west, east, southWest, south, southEast;
    };
    const auto steps = [&](ptrdiff_t i, unsigned int x, unsigned int y) __attribute__((always_inline)) {
        const ptrdiff_t d = (static_cast<ptrdiff_t>(y) + 1) * pitch + x + 1;
        Steps s;
        s.north = walkable(d - pitch, i - size);
        s.west = walkable(d - 1, i - 1);
        s.east = walkable(d + 1, i + 1);
        s.south = walkable(d + pitch, i + size);
        s.northWest = s.north && s.west && walkable(d - pitch - 1, i - size - 1);
        s.northEast = s.north && s.east && walkable(d - pitch + 1, i - size + 1);
        s.southWest = s.south && s.west && walkable(d + pitch - 1, i + size - 1);
        s.southEast = s.south && s.east && walkable(d + pitch + 1, i + size + 1);
        return s;
    };

    // Beside the search, a tile per few nodes it expands, a walk grows the
    // region the goal can be reached from. A diagonal step needs both
    // orthogonals beside it open, so the regions of the search's steps are
    // those of the four straight ones, which go both ways between walkable
    // tiles. Once the walk meets a tile the search has reached, a way exists
    // and the walk stops; when it runs out first, the goal cannot be
    // reached, and the search stops too, having spent about what the goal's
    // side holds rather than all that the start can reach. A goal that is
    // neither the start nor walkable is never reached.
    if (gx >= size || gy >= size) return false;
    const ptrdiff_t goalTile = static_cast<ptrdiff_t>(gy) * size + gx;
    const auto dryOf = [pitch, size](ptrdiff_t i) { return (i / size + 1) * pitch + i % size + 1; };
    const bool goalIsStart = gx == sx && gy == sy;
    if (!goalIsStart && !walkable(dryOf(goalTile), goalTile)) return false;
    bool goalSideWalks = !goalIsStart;
    reachNext = 0;
    reachQueue.clear();
    if (goalSideWalks) {
        reachStamp[static_cast<size_t>(goalTile)] = stamp;
        reachQueue.push_back(static_cast<unsigned int>(goalTile));
    }

    PathSearchNode* goal = nullptr;
    // A few expansions, then a step of the walk: the walk is called between
    // runs of the search's loop, whose values then stay in registers. The
    // start is expanded first, so that the walk meets the start's steps.
    unsigned int run = 1;
    unsigned int walkSteps = kGoalStepsFirst;
    while (!open.Empty()) {
        for (unsigned int k = 0; k < run && !open.Empty(); ++k) {
            PathSearchNode* n = open.PopFront();
            n->closed = true;
            if (n->x == gx && n->y == gy) {
                goal = n;
                break;
            }
            const ptrdiff_t i = n - nodes;
            const Steps s = steps(i, n->x, n->y);
            // Rows from north to south, columns from west to east.
            const float fromG = n->g;
            if (s.northWest) visit(n, fromG, &nodes[i - size - 1], kDiagonalCost);
            if (s.north) visit(n, fromG, &nodes[i - size], kStraightCost);
            if (s.northEast) visit(n, fromG, &nodes[i - size + 1], kDiagonalCost);
            if (s.west) visit(n, fromG, &nodes[i - 1], kStraightCost);
            if (s.east) visit(n, fromG, &nodes[i + 1], kStraightCost);
            if (s.southWest) visit(n, fromG, &nodes[i + size - 1], kDiagonalCost);
            if (s.south) visit(n, fromG, &nodes[i + size], kStraightCost);
            if (s.southEast) visit(n, fromG, &nodes[i + size + 1], kDiagonalCost);
        }
        if (goal) break;
        if (!goalSideWalks) {
            run = UINT_MAX;
            continue;
        }
        for (unsigned int k = 0; k < walkSteps && goalSideWalks; ++k) {
            const GoalSide side = StepGoalSide(stamp, occupied, ask, squadron);
            if (side == GoalSide::RunOut) return false;
            goalSideWalks = side == GoalSide::Walking;
        }
        run = walkSteps == kGoalStepsFirst ? kExpansionsBeforeGoalWalk : kExpansionsPerGoalStep;
        walkSteps = 1;
    }
    if (!goal) return false;

    for (PathSearchNode* node = goal; node; node = node->parent) {
        const POINT point{node->x, node->y};
        if (startFirst)
            stretch.push_front(point);
        else
            stretch.push_back(point);
    }

    const DWORD elapsed = GetTickCount() - started;
    if (elapsed >= 1)
        Logger::OutputLineF("PathFinder::CalculatePath: |open|=%d, |involved|=%d numNodes = %d time=%dms", open.Size(),
                            static_cast<int>(involved.size()), numNodes, static_cast<int>(elapsed));
    return true;
}
