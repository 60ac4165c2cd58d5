/*
 * Turns one terrain leaf and its eight neighbours into vertex and index data for drawing at
 * several detail levels. The constructor sizes the arrays from the chunk size, Build fills them
 * from the leaves, and the copy calls write one level into the caller's buffers. CopyVertexData
 * must come before CopyIndexData, because it stores the base vertex that the indices are shifted
 * by. It also reads the leaves' current LOD and visibility to join edges with coarser neighbours,
 * so the leaves must live as long as the built chunk is in use.
 */
#include "engine/terrain/TerrainChunkData.h"

#include "engine/Logger.h"

#include <algorithm>

TerrainChunkData::TerrainChunkData(unsigned int chunkSize, unsigned char groundTypes)
    : size(chunkSize),
      groundTypeCount(groundTypes),
      levelCount(0),
      blockX(0),
      blockY(0),
      built(false),
      leaves{},
      baseVertex(0) {
    // After a refused size levelCount stays 0, which makes Build fail and the copy calls return 0.
    if (size != 16 && size != 32 && size != 64) {
        Logger::OutputLine("ERROR: TerrainChunkData::TerrainChunkData : Invalid terrain size");
        return;
    }
    // Size 16 gives 4 drawn levels of 16, 8, 4 and 2 cells per side. The one-cell level is not
    // drawn, but coarser neighbours can call for its corner heights, hence the extra entry in the
    // corner arrays.
    for (unsigned int s = size; s > 1; s >>= 1) ++levelCount;

    interior.resize(levelCount);
    northEdge.resize(levelCount);
    westEdge.resize(levelCount);
    eastEdge.resize(levelCount);
    southEdge.resize(levelCount);
    cellPattern.resize(levelCount);
    indexLists.resize(levelCount);
    listSizes.resize(levelCount);
    listStarts.resize(levelCount);
    for (unsigned int l = 0; l < levelCount; ++l) {
        const unsigned int n = size >> l;
        // Vertex arrays have double length: the first half is the opaque copy, the second half the
        // blend copy.
        interior[l].resize(2 * (n - 1) * (n - 1));
        northEdge[l].resize(2 * (n - 1));
        westEdge[l].resize(2 * (n - 1));
        eastEdge[l].resize(2 * (n - 1));
        southEdge[l].resize(2 * (n - 1));
        listSizes[l].assign(2 * groundTypeCount, 0);
        listStarts[l].assign(2 * groundTypeCount, 0);

        std::vector<uint16_t>& pattern = cellPattern[l];
        pattern.reserve(n * n * 6);
        for (unsigned int j = 0; j < n; ++j) {
            for (unsigned int i = 0; i < n; ++i) {
                // For size 16, cell (1,2) has k = 2 * 17 + 1 = 35 and gives the triangles 35, 53,
                // 36 and 35, 52, 53. BuildIndexLists cuts its cells along the same diagonal.
                const unsigned int k = j * (n + 1) + i;
                for (unsigned int index : {k, k + n + 2, k + 1, k, k + n + 1, k + n + 2})
                    pattern.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    const size_t corners = 2 * (levelCount + 1);
    northEastCorner.resize(corners);
    northWestCorner.resize(corners);
    southEastCorner.resize(corners);
    southWestCorner.resize(corners);
}

TerrainChunkData::~TerrainChunkData() = default;

// The chunk draws one level less than the leaf holds, so a leaf of size 16 must bring 5.
// Neighbours have to pass as well, since their samples are indexed with this chunk's size.
bool TerrainChunkData::Fits(const QuadTreeLeaf* leaf) const {
    return leaf && leaf->size == size && leaf->LOD_Levels == levelCount + 1 && leaf->Heights && leaf->Ground;
}

float TerrainChunkData::SampleHeight(const QuadTreeLeaf* leaf, unsigned int level, unsigned int i,
                                     unsigned int j) const {
    const unsigned int m = (size >> level) + 1;
    return leaf->minZ + leaf->HSpace * leaf->Heights[level][j * m + i];
}

void TerrainChunkData::SetVertex(std::vector<TERRAIN_FVF_VERTEX1>& array, size_t opaqueAt, size_t blendAt, float gx,
                                 float gy, float z) {
    array[opaqueAt] = {gx, gy, z, OPAQUE_COLOUR, gx, gy};
    array[blendAt] = {gx, gy, z, BLEND_COLOUR, gx, gy};
}

bool TerrainChunkData::Build(GameLevelBase* level, unsigned short bx, unsigned short by) {
    // Cleared first, so that after a failed rebuild no vertices are copied from the earlier block.
    built = false;
    if (levelCount == 0) {
        Logger::OutputLine("TerrainChunkData::Build : a chunk of invalid size cannot be built");
        return false;
    }
    QuadTreeLeaf* own = level ? level->GetLeaf(bx, by) : nullptr;
    if (!Fits(own)) {
        Logger::OutputLineF("TerrainChunkData::Build : no leaf of size %u at (%d,%d)", size, bx, by);
        return false;
    }
    for (unsigned int l = 0; l < levelCount; ++l) {
        const unsigned int count = own->SampleCount(l);
        for (unsigned int i = 0; i < count; ++i) {
            // Ground types index the triangle lists, so one past the count would write outside
            // them. The one-cell level is left out because no list is made from it.
            if (own->Ground[l][i] >= groundTypeCount) {
                Logger::OutputLineF("TerrainChunkData::Build : leaf (%d,%d) has ground type %d of %d", bx, by,
                                    own->Ground[l][i], groundTypeCount);
                return false;
            }
        }
    }

    // Block coordinates are 16-bit: west of block 0 wraps past the grid,
    // which GetLeaf answers with null.
    const unsigned short west = static_cast<unsigned short>(bx - 1), east = static_cast<unsigned short>(bx + 1);
    const unsigned short north = static_cast<unsigned short>(by - 1), south = static_cast<unsigned short>(by + 1);
    leaves[OWN] = own;
    leaves[WEST] = level->GetLeaf(west, by);
    leaves[EAST] = level->GetLeaf(east, by);
    leaves[SOUTH] = level->GetLeaf(bx, south);
    leaves[NORTH] = level->GetLeaf(bx, north);
    leaves[NORTH_WEST] = level->GetLeaf(west, north);
    leaves[NORTH_EAST] = level->GetLeaf(east, north);
    leaves[SOUTH_WEST] = level->GetLeaf(west, south);
    leaves[SOUTH_EAST] = level->GetLeaf(east, south);
    for (unsigned int k = 1; k < LEAF_COUNT; ++k) {
        // A missing or unfit neighbour becomes null, and BuildVertices then falls back to another
        // leaf's samples.
        if (!Fits(leaves[k])) leaves[k] = nullptr;
    }

    for (unsigned int l = 0; l <= levelCount; ++l) BuildVertices(l);
    for (unsigned int l = 0; l < levelCount; ++l) BuildIndexLists(l);
    blockX = bx;
    blockY = by;
    built = true;
    return true;
}

void TerrainChunkData::BuildVertices(unsigned int l) {
    const QuadTreeLeaf* own = leaves[OWN];
    const QuadTreeLeaf* w = leaves[WEST];
    const QuadTreeLeaf* e = leaves[EAST];
    const QuadTreeLeaf* s = leaves[SOUTH];
    const QuadTreeLeaf* nth = leaves[NORTH];
    const QuadTreeLeaf* ne = leaves[NORTH_EAST];
    const QuadTreeLeaf* se = leaves[SOUTH_EAST];
    const unsigned int n = size >> l;
    const unsigned int step = 1u << l;
    const float x0 = own->x, y0 = own->y, x1 = x0 + size, y1 = y0 + size;

    // Each corner point takes its height from the leaf that has the point as
    // its first sample, so the four chunks around a point agree on it.
    const size_t opaque = l, blend = l + levelCount + 1;
    SetVertex(northWestCorner, opaque, blend, x0, y0, SampleHeight(own, l, 0, 0));
    SetVertex(northEastCorner, opaque, blend, x1, y0,
              e ? SampleHeight(e, l, 0, 0) : ne ? SampleHeight(ne, l, 0, n) : SampleHeight(own, l, n, 0));
    SetVertex(southWestCorner, opaque, blend, x0, y1, s ? SampleHeight(s, l, 0, 0) : SampleHeight(own, l, 0, n));
    SetVertex(southEastCorner, opaque, blend, x1, y1,
              se  ? SampleHeight(se, l, 0, 0)
              : e ? SampleHeight(e, l, 0, n)
              : s ? SampleHeight(s, l, n, 0)
                  : SampleHeight(own, l, n, n));
    // With one cell per side there are no points between the corners, and the edge arrays have no
    // entry for this level.
    if (l == levelCount) return;

    // A shared edge takes the heights of the leaf west or north of it.
    const size_t edgeCount = n - 1;
    for (unsigned int t = 1; t < n; ++t) {
        const float along = static_cast<float>(t * step);
        const size_t at = t - 1, blendAt = edgeCount + t - 1;
        // Column n of the west leaf and column 0 of this one are the same points, but the heights
        // can differ, as each leaf scales its bytes by its own HSpace from its own minZ. The west
        // chunk builds its east edge from its column n too, so both sides agree and no gap opens.
        SetVertex(westEdge[l], at, blendAt, x0, y0 + along, w ? SampleHeight(w, l, n, t) : SampleHeight(own, l, 0, t));
        SetVertex(eastEdge[l], at, blendAt, x1, y0 + along, SampleHeight(own, l, n, t));
        SetVertex(northEdge[l], at, blendAt, x0 + along, y0,
                  nth ? SampleHeight(nth, l, t, n) : SampleHeight(own, l, t, 0));
        SetVertex(southEdge[l], at, blendAt, x0 + along, y1, SampleHeight(own, l, t, n));
    }

    const size_t inner = edgeCount * edgeCount;
    for (unsigned int j = 1; j < n; ++j) {
        for (unsigned int i = 1; i < n; ++i) {
            const size_t at = (j - 1) * edgeCount + (i - 1);
            SetVertex(interior[l], at, at + inner, x0 + static_cast<float>(i * step), y0 + static_cast<float>(j * step),
                      SampleHeight(own, l, i, j));
        }
    }
}

void TerrainChunkData::BuildIndexLists(unsigned int l) {
    const QuadTreeLeaf* own = leaves[OWN];
    const unsigned int n = size >> l;
    const unsigned int m = n + 1;
    const unsigned int V = m * m;
    // Lists 0 to G - 1 are opaque, G to 2G - 1 are blend lists. An index plus V names the same
    // point in the blend copy, which follows the V opaque vertices.
    const unsigned int G = groundTypeCount;
    const unsigned char* ground = own->Ground[l];
    std::vector<uint16_t>& sizes = listSizes[l];
    std::vector<uint32_t>& starts = listStarts[l];
    std::vector<uint16_t>& lists = indexLists[l];
    std::vector<uint32_t> cursor(2 * G, 0);

    // The first pass counts the triangles of every list, the second writes
    // them, each list in cell order.
    for (int pass = 0; pass < 2; ++pass) {
        const bool write = pass == 1;
        auto emit = [&](unsigned int list, unsigned int a, unsigned int b, unsigned int c) {
            if (!write) {
                ++sizes[list];
                return;
            }
            uint32_t& at = cursor[list];
            lists[at++] = static_cast<uint16_t>(a);
            lists[at++] = static_cast<uint16_t>(b);
            lists[at++] = static_cast<uint16_t>(c);
        };
        if (write) {
            uint32_t total = 0;
            for (unsigned int list = 0; list < 2 * G; ++list) {
                starts[list] = total;
                cursor[list] = total;
                // The sizes count triangles while the starts count indices, hence the factor 3.
                total += 3u * sizes[list];
            }
            lists.clear();
            lists.resize(total);
        } else {
            std::fill(sizes.begin(), sizes.end(), 0);
        }
        for (unsigned int j = 0; j < n; ++j) {
            for (unsigned int i = 0; i < n; ++i) {
                const unsigned int k = j * m + i;
                const unsigned int t00 = ground[k], t10 = ground[k + 1];
                const unsigned int t01 = ground[k + m], t11 = ground[k + m + 1];
                // The whole cell goes to the opaque list of its corner k; the blend lists below
                // cover it again for the types of the other corners.
                emit(t00, k, k + m + 1, k + 1);
                emit(t00, k, k + m, k + m + 1);
                // In a blend list of type g exactly the vertices of type g are
                // opaque, so texture g fades out towards its neighbours.
                if (t11 != t00) {
                    // If t00 is 0 and the other three corners are 1, blend list G + 1 gets both
                    // triangles, with corner k alone taken from the blend copy.
                    emit(G + t11, k + V, k + m + 1, t10 == t11 ? k + 1 : k + 1 + V);
                    emit(G + t11, k + V, t01 == t11 ? k + m : k + m + V, k + m + 1);
                }
                // Corner k + 1 lies in one of the two triangles, so a type found there alone needs
                // just that one; corner k + m is the same for the other triangle. A type equal to
                // t11 was already handled above.
                if (t10 != t00 && t10 != t11) emit(G + t10, k + V, k + m + 1 + V, k + 1);
                if (t01 != t00 && t01 != t11) emit(G + t01, k + V, k + m, k + m + 1 + V);
            }
        }
    }
}

void TerrainChunkData::CopyLevelVertices(TERRAIN_FVF_VERTEX1* dest, unsigned int level, unsigned int copy,
                                         const unsigned int d[]) {
    const unsigned int n = size >> level;
    // Four chunks meet at a corner. Each takes the largest difference among the three around it,
    // so when they draw at their LOD all four reach the coarsest level present: at level 1 with
    // the north neighbour at 3, cNW is 2 and the corner comes from level 3.
    const unsigned int cNW = std::max({d[NORTH], d[NORTH_WEST], d[WEST]});
    const unsigned int cNE = std::max({d[NORTH], d[NORTH_EAST], d[EAST]});
    const unsigned int cSW = std::max({d[SOUTH], d[SOUTH_WEST], d[WEST]});
    const unsigned int cSE = std::max({d[SOUTH], d[SOUTH_EAST], d[EAST]});
    auto corner = [&](const std::vector<TERRAIN_FVF_VERTEX1>& array, unsigned int c) {
        return array[level + c + copy * (levelCount + 1)];
    };
    // Replaces a fine edge point by the coarse point at or before it: with dd = 2, points 4 to 7
    // all become coarse point 1. The triangles between them collapse and the edge follows the
    // neighbour's line. Callers send a shifted value of 0 to the corner instead. At the largest
    // dd, levelCount - level, every t shifts to 0, so the edge arrays are not asked for the
    // one-cell level.
    auto edge = [&](const std::vector<std::vector<TERRAIN_FVF_VERTEX1>>& array, unsigned int dd, unsigned int t) {
        const unsigned int coarse = level + dd;
        return array[coarse][(t >> dd) - 1 + copy * ((size >> coarse) - 1)];
    };

    unsigned int w = 0;
    for (unsigned int i = 0; i < n; ++i)
        dest[w++] = (i >> d[NORTH]) == 0 ? corner(northWestCorner, cNW) : edge(northEdge, d[NORTH], i);
    dest[w++] = corner(northEastCorner, cNE);
    const size_t inner = (n - 1) * (n - 1);
    for (unsigned int j = 1; j < n; ++j) {
        dest[w++] = (j >> d[WEST]) == 0 ? corner(northWestCorner, cNW) : edge(westEdge, d[WEST], j);
        const TERRAIN_FVF_VERTEX1* row = interior[level].data() + copy * inner + (j - 1) * (n - 1);
        for (unsigned int i = 1; i < n; ++i) dest[w++] = row[i - 1];
        dest[w++] = (j >> d[EAST]) == 0 ? corner(northEastCorner, cNE) : edge(eastEdge, d[EAST], j);
    }
    for (unsigned int i = 0; i < n; ++i)
        dest[w++] = (i >> d[SOUTH]) == 0 ? corner(southWestCorner, cSW) : edge(southEdge, d[SOUTH], i);
    dest[w++] = corner(southEastCorner, cSE);
}

unsigned int TerrainChunkData::CopyVertexData(TERRAIN_FVF_VERTEX1* dest, unsigned int newBaseVertex,
                                              unsigned int level, bool withBlendCopy, int camera) {
    if (!built || level >= levelCount || !dest) return 0;
    baseVertex = newBaseVertex;
    const QuadTreeLeaf* own = leaves[OWN];

    // How many levels coarser each visible neighbour is drawn; never past the
    // chunk's last level, whatever the leaves' LOD say.
    unsigned int d[LEAF_COUNT] = {};
    for (unsigned int k = 1; k < LEAF_COUNT; ++k) {
        const QuadTreeLeaf* leaf = leaves[k];
        const bool seen = leaf && camera >= 0 && static_cast<size_t>(camera) < leaf->visibility.size() &&
                          leaf->visibility[static_cast<size_t>(camera)];
        // A finer neighbour leaves 0 here, since it is the finer chunk that adapts. An unseen one
        // is ignored, as its LOD may date from an earlier pass. The limit ends at the one-cell
        // level, the last with corner entries.
        if (seen && leaf->LOD > own->LOD) d[k] = std::min<unsigned int>(leaf->LOD - own->LOD, levelCount - level);
    }

    const unsigned int m = (size >> level) + 1;
    const unsigned int perCopy = m * m;
    // The dest pointer is the start of the buffer, not of this chunk's part. Size 16 at level 0
    // writes 289 vertices, or 578 with the blend copy.
    CopyLevelVertices(dest + baseVertex, level, 0, d);
    if (!withBlendCopy) return perCopy;
    CopyLevelVertices(dest + baseVertex + perCopy, level, 1, d);
    return 2 * perCopy;
}

unsigned int TerrainChunkData::ListTriangles(unsigned int level, unsigned char groundType, bool blend) const {
    if (level >= levelCount || groundType >= groundTypeCount) return 0;
    return listSizes[level][blend ? groundTypeCount + groundType : groundType];
}

unsigned int TerrainChunkData::CopyIndexData(uint16_t* dest, unsigned int at, unsigned int level,
                                             unsigned char groundType, bool blend) {
    const unsigned int triangles = built ? ListTriangles(level, groundType, blend) : 0;
    if (triangles == 0 || !dest) return 0;
    const unsigned int list = blend ? groundTypeCount + groundType : groundType;
    const uint16_t* source = indexLists[level].data() + listStarts[level][list];
    const unsigned int count = 3 * triangles;
    // The sum is cut to 16 bits, so baseVertex plus the chunk's vertex count must not pass 65536;
    // a size 64 chunk at level 0 with both copies takes 2 * 65 * 65 = 8450.
    for (unsigned int i = 0; i < count; ++i) dest[at + i] = static_cast<uint16_t>(source[i] + baseVertex);
    return count;
}

unsigned int TerrainChunkData::CopyIndexData(uint16_t* dest, unsigned int at, unsigned int level) {
    // This form does not ask for a built chunk, as the pattern depends on the size alone. It
    // covers every cell from the opaque copy, whatever the ground types.
    if (level >= levelCount || !dest) return 0;
    const std::vector<uint16_t>& pattern = cellPattern[level];
    for (size_t i = 0; i < pattern.size(); ++i) dest[at + i] = static_cast<uint16_t>(pattern[i] + baseVertex);
    return static_cast<unsigned int>(pattern.size());
}
