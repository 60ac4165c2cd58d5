// A plain search that follows the game's path-search rules step by step: a
// sorted deque with insertion at the lower bound and removal by a scan from
// the front. The tests and the search benchmark hold the game's search
// against it.
#pragma once

#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace pathtest {

// Finds a way across a square tile grid by A* over eight neighbours, with fixed rules for ties and
// neighbour order so that its stretch and counts can be compared exactly with another search's.
// Run builds a fresh grid of nodes on each call, settles which tile is the goal, then expands the
// node of lowest f until the goal comes off the open list or the list runs dry. Walkable supplies
// the blocking and Estimate the h that orders the list. The level pointer is borrowed, so the
// level must outlive the object.
class ReferenceSearch {
public:
    struct Node {
        Node* parent = nullptr;
        float f = 0, g = 0, h = 0;
        unsigned short x = 0, y = 0;
        bool closed = false, inOpen = false;
    };
    struct Result {
        bool found = false;
        std::deque<POINT> stretch;
        int open = 0, involved = 0, numNodes = 0;
        // Nodes given a new parent at a g equal to the one they had.
        int equalReparents = 0;
    };

    ReferenceSearch(RTSGameLevel* level, int size) : level(level), size(size) {}

    // Octile distance cut down to a whole number. The product is taken in double because 1.42f
    // lies just below 1.42: a run of 50 diagonals gives 70.99999 and so 70, where float would
    // round it to 71.
    static int Estimate(const Node& n, unsigned short gx, unsigned short gy) {
        const int dx = gx > n.x ? gx - n.x : n.x - gx;
        const int dy = gy > n.y ? gy - n.y : n.y - gy;
        const int mx = std::max(dx, dy), mn = std::min(dx, dy);
        return static_cast<int>((mx - mn) + mn * static_cast<double>(1.42f));
    }

    // No squadron: water and every object block.
    bool Walkable(int x, int y) const {
        const auto ux = static_cast<unsigned short>(x), uy = static_cast<unsigned short>(y);
        return !level->IsWaterTile(ux, uy) && !level->GetTileStatus(ux, uy);
    }

    Result Run(unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy, bool startFirst) {
        Result r;
        int numNodes = 1;
        // Never resized after this, since the open list and the parent links hold pointers into
        // it. The start indexes it directly and so must lie on the map.
        std::vector<Node> nodes(static_cast<size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                nodes[y * size + x].x = static_cast<unsigned short>(x);
                nodes[y * size + x].y = static_cast<unsigned short>(y);
            }
        std::deque<Node*> open;
        std::vector<Node*> involved;

        // The goal, or the first free tile beside the object on it.
        if (level->GetTileStatus(gx, gy)) {
            RTSGameObject* object = level->FindTileObject(gx, gy);
            if (!object) return r;
            const Area a = object->Area;
            bool chosen = false;
            const auto tryTile = [&](bool allowed, int x, int y) {
                if (chosen || !allowed) return;
                if (!level->GetTileStatus(static_cast<unsigned short>(x), static_cast<unsigned short>(y))) {
                    gx = static_cast<unsigned short>(x);
                    gy = static_cast<unsigned short>(y);
                    chosen = true;
                }
            };
            // Tried in the order west, east, north, south, and the first free tile wins. X2 and Y2
            // are exclusive, so an object on columns 10 and 11 has X2 = 12 and its east candidate
            // is column 13. The bounds keep each candidate on the map.
            tryTile(a.X1 > 0, a.X1 - 1, gy);
            tryTile(a.X2 < size - 1, a.X2 + 1, gy);
            tryTile(a.Y1 > 0, gx, a.Y1 - 1);
            tryTile(a.Y2 < size - 1, gx, a.Y2 + 1);
            if (!chosen) return r;
        }

        Node* start = &nodes[sy * size + sx];
        start->h = static_cast<float>(Estimate(*start, gx, gy));
        start->f = start->h + start->g;
        start->inOpen = true;
        involved.push_back(start);
        open.push_front(start);

        Node* goal = nullptr;
        while (!open.empty()) {
            Node* n = open.front();
            open.pop_front();
            n->closed = true;
            if (n->x == gx && n->y == gy) {
                goal = n;
                break;
            }
            const int x = n->x, y = n->y;
            const int x0 = std::max(x, 1) - 1, x1 = std::min(x + 1, size - 1);
            const int y0 = std::max(y, 1) - 1, y1 = std::min(y + 1, size - 1);
            const auto inWindow = [&](int cx, int cy) { return cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1; };
            bool nw = true, ne = true, sw = true, se = true;
            bool north = false, west = false, east = false, south = false;
            if (inWindow(x, y - 1)) north = Walkable(x, y - 1);
            if (!north) nw = ne = false;
            if (inWindow(x - 1, y)) west = Walkable(x - 1, y);
            if (!west) nw = sw = false;
            if (inWindow(x + 1, y)) east = Walkable(x + 1, y);
            if (!east) ne = se = false;
            if (inWindow(x, y + 1)) south = Walkable(x, y + 1);
            if (!south) sw = se = false;
            // A diagonal flag survives only if both tiles beside it are walkable, which also
            // proves the corner tile is inside the window.
            if (nw) nw = Walkable(x - 1, y - 1);
            if (ne) ne = Walkable(x + 1, y - 1);
            if (sw) sw = Walkable(x - 1, y + 1);
            if (se) se = Walkable(x + 1, y + 1);
            const bool flags[8] = {nw, north, ne, west, east, sw, south, se};
            const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
            for (int k = 0; k < 8; ++k) {
                if (!flags[k]) continue;
                // Counts walkable neighbours even when already closed: two expansions with eight
                // each give 1 + 16 = 17.
                ++numNodes;
                Node* m = &nodes[(y + offsets[k][1]) * size + (x + offsets[k][0])];
                // inOpen stays set after a node is popped, so this test must come first; otherwise
                // the erase below would look for a node no longer in the list.
                if (m->closed) continue;
                const float g = n->g + ((offsets[k][0] == 0 || offsets[k][1] == 0) ? 1.0f : 1.4f);
                const float h = static_cast<float>(Estimate(*m, gx, gy));
                const float f = h + g;
                if (m->inOpen) {
                    // An equal g is let through, so the later parent replaces the earlier one.
                    if (m->g < g) continue;
                    if (m->g == g) ++r.equalReparents;
                    // Taken out before its f changes, or the list would no longer be sorted for
                    // the lower bound.
                    open.erase(std::find(open.begin(), open.end(), m));
                }
                // The lower bound puts a node ahead of those with the same f, so the newest is
                // expanded first.
                auto at = std::lower_bound(open.begin(), open.end(), f,
                                           [](const Node* a, float value) { return !(a->f >= value); });
                open.insert(at, m);
                if (!m->inOpen) involved.push_back(m);
                m->parent = n;
                m->f = f;
                m->g = g;
                m->h = h;
                m->closed = false;
                m->inOpen = true;
            }
        }
        if (!goal) return r;
        // Ends at the start, whose parent stays null because it is closed before any neighbour is
        // looked at.
        for (Node* node = goal; node; node = node->parent) {
            const POINT p{node->x, node->y};
            if (startFirst)
                r.stretch.push_front(p);
            else
                r.stretch.push_back(p);
        }
        r.found = true;
        // The counts are filled in only on success; the goal has already been popped and is not
        // among the open.
        r.open = static_cast<int>(open.size());
        r.involved = static_cast<int>(involved.size());
        r.numNodes = numNodes;
        return r;
    }

private:
    RTSGameLevel* level;
    int size;
};

}  // namespace pathtest
