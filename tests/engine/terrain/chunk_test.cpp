#include "engine/terrain/TerrainChunkData.h"

#include "tests/engine/terrain/MapBytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

using namespace terrain_test;

namespace {

using Vertices = std::vector<TERRAIN_FVF_VERTEX1>;
using Point = std::tuple<float, float, float>;

constexpr unsigned char GROUND_TYPES = 3;

Point At(const TERRAIN_FVF_VERTEX1& v) { return {v.x, v.y, v.z}; }

// A 64 x 64 map of 4 x 4 leaves of 16 steps in which neighbouring leaves
// disagree on the samples they share: each leaf has heights and a base height
// of its own, so any vertex taken from the wrong leaf shows.
class ChunkGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        shape.log2Map = 6;
        shape.height = [](unsigned int bx, unsigned int by, unsigned int gx, unsigned int gy) {
            return static_cast<uint8_t>(gx * 7 + gy * 13 + bx * 31 + by * 57);
        };
        shape.minZ = [](unsigned int bx, unsigned int by) { return static_cast<float>(bx) + 4.0f * by - 10.0f; };
        shape.ground = [](unsigned int gx, unsigned int gy) { return static_cast<uint8_t>((gx / 3 + gy / 5) % 3); };
        Load();
    }

    void Load() { ASSERT_GT(LoadLevel(level, shape, TreeBytes(shape), GROUND_TYPES), 0u); }

    // The height that leaf (bx, by) stores for grid vertex (gx, gy).
    float Height(unsigned int bx, unsigned int by, unsigned int gx, unsigned int gy) const {
        return shape.minZ(bx, by) + shape.hspace * shape.height(bx, by, gx, gy);
    }

    std::unique_ptr<TerrainChunkData> Chunk(unsigned short bx, unsigned short by) {
        auto chunk = std::make_unique<TerrainChunkData>(16, GROUND_TYPES);
        EXPECT_TRUE(chunk->Build(&level, bx, by));
        return chunk;
    }

    // Every leaf at one detail level, none of them seen.
    void SetAllLods(unsigned char lod) {
        for (unsigned short by = 0; by < 4; ++by)
            for (unsigned short bx = 0; bx < 4; ++bx) {
                QuadTreeLeaf* leaf = level.GetLeaf(bx, by);
                leaf->LOD = lod;
                leaf->visibility.assign(1, false);
            }
    }

    // Every leaf at level 0 and unseen but the north neighbour of chunk (1, 1),
    // which is seen at the given level.
    QuadTreeLeaf* SeeNorthNeighbourAt(unsigned char lod) {
        SetAllLods(0);
        QuadTreeLeaf* north = level.GetLeaf(1, 0);
        north->LOD = lod;
        north->visibility[0] = true;
        return north;
    }

    static Vertices Copy(TerrainChunkData& chunk, unsigned int lod, bool blend = false) {
        const unsigned int m = (16 >> lod) + 1;
        Vertices out(2 * m * m);
        EXPECT_EQ(chunk.CopyVertexData(out.data(), 0, lod, blend, 0), (blend ? 2 : 1) * m * m);
        out.resize((blend ? 2 : 1) * m * m);
        return out;
    }

    // A border of a copied level: 'N', 'S', 'W' or 'E'.
    static std::vector<Point> Border(const Vertices& v, unsigned int lod, char side) {
        const unsigned int n = 16 >> lod, m = n + 1;
        std::vector<Point> out;
        for (unsigned int t = 0; t <= n; ++t) {
            const unsigned int k = side == 'N'   ? t
                                   : side == 'S' ? n * m + t
                                   : side == 'W' ? t * m
                                                 : t * m + n;
            out.push_back(At(v[k]));
        }
        return out;
    }

    MapShape shape;
    GameLevelBase level;
};

}  // namespace

TEST_F(ChunkGeometry, EveryLevelCopiesItsOwnGrid) {
    auto chunk = Chunk(1, 2);
    EXPECT_EQ(chunk->levelCount, 4u);
    const unsigned int perCopy[] = {289, 81, 25, 9};
    for (unsigned int lod = 0; lod < 4; ++lod) {
        SCOPED_TRACE(lod);
        Vertices v = Copy(*chunk, lod, true);
        ASSERT_EQ(v.size(), 2 * perCopy[lod]);
        const unsigned int n = 16 >> lod, step = 1u << lod;
        for (unsigned int j = 0; j <= n; ++j) {
            for (unsigned int i = 0; i <= n; ++i) {
                const TERRAIN_FVF_VERTEX1& opaque = v[j * (n + 1) + i];
                const TERRAIN_FVF_VERTEX1& blend = v[perCopy[lod] + j * (n + 1) + i];
                EXPECT_EQ(opaque.x, 16.0f + i * step);
                EXPECT_EQ(opaque.y, 32.0f + j * step);
                EXPECT_EQ(opaque.u, opaque.x);
                EXPECT_EQ(opaque.v, opaque.y);
                EXPECT_EQ(opaque.diffuse, 0xFF000000u);
                EXPECT_EQ(blend.diffuse, 0u);
                EXPECT_EQ(At(blend), At(opaque));
                if (i > 0 && i < n && j > 0 && j < n) {
                    EXPECT_EQ(opaque.z, Height(1, 2, opaque.x, opaque.y));
                }
            }
        }
    }
    TERRAIN_FVF_VERTEX1 sink[1];
    EXPECT_EQ(chunk->CopyVertexData(sink, 0, 4, true, 0), 0u);  // the one-cell level has no grid to copy
}

TEST_F(ChunkGeometry, NorthWestCornerChunkTakesItsBorderFromItself) {
    auto chunk = Chunk(0, 0);
    Vertices v = Copy(*chunk, 0);
    auto z = [&](unsigned int i, unsigned int j) { return v[j * 17 + i].z; };
    for (unsigned int t = 0; t < 16; ++t) {
        EXPECT_EQ(z(t, 0), Height(0, 0, t, 0)) << t;
        EXPECT_EQ(z(0, t), Height(0, 0, 0, t)) << t;
        if (t > 0) {
            EXPECT_EQ(z(16, t), Height(0, 0, 16, t)) << t;
            EXPECT_EQ(z(t, 16), Height(0, 0, t, 16)) << t;
        }
    }
    // The three far corners are the first samples of the east, south and
    // south-east leaves.
    EXPECT_EQ(z(16, 0), Height(1, 0, 16, 0));
    EXPECT_EQ(z(0, 16), Height(0, 1, 0, 16));
    EXPECT_EQ(z(16, 16), Height(1, 1, 16, 16));
}

// Each pair of neighbouring chunks, the finer on either side, at every pair
// of levels below the one-cell level: the finer one's border, moved onto
// the coarser visible neighbour's grid, consists of exactly the coarser one's
// border vertices (the same ones, in order, at equal levels). This holds along
// the map's borders too, where the corner rules fall back on other leaves.
TEST_F(ChunkGeometry, NeighbouringEdgesMatchAtEveryLevel) {
    struct Pair {
        unsigned short ax, ay, bx, by;
        char aSide, bSide;
    };
    std::vector<Pair> pairs;
    for (unsigned short y = 0; y < 4; ++y)
        for (unsigned short x = 0; x < 4; ++x) {
            if (x + 1 < 4) {
                pairs.push_back({x, y, static_cast<unsigned short>(x + 1), y, 'E', 'W'});
                pairs.push_back({static_cast<unsigned short>(x + 1), y, x, y, 'W', 'E'});
            }
            if (y + 1 < 4) {
                pairs.push_back({x, y, x, static_cast<unsigned short>(y + 1), 'S', 'N'});
                pairs.push_back({x, static_cast<unsigned short>(y + 1), x, y, 'N', 'S'});
            }
        }
    for (unsigned char fine = 0; fine < 4; ++fine) {
        for (unsigned char coarse = fine; coarse < 4; ++coarse) {
            SetAllLods(fine);
            for (const Pair& p : pairs) {
                SCOPED_TRACE(testing::Message() << "chunk " << p.ax << "," << p.ay << " at level " << int(fine)
                                                << ", neighbour " << p.bx << "," << p.by << " at " << int(coarse));
                QuadTreeLeaf* b = level.GetLeaf(p.bx, p.by);
                b->LOD = coarse;
                b->visibility[0] = true;
                auto chunkA = Chunk(p.ax, p.ay);
                auto chunkB = Chunk(p.bx, p.by);
                const std::vector<Point> aBorder = Border(Copy(*chunkA, fine), fine, p.aSide);
                const std::vector<Point> bBorder = Border(Copy(*chunkB, coarse), coarse, p.bSide);
                if (fine == coarse) {
                    EXPECT_EQ(aBorder, bBorder);
                } else {
                    EXPECT_EQ(std::set<Point>(aBorder.begin(), aBorder.end()),
                              std::set<Point>(bBorder.begin(), bBorder.end()));
                }
                b->LOD = fine;
                b->visibility[0] = false;
            }
        }
    }
}

TEST_F(ChunkGeometry, NorthNeighbourTwoLevelsCoarserCollapsesTheNorthRow) {
    QuadTreeLeaf* north = SeeNorthNeighbourAt(2);
    auto chunk = Chunk(1, 1);
    Vertices v = Copy(*chunk, 0);
    for (unsigned int i = 0; i < 16; ++i) {
        const float x = 16.0f + 4 * (i / 4);
        EXPECT_EQ(v[i].x, x) << i;
        EXPECT_EQ(v[i].y, 16.0f) << i;
        // From the north leaf's level 2 (or, at the corner, the chunk's own first sample).
        EXPECT_EQ(v[i].z, i < 4 ? Height(1, 1, 16, 16) : Height(1, 0, static_cast<unsigned int>(x), 16)) << i;
    }
    EXPECT_EQ(At(v[16]), Point(32.0f, 16.0f, Height(2, 1, 32, 16)));
    // The rows below keep their own grid.
    EXPECT_EQ(v[17 + 1].x, 17.0f);

    // A coarser neighbour that this camera does not see changes nothing.
    north->visibility[0] = false;
    Vertices unseen = Copy(*chunk, 0);
    EXPECT_EQ(unseen[5].x, 21.0f);
}

// A neighbour may be drawn at its one-cell level while the chunk copies a
// coarse level of its own: the border moves no further than that last level,
// so the north row becomes the north-west corner of the one-cell level, in
// both copies, and no vertex is taken from past the corner arrays.
TEST_F(ChunkGeometry, CoarsestNeighbourSnapsNoFurtherThanTheLastLevel) {
    SeeNorthNeighbourAt(4);
    auto chunk = Chunk(1, 1);
    const Vertices v = Copy(*chunk, 2, true);
    ASSERT_EQ(v.size(), 2u * 25);
    for (unsigned int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy == 0 ? "opaque" : "blend");
        const DWORD colour = copy == 0 ? TerrainChunkData::OPAQUE_COLOUR : TerrainChunkData::BLEND_COLOUR;
        for (unsigned int i = 0; i < 4; ++i) {
            EXPECT_EQ(At(v[copy * 25 + i]), Point(16.0f, 16.0f, Height(1, 1, 16, 16))) << i;
            EXPECT_EQ(v[copy * 25 + i].diffuse, colour) << i;
        }
        // The east leaf has the north-east corner as its first sample.
        EXPECT_EQ(At(v[copy * 25 + 4]), Point(32.0f, 16.0f, Height(2, 1, 32, 16)));
        EXPECT_EQ(v[copy * 25 + 4].diffuse, colour);
        // The west edge keeps its own grid.
        EXPECT_EQ(At(v[copy * 25 + 5]), Point(16.0f, 20.0f, Height(0, 1, 16, 20)));
    }
}

// Per level: the base lists hold each cell's two triangles exactly once, in
// the list of the cell's first ground type; in the blend list of type g
// exactly the vertices of type g are opaque.
TEST_F(ChunkGeometry, IndexListsCoverEveryCellOnce) {
    for (unsigned short by = 0; by < 4; by += 3) {
        auto chunk = Chunk(by, by);
        const QuadTreeLeaf* leaf = level.GetLeaf(by, by);
        for (unsigned int lod = 0; lod < 4; ++lod) {
            SCOPED_TRACE(testing::Message() << "leaf " << by << " level " << lod);
            const unsigned int n = 16 >> lod, m = n + 1, V = m * m;
            const unsigned char* ground = leaf->Ground[lod];
            std::vector<std::tuple<unsigned, unsigned, unsigned>> expected, found;
            for (unsigned int j = 0; j < n; ++j)
                for (unsigned int i = 0; i < n; ++i) {
                    const unsigned int k = j * m + i;
                    expected.emplace_back(k, k + m + 1, k + 1);
                    expected.emplace_back(k, k + m, k + m + 1);
                }
            uint32_t total = 0;
            for (unsigned char g = 0; g < GROUND_TYPES; ++g) {
                std::vector<uint16_t> base(3 * chunk->ListTriangles(lod, g, false));
                ASSERT_EQ(chunk->CopyIndexData(base.data(), 0, lod, g, false), base.size());
                for (size_t t = 0; t < base.size(); t += 3) {
                    EXPECT_EQ(ground[base[t]], g);
                    found.emplace_back(base[t], base[t + 1], base[t + 2]);
                }
                std::vector<uint16_t> blend(3 * chunk->ListTriangles(lod, g, true));
                ASSERT_EQ(chunk->CopyIndexData(blend.data(), 0, lod, g, true), blend.size());
                for (uint16_t index : blend) {
                    ASSERT_LT(index, 2 * V);
                    EXPECT_EQ(index < V, ground[index % V] == g) << index;
                }
                total += static_cast<uint32_t>(base.size() + blend.size());
            }
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
            EXPECT_EQ(chunk->indexLists[lod].size(), total);
        }
    }
}

TEST_F(ChunkGeometry, UniformCellsHaveNoBlendTriangles) {
    shape.ground = [](unsigned int, unsigned int) { return uint8_t{1}; };
    Load();
    auto chunk = Chunk(2, 1);
    for (unsigned int lod = 0; lod < 4; ++lod) {
        const unsigned int n = 16 >> lod;
        EXPECT_EQ(chunk->ListTriangles(lod, 1, false), 2 * n * n);
        for (unsigned char g = 0; g < GROUND_TYPES; ++g) {
            if (g != 1) {
                EXPECT_EQ(chunk->ListTriangles(lod, g, false), 0u);
            }
            EXPECT_EQ(chunk->ListTriangles(lod, g, true), 0u);
        }
    }
    // An empty list copies nothing; a full one is offset by the base vertex.
    std::vector<uint16_t> dest(2000, 0xBEEF);
    Vertices vertices(2000);
    chunk->CopyVertexData(vertices.data(), 1000, 0, true, 0);
    EXPECT_EQ(chunk->CopyIndexData(dest.data(), 5, 0, 0, false), 0u);
    EXPECT_EQ(chunk->CopyIndexData(dest.data(), 5, 0, 2, true), 0u);
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint16_t i) { return i == 0xBEEF; }));
    EXPECT_EQ(chunk->CopyIndexData(dest.data(), 5, 0, 1, false), 3u * 2 * 256);
    EXPECT_EQ(dest[4], 0xBEEF);
    EXPECT_EQ(dest[5], 1000);       // cell (0, 0): (k, k + m + 1, k + 1)
    EXPECT_EQ(dest[6], 1000 + 18);
    EXPECT_EQ(dest[7], 1000 + 1);
    // The cell pattern, likewise offset.
    EXPECT_EQ(chunk->CopyIndexData(dest.data(), 0, 3), 2u * 2 * 6);
    EXPECT_EQ(dest[1], 1000 + 4);  // (k, k + n + 2, k + 1) with n = 2
}

TEST_F(ChunkGeometry, BuildRefusesWhatItCannotDraw) {
    {
        LogCapture log;
        TerrainChunkData chunk(20, GROUND_TYPES);
        EXPECT_TRUE(log.Has("ERROR: TerrainChunkData::TerrainChunkData : Invalid terrain size"));
        EXPECT_EQ(chunk.levelCount, 0u);
        EXPECT_FALSE(chunk.Build(&level, 0, 0));
        TERRAIN_FVF_VERTEX1 sink[1];
        uint16_t indices[1];
        EXPECT_EQ(chunk.CopyVertexData(sink, 0, 0, true, 0), 0u);
        EXPECT_EQ(chunk.CopyIndexData(indices, 0, 0, 0, false), 0u);
        EXPECT_EQ(chunk.CopyIndexData(indices, 0, 0), 0u);
    }
    const struct {
        unsigned int size;
        unsigned char groundTypes;
        unsigned short bx, by;
        const char* line;
    } cases[] = {
        {32, GROUND_TYPES, 0, 0, "TerrainChunkData::Build : no leaf of size 32 at (0,0)"},
        {16, GROUND_TYPES, 4, 0, "TerrainChunkData::Build : no leaf of size 16 at (4,0)"},
        {16, 2, 1, 1, "TerrainChunkData::Build : leaf (1,1) has ground type 2 of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        TerrainChunkData chunk(c.size, c.groundTypes);
        EXPECT_FALSE(chunk.Build(&level, c.bx, c.by));
        EXPECT_FALSE(chunk.built);
        EXPECT_TRUE(log.Has(c.line));
        TERRAIN_FVF_VERTEX1 sink[1];
        EXPECT_EQ(chunk.CopyVertexData(sink, 0, 0, true, 0), 0u);
    }
}
