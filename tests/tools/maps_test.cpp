/*
 * Checks the generated maps in the data set folder by loading each .lev file through the engine's
 * own reader and each .col file through the DDS decoder and D3DX. The tests are parameterised, so
 * each runs once for every map description the generator offers. LoadedMap holds the parsed level
 * and looks up single vertices in its leaves. The results are compared with the description, with
 * terrain generated again in memory and with files written anew. Heights grow downwards: below
 * zero is dry land and above zero is under water.
 */
#include "engine/terrain/GameLevelBase.h"
#include "engine/terrain/MapFile.h"
#include "platform/d3dx8.h"
#include "tools/datagen/Dds.h"
#include "tools/datagen/GroundTypes.h"
#include "tools/datagen/Maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace datagen {
// Test names and messages show a map by its name.
void PrintTo(const MapDescription& map, std::ostream* os) { *os << map.name; }
}  // namespace datagen

namespace {

using datagen::MapDescription;

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string DataSetPath(const MapDescription& map, const char* extension) {
    return std::string(TESS_DATA_SET_DIR) + "/data/maps/" + map.name + extension;
}

// The cast to QuadTreeNode is valid only because leaves have returned by then. Inner nodes and
// leaves are counted apart so that each can be checked against its own formula.
void CountElements(const QuadTreeElement* e, int& nodes, int& leaves) {
    if (e->isLeaf) {
        ++leaves;
        return;
    }
    ++nodes;
    for (const auto* child : static_cast<const QuadTreeNode*>(e)->children) CountElements(child, nodes, leaves);
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

// Reads a map the way the level does: header, light, then the tree.
class LoadedMap {
public:
    // The order is fixed: each read starts where the last one stopped, and Init needs the header's
    // sizes before the tree can be loaded. A missing file or a failed read returns early and
    // leaves amount at 0, so a test must assert on amount before it touches the level.
    explicit LoadedMap(const std::string& path) {
        std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
        if (!file) return;
        if (!LevFile::ReadHeader(file.get(), &header) || !LevFile::ReadLight(file.get(), &light)) return;
        level.Init(header.log2MapSize, header.log2LeafSize, header.vertexSpacing, header.textureScale);
        amount = level.LoadQuadTree(file.get(), datagen::GROUND_TYPE_COUNT);
        // True only when the tree used up the file, with no bytes left behind it.
        atEnd = fgetc(file.get()) == EOF;
    }

    // The full-detail sample of a vertex, from the leaf that holds it.
    const QuadTreeLeaf* LeafOf(int x, int y) const {
        // Shifting turns a vertex into a leaf index: with leaves of 16, x = 35 lies in leaf 2.
        // Coordinates must stay below the map size, because x equal to the size would name a leaf
        // past the last one.
        return level.GetLeaf(static_cast<unsigned short>(x >> header.log2LeafSize),
                             static_cast<unsigned short>(y >> header.log2LeafSize));
    }
    float Z(int x, int y) const {
        const QuadTreeLeaf* leaf = LeafOf(x, y);
        // Heights are stored as whole steps of HSpace above minZ. A row has size + 1 samples
        // because a leaf holds both of its borders. In a leaf of 16 at (32, 0), vertex (35, 2) is
        // sample 2 * 17 + 3 = 37.
        return leaf->minZ + leaf->HSpace * leaf->Heights[0][(y - leaf->y) * (leaf->size + 1) + (x - leaf->x)];
    }
    uint8_t Ground(int x, int y) const {
        const QuadTreeLeaf* leaf = LeafOf(x, y);
        return leaf->Ground[0][(y - leaf->y) * (leaf->size + 1) + (x - leaf->x)];
    }
    // A tile counts only when all four of its corners are energium. It reads x + 1 and y + 1, so
    // both coordinates must stop two short of the map size.
    bool ResourceTile(int x, int y) const {
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                if (Ground(x + i, y + j) != datagen::GROUND_ENERGIUM) return false;
        return true;
    }

    LevFileHeader header{};
    D3DLIGHT8 light{};
    GameLevelBase level;
    unsigned int amount = 0;
    bool atEnd = false;
};

class GeneratedMap : public ::testing::TestWithParam<MapDescription> {};

}  // namespace

TEST_P(GeneratedMap, LoadsAsAWholeTree) {
    const MapDescription& map = GetParam();
    LoadedMap loaded(DataSetPath(map, ".lev"));
    ASSERT_GT(loaded.amount, 0u);
    EXPECT_TRUE(loaded.atEnd);
    EXPECT_EQ(loaded.header.mapKey, map.key);
    EXPECT_EQ(loaded.light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_GT(loaded.light.Direction.z, 0.0f);  // the sun shines down

    const int size = map.MapSize(), leafSize = 1 << map.log2LeafSize, perSide = size / leafSize;
    EXPECT_EQ(loaded.level.mapSize, size);
    EXPECT_EQ(loaded.level.leavesPerSide, perSide);
    int nodes = 0, leaves = 0;
    CountElements(loaded.level.root, nodes, leaves);
    EXPECT_EQ(leaves, perSide * perSide);
    int expectedNodes = 0;
    // Each level of inner nodes has half the side of the one below. Eight leaves per side give 16
    // + 4 + 1 = 21 nodes over 64 leaves, and a map of a single leaf gives none.
    for (int side = perSide / 2; side >= 1; side /= 2) expectedNodes += side * side;
    EXPECT_EQ(nodes, expectedNodes);
    // These are the samples of the five detail levels of a 16-wide leaf: 17, 9, 5, 3 and 2 per
    // side, squared. They add up to 408, or 1632 per leaf after the factor of 4.
    EXPECT_EQ(loaded.amount, static_cast<unsigned int>(leaves) * 4 * (289 + 81 + 25 + 9 + 4));

    for (int by = 0; by < perSide; ++by) {
        for (int bx = 0; bx < perSide; ++bx) {
            const QuadTreeLeaf* leaf =
                loaded.level.GetLeaf(static_cast<unsigned short>(bx), static_cast<unsigned short>(by));
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(leaf->x, bx * leafSize);
            EXPECT_EQ(leaf->y, by * leafSize);
            EXPECT_EQ(leaf->LOD_Levels, map.log2LeafSize + 1);
            // Errors must not shrink as detail drops. With five levels l runs from 1 to 3, so the
            // entry of the coarsest level is not compared.
            for (int l = 1; l + 1 < leaf->LOD_Levels; ++l) EXPECT_GE(leaf->LOD_Errors[l], leaf->LOD_Errors[l - 1]);
            // Coarser levels sample the full-detail one.
            const unsigned int m2 = leaf->SamplesPerSide(2);
            // Level 2 keeps every fourth vertex, so its sample (3, 1) is vertex (12, 4) at full
            // detail. For a leaf of 16 that is index 8 in one array and 4 * 17 + 12 = 80 in the
            // other.
            EXPECT_EQ(leaf->Heights[2][1 * m2 + 3], leaf->Heights[0][4 * (leafSize + 1) + 12]);
            EXPECT_EQ(leaf->Ground[2][1 * m2 + 3], leaf->Ground[0][4 * (leafSize + 1) + 12]);
        }
    }
}

TEST_P(GeneratedMap, HasWaterDryStartsAndEnergium) {
    const MapDescription& map = GetParam();
    LoadedMap loaded(DataSetPath(map, ".lev"));
    ASSERT_GT(loaded.amount, 0u);

    // The stored heights are the generated ones to within half a height step.
    const datagen::MapTerrain terrain = datagen::MakeTerrain(map);
    const int size = map.MapSize();
    // Steps of 7 and 5 share no factor with the leaf size, a power of two, so the samples fall on
    // changing positions inside the leaves.
    for (int y = 0; y <= size; y += 7)
        for (int x = 0; x <= size; x += 5) {
            const int cx = std::min(x, size - 1), cy = std::min(y, size - 1);
            // Rounding to a step costs at most half of one, and the extra 0.01 leaves room for
            // floating-point error.
            EXPECT_NEAR(loaded.Z(cx, cy), terrain.Z(cx, cy), loaded.LeafOf(cx, cy)->HSpace * 0.51f);
            EXPECT_EQ(loaded.Ground(cx, cy), terrain.Ground(cx, cy));
        }

    for (const auto& basin : map.basins) EXPECT_GT(loaded.Z(basin.x, basin.y), 0.0f) << "under water";
    for (const auto& start : map.starts) {
        // The whole square reaching half the radius to each side must be dry, not just its centre.
        for (int y = start.y - start.radius / 2; y <= start.y + start.radius / 2; ++y)
            for (int x = start.x - start.radius / 2; x <= start.x + start.radius / 2; ++x)
                ASSERT_LT(loaded.Z(x, y), 0.0f) << "dry at " << x << "," << y;
    }
    for (const auto& field : map.energium) EXPECT_TRUE(loaded.ResourceTile(field.x, field.y));

    // Energium only where a field was placed.
    int resourceTiles = 0;
    // Stops at size - 2 because a tile also reads the next row and column. Each true result adds
    // 1.
    for (int y = 0; y < size - 1; ++y)
        for (int x = 0; x < size - 1; ++x) resourceTiles += loaded.ResourceTile(x, y);
    EXPECT_GT(resourceTiles, 0);
    // Less than a twentieth of the map: for a side of 128 that is under 819 tiles.
    EXPECT_LT(resourceTiles, size * size / 20);
}

TEST_P(GeneratedMap, ColourMapCoversTheMapWithAFullChain) {
    const MapDescription& map = GetParam();
    datagen::DdsFile dds;
    std::string error;
    ASSERT_TRUE(datagen::DecodeDds(ReadFile(DataSetPath(map, ".col")), &dds, &error)) << error;
    EXPECT_EQ(dds.format, datagen::DdsFormat::R5G6B5);
    ASSERT_EQ(static_cast<int>(dds.levels.size()), datagen::FullMipCount(map.MapSize(), map.MapSize()));
    EXPECT_EQ(dds.levels[0].width, map.MapSize());
    EXPECT_EQ(dds.levels[0].height, map.MapSize());
    // Water is tinted blue: the basin's texel (row 0 is the map's far edge)
    // is bluer than it is red.
    const auto& basin = map.basins.front();
    // The rows run against the map's y: with a side of 128, y = 10 is row 117.
    const uint32_t texel = dds.levels[0].At(basin.x, map.MapSize() - 1 - basin.y);
    EXPECT_GT(texel & 0xFF, (texel >> 16) & 0xFF);

    // The game's texture loader knows it for what it is, whatever its extension.
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(DataSetPath(map, ".col").c_str(), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    EXPECT_EQ(info.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(static_cast<int>(info.Width), map.MapSize());
    EXPECT_EQ(static_cast<int>(info.MipLevels), datagen::FullMipCount(map.MapSize(), map.MapSize()));
}

TEST_P(GeneratedMap, IsTheSameOnEveryRun) {
    const MapDescription& map = GetParam();
    datagen::Output first("maps-run-1"), second("maps-run-2");
    ASSERT_TRUE(datagen::WriteMap(first, map));
    ASSERT_TRUE(datagen::WriteMap(second, map));
    for (const char* extension : {".lev", ".col"}) {
        const std::string game = "data\\maps\\" + map.name + extension;
        const std::vector<uint8_t> bytes = ReadFile(first.PathFor(game));
        // Two missing files would both read as empty and compare equal, so the first must have
        // contents.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, ReadFile(second.PathFor(game))) << extension;
        // The freshly written bytes must also match the stored data set, so a change to the
        // generator fails here until the data set is written again.
        EXPECT_EQ(bytes, ReadFile(DataSetPath(map, extension))) << extension;
    }
    std::filesystem::remove_all("maps-run-1");
    std::filesystem::remove_all("maps-run-2");
}

// The map's name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(DataSet, GeneratedMap, ::testing::ValuesIn(datagen::GeneratedMaps()),
                         [](const auto& info) { return info.param.name; });
