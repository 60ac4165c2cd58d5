// One record per map tile for the path search; the level allocates the
// grid (mapSize x mapSize, row-major) once per map and hands it to its
// path finder. The fields every neighbour visit reads come first, so that
// a visit touches one cache line.
#pragma once

#include <algorithm>

struct PathSearchNode {
    // Estimate of the cost to the goal: straight steps plus the diagonal run
    // weighed 1.42, truncated.
    int EstimateGoalDistance(unsigned short gx, unsigned short gy) const {
        const unsigned short dx = gx > x ? gx - x : x - gx;
        const unsigned short dy = gy > y ? gy - y : y - gy;
        const unsigned short longer = std::max(dx, dy), shorter = std::min(dx, dy);
        // In double, with the single-precision weight: a diagonal run of 50 gives 70.
        return static_cast<int>(static_cast<double>(longer - shorter) +
                                static_cast<double>(shorter) * static_cast<double>(1.42f));
    }

    // The search that last touched the node: closed and inOpen hold only for
    // that one, so a new search needs no clearing.
    unsigned int search = 0;
    float g = 0.0f;
    bool closed = false;
    bool inOpen = false;
    unsigned short x = 0;
    unsigned short y = 0;
    float f = 0.0f;
    float h = 0.0f;
    // Neighbours in the open list's stack of the node's f (grid indices);
    // the top node's openPrev names the stack instead.
    unsigned int openPrev = 0;
    unsigned int openNext = 0;
    PathSearchNode* parent = nullptr;
};

// The open list's order: a's f below b's.
bool NCompare(const PathSearchNode* a, const PathSearchNode* b);
