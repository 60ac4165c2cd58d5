// One record per map tile for the path search; the level allocates the
// grid (mapSize x mapSize, row-major) once per map and hands it to its
// path finder.
#pragma once

struct PathSearchNode {
    // Estimate of the cost to the goal: straight steps plus the diagonal run
    // weighed 1.42, truncated.
    int EstimateGoalDistance(unsigned short gx, unsigned short gy) const;

    PathSearchNode* parent = nullptr;
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
    unsigned short x = 0;
    unsigned short y = 0;
    bool closed = false;
    bool inOpen = false;
    // Where the node stands in the open list.
    unsigned int heapIndex = 0;
    // The tile's walkability, as found by the search numbered walkStamp.
    unsigned int walkStamp = 0;
    bool walkable = false;
};

// The open list's order: a's f below b's.
bool NCompare(const PathSearchNode* a, const PathSearchNode* b);
