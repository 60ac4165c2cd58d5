// The drawable geometry of one quadtree leaf at every detail level: interior,
// edge and corner vertices, and per level one index list per ground type for
// the base pass and one for the blend pass. Edges are copied onto the grid of
// a coarser visible neighbour so that no cracks open between leaves.
#pragma once

#include "engine/terrain/GameLevelBase.h"
#include "platform/d3d8.h"

#include <cstdint>
#include <vector>

struct TERRAIN_FVF_VERTEX1 {
    float x;  // grid units
    float y;
    float z;  // world units, down
    DWORD diffuse;
    float u;  // = x
    float v;  // = y
};
static_assert(sizeof(TERRAIN_FVF_VERTEX1) == 24, "the terrain vertex is 24 bytes");

constexpr DWORD TERRAIN_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(TERRAIN_FVF == 0x142, "the terrain vertex format");

class TerrainChunkData {
public:
    // The order of the nine leaves.
    enum Neighbour { OWN = 0, WEST, EAST, SOUTH, NORTH, NORTH_WEST, NORTH_EAST, SOUTH_WEST, SOUTH_EAST, LEAF_COUNT };

    static constexpr DWORD OPAQUE_COLOUR = 0xFF000000;  // opaque black
    static constexpr DWORD BLEND_COLOUR = 0x00000000;

    TerrainChunkData(unsigned int size, unsigned char groundTypeCount);
    ~TerrainChunkData();

    TerrainChunkData(const TerrainChunkData&) = delete;
    TerrainChunkData& operator=(const TerrainChunkData&) = delete;

    // Rebuilds every vertex and index list for the leaf at (bx, by). Fails
    // (logged, chunk left unbuilt) when the chunk has no valid size, when
    // there is no leaf of the chunk's size there or when a ground byte names
    // no ground type of the chunk. A neighbour of another size counts as absent.
    bool Build(GameLevelBase* level, unsigned short bx, unsigned short by);

    // Writes the level's (n + 1)^2 vertices, then their blend copies, at
    // dest + baseVertex; returns the number written, 0 for a level past the
    // last one with edges or an unbuilt chunk.
    unsigned int CopyVertexData(TERRAIN_FVF_VERTEX1* dest, unsigned int baseVertex, unsigned int level,
                                bool withBlendCopy, int camera);
    // Copies one ground type's base (or blend) list of a level with the last
    // base vertex added; returns the number of indices.
    unsigned int CopyIndexData(uint16_t* dest, unsigned int at, unsigned int level, unsigned char groundType,
                               bool blend);
    // Copies the level's cell pattern with the base vertex added.
    unsigned int CopyIndexData(uint16_t* dest, unsigned int at, unsigned int level);

    // Triangles in a ground type's base or blend list of a level.
    unsigned int ListTriangles(unsigned int level, unsigned char groundType, bool blend) const;

    unsigned int size;
    unsigned char groundTypeCount;
    unsigned int levelCount;
    unsigned short blockX;
    unsigned short blockY;
    bool built;
    QuadTreeLeaf* leaves[LEAF_COUNT];

    // Per level: opaque copy, then blend copy.
    std::vector<std::vector<TERRAIN_FVF_VERTEX1>> interior;
    std::vector<std::vector<TERRAIN_FVF_VERTEX1>> northEdge;
    std::vector<std::vector<TERRAIN_FVF_VERTEX1>> westEdge;
    std::vector<std::vector<TERRAIN_FVF_VERTEX1>> eastEdge;
    std::vector<std::vector<TERRAIN_FVF_VERTEX1>> southEdge;
    // Entry l (opaque) and l + levelCount + 1 (blend) for levels 0 .. levelCount.
    std::vector<TERRAIN_FVF_VERTEX1> northEastCorner;
    std::vector<TERRAIN_FVF_VERTEX1> northWestCorner;
    std::vector<TERRAIN_FVF_VERTEX1> southEastCorner;
    std::vector<TERRAIN_FVF_VERTEX1> southWestCorner;
    std::vector<std::vector<uint16_t>> cellPattern;
    // Per level the 2 * groundTypeCount lists back to back (base lists, then
    // blend lists), their sizes in triangles and their starts in indices.
    // A level of a 64-step chunk can hold more than 65535 indices, so the
    // starts are 32-bit.
    std::vector<std::vector<uint16_t>> indexLists;
    std::vector<std::vector<uint16_t>> listSizes;
    std::vector<std::vector<uint32_t>> listStarts;
    unsigned int baseVertex;

private:
    bool Fits(const QuadTreeLeaf* leaf) const;
    void BuildVertices(unsigned int level);
    void BuildIndexLists(unsigned int level);
    float SampleHeight(const QuadTreeLeaf* leaf, unsigned int level, unsigned int i, unsigned int j) const;
    // Writes the vertex at grid (gx, gy) into both copies of an array.
    static void SetVertex(std::vector<TERRAIN_FVF_VERTEX1>& array, size_t opaqueAt, size_t blendAt, float gx,
                          float gy, float z);
    void CopyLevelVertices(TERRAIN_FVF_VERTEX1* dest, unsigned int level, unsigned int copy, const unsigned int d[]);
};
