#include "world/pathfinding/PathFinder.h"

#include "engine/Logger.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"

#include <algorithm>

namespace {

constexpr float kStraightCost = 1.0f;
constexpr float kDiagonalCost = 1.4f;
constexpr float kDiagonalEstimate = 1.42f;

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

int PathSearchNode::EstimateGoalDistance(unsigned short gx, unsigned short gy) const {
    const unsigned short dx = gx > x ? gx - x : x - gx;
    const unsigned short dy = gy > y ? gy - y : y - gy;
    const unsigned short longer = std::max(dx, dy), shorter = std::min(dx, dy);
    // In double, with the single-precision weight: a diagonal run of 50 gives 70.
    return static_cast<int>(static_cast<double>(longer - shorter) +
                            static_cast<double>(shorter) * static_cast<double>(kDiagonalEstimate));
}

bool NCompare(const PathSearchNode* a, const PathSearchNode* b) { return !(a->f >= b->f); }

namespace {

// Four children a node: shallower than a binary heap, and its children
// share cache lines.
constexpr size_t kArity = 4;

// Whether a comes out of the open list before b: lower f, and at equal f
// the later insertion.
template <typename Entry>
inline bool Before(const Entry& a, const Entry& b) {
    if (a.f != b.f) return a.f < b.f;
    return a.seq > b.seq;
}

}  // namespace

void PathOpenList::Clear() {
    heap.clear();
    nextSeq = 0;
}

void PathOpenList::Place(size_t i, const Entry& entry) {
    heap[i] = entry;
    entry.node->heapIndex = static_cast<unsigned int>(i);
}

void PathOpenList::SiftUp(size_t i) {
    const Entry entry = heap[i];
    while (i > 0) {
        const size_t parent = (i - 1) / kArity;
        if (!Before(entry, heap[parent])) break;
        Place(i, heap[parent]);
        i = parent;
    }
    Place(i, entry);
}

void PathOpenList::SiftDown(size_t i) {
    const Entry entry = heap[i];
    const size_t n = heap.size();
    for (;;) {
        const size_t first = i * kArity + 1;
        if (first >= n) break;
        size_t best = first;
        const size_t last = std::min(first + kArity, n);
        for (size_t c = first + 1; c < last; ++c)
            if (Before(heap[c], heap[best])) best = c;
        if (!Before(heap[best], entry)) break;
        Place(i, heap[best]);
        i = best;
    }
    Place(i, entry);
}

void PathOpenList::Insert(PathSearchNode* node) {
    heap.push_back(Entry{node->f, ++nextSeq, node});
    SiftUp(heap.size() - 1);
}

void PathOpenList::Reinsert(PathSearchNode* node) {
    // A lower f, or the same f and now the newest: it can only move up.
    const size_t i = node->heapIndex;
    heap[i].f = node->f;
    heap[i].seq = ++nextSeq;
    SiftUp(i);
}

PathSearchNode* PathOpenList::PopFront() {
    if (heap.empty()) return nullptr;
    PathSearchNode* front = heap.front().node;
    heap.front() = heap.back();
    heap.pop_back();
    if (!heap.empty()) SiftDown(0);
    return front;
}

// ----- The search --------------------------------------------------------------

bool PathFinder::IsValidPathTile(unsigned short x, unsigned short y, RTSSquadron* squadron) {
    if (level->IsWaterTile(x, y)) return false;
    if (!level->GetTileStatus(x, y)) return true;
    if (!squadron) return false;
    RTSGameObject* object = level->FindTileObject(x, y);
    return object && SquadronMayCross(squadron, object);
}

bool PathFinder::Walkable(int x, int y, RTSSquadron* squadron) {
    PathSearchNode& node = nodes[y * nodesSize + x];
    if (node.walkStamp != searchStamp) {
        node.walkable = IsValidPathTile(static_cast<unsigned short>(x), static_cast<unsigned short>(y), squadron);
        node.walkStamp = searchStamp;
    }
    return node.walkable;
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
    for (PathSearchNode* node : involved) {
        node->closed = false;
        node->inOpen = false;
    }
    involved.clear();
    stretch.clear();

    // No map, or a start off it (a position or path point read from a file).
    if (!nodes || !level || sx >= nodesSize || sy >= nodesSize) return false;
    if (!ChooseGoal(gx, gy)) return false;
    if (++searchStamp == 0) {
        // After four billion searches the numbers start again from a clean grid.
        for (size_t i = 0; i < static_cast<size_t>(nodesSize) * nodesSize; ++i) nodes[i].walkStamp = 0;
        searchStamp = 1;
    }

    const int size = nodesSize;
    PathSearchNode* start = &nodes[sy * size + sx];
    start->parent = nullptr;
    start->g = 0.0f;
    start->h = static_cast<float>(start->EstimateGoalDistance(gx, gy));
    start->f = start->h + start->g;
    start->inOpen = true;
    involved.push_back(start);
    open.Insert(start);

    PathSearchNode* goal = nullptr;
    while (!open.Empty()) {
        PathSearchNode* n = open.PopFront();
        n->closed = true;
        if (n->x == gx && n->y == gy) {
            goal = n;
            break;
        }
        const int x = n->x, y = n->y;
        // flags[row][column], row 0 north (y - 1), column 0 west (x - 1).
        bool flags[3][3] = {{true, false, true}, {false, false, false}, {true, false, true}};
        const bool hasNorth = y > 0, hasSouth = y + 1 <= size - 1;
        const bool hasWest = x > 0, hasEast = x + 1 <= size - 1;
        flags[0][1] = hasNorth && Walkable(x, y - 1, squadron);
        flags[1][0] = hasWest && Walkable(x - 1, y, squadron);
        flags[1][2] = hasEast && Walkable(x + 1, y, squadron);
        flags[2][1] = hasSouth && Walkable(x, y + 1, squadron);
        // No corner cutting: a diagonal needs both orthogonals beside it.
        if (!flags[0][1]) flags[0][0] = flags[0][2] = false;
        if (!flags[1][0]) flags[0][0] = flags[2][0] = false;
        if (!flags[1][2]) flags[0][2] = flags[2][2] = false;
        if (!flags[2][1]) flags[2][0] = flags[2][2] = false;
        for (int row = 0; row < 3; row += 2)
            for (int column = 0; column < 3; column += 2)
                if (flags[row][column]) flags[row][column] = Walkable(x + column - 1, y + row - 1, squadron);

        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (!flags[row][column]) continue;
                ++numNodes;
                PathSearchNode* m = &nodes[(y + row - 1) * size + (x + column - 1)];
                if (m->closed) continue;
                const float g = n->g + ((row == 1 || column == 1) ? kStraightCost : kDiagonalCost);
                const float h = static_cast<float>(m->EstimateGoalDistance(gx, gy));
                const float f = h + g;
                const bool wasOpen = m->inOpen;
                if (wasOpen && m->g < g) continue;
                if (!wasOpen) involved.push_back(m);
                m->parent = n;
                m->f = f;
                m->g = g;
                m->h = h;
                m->closed = false;
                m->inOpen = true;
                // Taken out and put in again at its new place, or put in.
                if (wasOpen)
                    open.Reinsert(m);
                else
                    open.Insert(m);
            }
        }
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
