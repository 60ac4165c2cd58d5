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

namespace {

constexpr float kStraightCost = 1.0f;
constexpr float kDiagonalCost = 1.4f;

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

bool PathFinder::CalculatePath(unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy,
                               RTSSquadron* squadron, bool startFirst) {
    const DWORD started = GetTickCount();
    int numNodes = 1;
    open.Clear();
    involved.clear();
    stretch.clear();

    // No map, or a start off it (a position or path point read from a file).
    if (!nodes || !level || sx >= nodesSize || sy >= nodesSize) return false;
    if (!ChooseGoal(gx, gy)) return false;
    if (++searchStamp == 0) {
        // After four billion searches the numbers start again from a clean grid.
        for (size_t i = 0; i < static_cast<size_t>(nodesSize) * nodesSize; ++i) nodes[i].search = 0;
        std::fill(crossStamp.begin(), crossStamp.end(), 0u);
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

    PathSearchNode* goal = nullptr;
    while (!open.Empty()) {
        PathSearchNode* n = open.PopFront();
        n->closed = true;
        if (n->x == gx && n->y == gy) {
            goal = n;
            break;
        }
        // Orthogonals first; a diagonal needs both beside it open (no
        // corner cutting) and then is asked itself. The dry grid's closed
        // border stands for the map's edge, so off the map nothing else is read.
        const ptrdiff_t i = n - nodes;
        const unsigned char* dryAt = dry.data() + (static_cast<ptrdiff_t>(n->y) + 1) * pitch + n->x + 1;
        const unsigned short* countAt = occupied + i;
        const auto walkable = [&](ptrdiff_t onDry, ptrdiff_t onMap) {
            return dryAt[onDry] && (countAt[onMap] == 0 || (ask && Crossable(static_cast<size_t>(i + onMap), squadron)));
        };
        const bool north = walkable(-pitch, -size);
        const bool west = walkable(-1, -1);
        const bool east = walkable(1, 1);
        const bool south = walkable(pitch, size);
        const bool northWest = north && west && walkable(-pitch - 1, -size - 1);
        const bool northEast = north && east && walkable(-pitch + 1, -size + 1);
        const bool southWest = south && west && walkable(pitch - 1, size - 1);
        const bool southEast = south && east && walkable(pitch + 1, size + 1);

        // Rows from north to south, columns from west to east.
        const float fromG = n->g;
        if (northWest) visit(n, fromG, &nodes[i - size - 1], kDiagonalCost);
        if (north) visit(n, fromG, &nodes[i - size], kStraightCost);
        if (northEast) visit(n, fromG, &nodes[i - size + 1], kDiagonalCost);
        if (west) visit(n, fromG, &nodes[i - 1], kStraightCost);
        if (east) visit(n, fromG, &nodes[i + 1], kStraightCost);
        if (southWest) visit(n, fromG, &nodes[i + size - 1], kDiagonalCost);
        if (south) visit(n, fromG, &nodes[i + size], kStraightCost);
        if (southEast) visit(n, fromG, &nodes[i + size + 1], kDiagonalCost);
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
