// The terrain base of a level: the quadtree and the grid that finds a leaf by
// its block coordinates.
#pragma once

#include "engine/terrain/QuadTree.h"

#include <cstdio>

class GameLevelBase {
public:
    GameLevelBase();
    ~GameLevelBase();

    GameLevelBase(const GameLevelBase&) = delete;
    GameLevelBase& operator=(const GameLevelBase&) = delete;

    // Derives the sizes, makes an empty leaf grid and an empty root. Does not
    // release an earlier tree: call ShutDown first. Sizes that do not fit
    // (a leaf larger than the map, a map past 2^15) are logged and leave the
    // level without a tree.
    void Init(unsigned char log2MapSize, unsigned char log2LeafSize, float vertexSpacing, float textureScale);
    void ShutDown();

    // Null outside the grid (so a neighbour west of block 0, which wraps to
    // 65535, is absent).
    QuadTreeLeaf* GetLeaf(unsigned short bx, unsigned short by) const;

    // Reads the tree that follows a map's header and light record through
    // the root's LoadFromFile, then makes sure the map is whole: every grid
    // cell holds a leaf, and every ground byte names one of the level's
    // groundTypeCount ground textures. Returns the root's figure, 0 when
    // anything is wrong (logged).
    unsigned int LoadQuadTree(FILE* file, unsigned char groundTypeCount);

    QuadTreeNode* root;
    // leavesPerSide^2 entries, row-major; the tree owns the leaves.
    QuadTreeLeaf** leafGrid;
    unsigned short mapSize;
    unsigned short leafSize;
    unsigned short leavesPerSide;
    unsigned char log2MapSize;
    unsigned char log2LeafSize;
    float vertexSpacing;
    float textureScale;
};
