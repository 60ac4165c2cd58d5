/*
 * Loads quadtrees from streams into a GameLevelBase and checks the leaf grid, the node structure,
 * the refusals and the bytes written back. Init must come before the tree is read, because the map
 * and leaf sizes given there decide which leaf positions, detail levels and nesting depth are
 * accepted. A load returns 0 for a refusal and a positive number otherwise. Hand-made trees have
 * known byte offsets, so single fields can be damaged, while generated map files pass through
 * header, light and tree in file order. Trees that survive random damage are also drawn once, to
 * exercise the data that was accepted.
 */
#include "engine/terrain/GameLevelBase.h"

#include "engine/Camera.h"
#include "engine/terrain/MapFile.h"
#include "engine/terrain/TerrainChunkData.h"
#include "tests/engine/terrain/MapBytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

using namespace terrain_test;

namespace {

// A 32 x 32 map of 2 x 2 leaves of 16 steps with 5 levels: the root's record
// (16 + 4 bytes), then four leaf records of 16 + 4 + 1 + 4 x 4 bytes and
// 2 x (289 + 81 + 25 + 9 + 4) sample bytes.
constexpr size_t ROOT = 20;
// One leaf takes 37 + 2 x 408 = 853 bytes, so the whole tree takes 20 + 4 x 853 = 3432. The damage
// offsets below depend on this layout.
constexpr size_t LEAF = 37 + 2 * (289 + 81 + 25 + 9 + 4);
// Where the height samples start inside a leaf record. The 289 heights of level 0 come first and
// the ground bytes of the same level follow them.
constexpr size_t LEAF_SAMPLES = 37;

// Heights depend on the leaf as well as on the grid vertex, so a leaf stored in the wrong cell is
// noticed. They wrap at 256: vertex (32, 32) of leaf (1, 1) gives 96 + 160 + 2 = 258, stored as 2.
// Ground types run from 0 to 2, so these trees need a level with at least three ground textures.
MapShape TwoByTwo() {
    MapShape shape;
    shape.height = [](unsigned int bx, unsigned int by, unsigned int gx, unsigned int gy) {
        return static_cast<uint8_t>(gx * 3 + gy * 5 + bx + by);
    };
    shape.ground = [](unsigned int gx, unsigned int gy) { return static_cast<uint8_t>((gx + gy) % 3); };
    return shape;
}

// Adds to the counters rather than setting them, so callers start them at zero. Empty child slots
// are skipped, and isLeaf must be tested before the cast, since only nodes have children.
void CountElements(const QuadTreeElement* e, int& nodes, int& leaves) {
    if (!e) return;
    if (e->isLeaf) {
        ++leaves;
        return;
    }
    ++nodes;
    for (const auto* child : static_cast<const QuadTreeNode*>(e)->children) CountElements(child, nodes, leaves);
}

// Writes the low byte first, as the tree's 16-bit fields are stored. The caller makes sure that
// both bytes lie inside the buffer.
void PutU16At(Bytes& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The generated data set's ground-texture list has five entries.
constexpr unsigned char DATA_SET_GROUND_TYPES = 5;

// A whole map file read as the level reads it: header, light, then the tree.
unsigned int LoadMapFile(GameLevelBase& level, const Bytes& bytes, unsigned char groundTypes) {
    // Callers reuse one level for many files, so the previous tree has to go before the next one
    // is set up.
    level.ShutDown();
    File file = ReadStream(bytes);
    LevFileHeader header;
    D3DLIGHT8 light;
    if (!LevFile::ReadHeader(file.get(), &header)) return 0;
    level.Init(header.log2MapSize, header.log2LeafSize, header.vertexSpacing, header.textureScale);
    // The light is not used here, but it has to be read: the tree starts right behind it in the
    // stream.
    if (!level.root || !LevFile::ReadLight(file.get(), &light)) return 0;
    return level.LoadQuadTree(file.get(), groundTypes);
}

// Uses a loaded tree as a frame does: a camera's visibility test, then every
// seen leaf built into a chunk whose vertices and index lists are copied.
void DrawOnce(GameLevelBase& level, unsigned char groundTypes) {
    level.root->AddCamera();
    Camera camera;
    camera.SetProjectionParameters(D3DX_PI / 2.0f, 1.0f, 0.5f, 400.0f);
    camera.SetPos(-1.0f, level.mapSize * 0.5f, -10.0f);
    camera.Update(0);
    D3DXMATRIX world;
    // Leaves are placed in grid steps, so x and y are scaled by the vertex spacing. Heights are
    // left unscaled.
    D3DXMatrixScaling(&world, level.vertexSpacing, level.vertexSpacing, 1.0f);
    std::vector<QuadTreeLeaf*> visible;
    level.root->TestVisibility(&camera, &world, 0.9999f, &visible, level.vertexSpacing);
    TerrainChunkData chunk(level.leafSize, groundTypes);
    // Room for the largest leaf, 64 steps or 65 x 65 vertices, in an opaque and a blend copy: 8450
    // vertices. Smaller leaves and coarser levels use the front of the buffer.
    std::vector<TERRAIN_FVF_VERTEX1> vertices(2 * 65 * 65);
    std::vector<uint16_t> indices(6 * 64 * 64 * 2);
    for (const QuadTreeLeaf* leaf : visible) {
        // Build takes grid positions, not steps: a leaf at x = 112 with 16 steps per leaf is block
        // 7.
        ASSERT_TRUE(chunk.Build(&level, static_cast<unsigned short>(leaf->x / level.leafSize),
                                static_cast<unsigned short>(leaf->y / level.leafSize)));
        for (unsigned int l = 0; l < chunk.levelCount; ++l) {
            // Each level halves the steps per side and keeps one more vertex than steps. A 16-step
            // leaf at level 1 has 9 x 9 vertices, so both copies together make 162.
            ASSERT_EQ(chunk.CopyVertexData(vertices.data(), 0, l, true, 0), 2 * ((chunk.size >> l) + 1) *
                                                                                 ((chunk.size >> l) + 1));
            for (unsigned int g = 0; g < groundTypes; ++g)
                for (bool blend : {false, true}) {
                    const unsigned int count = 3 * chunk.ListTriangles(l, static_cast<unsigned char>(g), blend);
                    // The size is checked before copying, because CopyIndexData gets a bare
                    // pointer and no capacity.
                    ASSERT_LE(count, indices.size());
                    ASSERT_EQ(chunk.CopyIndexData(indices.data(), 0, l, static_cast<unsigned char>(g), blend), count);
                }
        }
    }
}

// A file that cannot be opened yields an empty buffer instead of an error, so callers have to
// notice that themselves. Binary mode keeps the bytes from being translated.
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(QuadTreeLoad, TwoByTwoLeavesLandInTheirGridCells) {
    LogCapture log;
    MapShape shape = TwoByTwo();
    shape.reserved = 0xABCD;  // the reader skips the reserved bytes
    Bytes bytes = TreeBytes(shape);
    ASSERT_EQ(bytes.size(), ROOT + 4 * LEAF);

    GameLevelBase level;
    // The result for four leaves with 408 samples per array is 4 x 4 x 408 = 6528.
    EXPECT_EQ(LoadLevel(level, shape, bytes, 3), 4u * 4 * (289 + 81 + 25 + 9 + 4));
    EXPECT_EQ(level.mapSize, 32);
    EXPECT_EQ(level.leafSize, 16);
    EXPECT_EQ(level.leavesPerSide, 2);

    int nodes = 0, leaves = 0;
    CountElements(level.root, nodes, leaves);
    EXPECT_EQ(nodes, 1);
    EXPECT_EQ(leaves, 4);
    for (unsigned short by = 0; by < 2; ++by) {
        for (unsigned short bx = 0; bx < 2; ++bx) {
            const QuadTreeLeaf* leaf = level.GetLeaf(bx, by);
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(leaf->x, bx * 16);
            EXPECT_EQ(leaf->y, by * 16);
            EXPECT_EQ(leaf->size, 16);
            EXPECT_EQ(leaf->LOD_Levels, 5);
            EXPECT_FLOAT_EQ(leaf->HSpace, 0.5f);
            EXPECT_FLOAT_EQ(leaf->LOD_Errors[3], 1.0f);
            // Level 2, sample (3, 1): grid (x + 12, y + 4), row-major with 5 samples a row.
            EXPECT_EQ(leaf->Heights[2][1 * 5 + 3], shape.height(bx, by, bx * 16 + 12, by * 16 + 4));
            EXPECT_EQ(leaf->Ground[2][1 * 5 + 3], shape.ground(bx * 16 + 12, by * 16 + 4));
        }
    }
    // Outside the grid, including a west neighbour of block 0 that wrapped.
    EXPECT_EQ(level.GetLeaf(2, 0), nullptr);
    EXPECT_EQ(level.GetLeaf(0, 2), nullptr);
    // The cast turns -1 into 65535, which must be caught by the upper bound of the grid.
    EXPECT_EQ(level.GetLeaf(static_cast<unsigned short>(0 - 1), 0), nullptr);
}

TEST(QuadTreeLoad, DeeperTreesAndTheirWriterRoundTrip) {
    LogCapture log;
    MapShape shape = TwoByTwo();
    shape.log2Map = 7;  // 8 x 8 leaves under three levels of nodes
    Bytes bytes = TreeBytes(shape);
    GameLevelBase level;
    ASSERT_GT(LoadLevel(level, shape, bytes, 3), 0u);
    int nodes = 0, leaves = 0;
    CountElements(level.root, nodes, leaves);
    // A 128-step map with 16-step leaves has 8 leaves per side. Halving 8 down to 1 takes three
    // levels of nodes, 1 + 4 + 16 = 21, above 64 leaves.
    EXPECT_EQ(nodes, 1 + 4 + 16);
    EXPECT_EQ(leaves, 64);
    EXPECT_EQ(level.GetLeaf(7, 5)->x, 112);
    EXPECT_EQ(level.GetLeaf(7, 5)->y, 80);

    // Comparing the saved bytes with the source covers the order of the children and every field
    // of the records, including those that no other expectation looks at.
    Bytes saved = WriteAll([&](FILE* f) { EXPECT_TRUE(level.root->SaveToFile(f)); });
    EXPECT_EQ(saved, bytes);
}

TEST(QuadTreeLoad, GeneratedMapsLoadWhole) {
    LogCapture log;
    const struct {
        const char* file;
        unsigned short mapSize, leafSize;
        int nodes, leaves;
    } maps[] = {
        {"small", 64, 16, 1 + 4, 16},
        {"large", 256, 16, 1 + 4 + 16 + 64, 256},
    };
    for (const auto& map : maps) {
        SCOPED_TRACE(map.file);
        GameLevelBase level;
        // A map file that is missing gives an empty buffer, for which the load returns 0 and the
        // test stops here.
        ASSERT_GT(LoadMapFile(level, ReadFileBytes(std::string(TESS_DATA_SET_DIR "/data/maps/") + map.file + ".lev"),
                              DATA_SET_GROUND_TYPES),
                  0u);
        EXPECT_EQ(level.mapSize, map.mapSize);
        EXPECT_EQ(level.leafSize, map.leafSize);
        int nodes = 0, leaves = 0;
        CountElements(level.root, nodes, leaves);
        EXPECT_EQ(nodes, map.nodes);
        EXPECT_EQ(leaves, map.leaves);
        for (unsigned short by = 0; by < level.leavesPerSide; ++by) {
            for (unsigned short bx = 0; bx < level.leavesPerSide; ++bx) {
                const QuadTreeLeaf* leaf = level.GetLeaf(bx, by);
                ASSERT_NE(leaf, nullptr);
                EXPECT_EQ(leaf->x, bx * map.leafSize);
                EXPECT_EQ(leaf->y, by * map.leafSize);
                EXPECT_EQ(leaf->size, map.leafSize);
                // Detail levels go from single steps to one cell for the whole leaf: 16 = 2^4
                // steps give levels 0 to 4, which makes five.
                EXPECT_EQ(leaf->LOD_Levels, level.log2LeafSize + 1);
                EXPECT_LE(leaf->minZ, leaf->maxZ);
            }
        }
    }
}

TEST(QuadTreeLoad, GameLevelBaseLogsItsLife) {
    // The capture is declared outside the block so that it outlives the level and still receives
    // the line its destructor logs.
    LogCapture log;
    {
        GameLevelBase level;
        EXPECT_EQ(level.root, nullptr);
        EXPECT_EQ(level.GetLeaf(0, 0), nullptr);
        level.Init(6, 4, 2.0f, 0.5f);
        EXPECT_EQ(level.leavesPerSide, 4);
        EXPECT_EQ(level.GetLeaf(3, 3), nullptr);  // allocated, still empty
        // After an explicit ShutDown the destructor still runs at the end of the block, so
        // destroying an already emptied level is covered too.
        level.ShutDown();
        EXPECT_EQ(level.root, nullptr);
        EXPECT_EQ(level.leafGrid, nullptr);
    }
    EXPECT_TRUE(log.Has("CLASS GameLevelBase : Created"));
    EXPECT_TRUE(log.Has("GameLevelBase::~GameLevelBase"));
}

// Every damaged tree is refused with a line that says what was wrong; the
// sanitizer build shows that nothing is read or written out of bounds.
TEST(QuadTreeLoad, DamagedTreesAreRefused) {
    // A case can change the bytes, the shape, or both. The bytes are made from the shape before
    // the damage, so changing the shape only alters the sizes the level is set up with, as if the
    // header disagreed with the tree.
    struct Case {
        const char* name;
        std::function<void(Bytes&, MapShape&)> damage;
        const char* line;
    };
    // Within a leaf record x is at offset 2, y at 4 and size at 6, HSpace at 16, LOD_Levels at 20
    // and LOD_Errors at 21. Writing 64 to x therefore gives grid position 64 / 16 = 4, and 0xFFF0
    // in y gives 4095. Offset ROOT - 1 is the root's last child flag.
    const size_t leaf0 = ROOT, leaf1 = ROOT + LEAF;
    // The inner lambda copies the offset, because it is called long after cutAt has returned.
    auto cutAt = [](size_t at) { return [at](Bytes& b, MapShape&) { b.resize(at); }; };
    const Case cases[] = {
        {"empty file", cutAt(0), "QuadTreeElement::Load : Error"},
        {"cut in the root's record", cutAt(10), "QuadTreeElement::Load : Error"},
        {"cut in the child flags", cutAt(18), "QuadTreeNode::LoadFromFile : Error reading child flags"},
        {"cut in HSpace", cutAt(leaf0 + 18), "QuadTreeLeaf::LoadFromFile : Error reading HSpace"},
        {"cut before LOD_Levels", cutAt(leaf0 + 20), "QuadTreeLeaf::LoadFromFile : Error reading LOD_Levels"},
        {"cut in LOD_Errors", cutAt(leaf0 + 29), "QuadTreeLeaf::LoadFromFile : Error reading LOD_Errors"},
        {"cut in Heights", cutAt(leaf0 + LEAF_SAMPLES + 100), "QuadTreeLeaf::LoadFromFile : Error reading Heights"},
        {"cut in Ground", cutAt(leaf0 + LEAF_SAMPLES + 289 + 5), "QuadTreeLeaf::LoadFromFile : Error reading Ground"},
        {"second leaf missing", cutAt(leaf1), "QuadTreeElement::Load : Error"},
        {"last byte missing", cutAt(ROOT + 4 * LEAF - 1), "QuadTreeLeaf::LoadFromFile : Error reading Ground"},
        {"zero detail levels", [&](Bytes& b, MapShape&) { b[leaf0 + 20] = 0; },
         "QuadTreeLeaf::Init : zero LOD_Levels requested, need at least 1"},
        {"leaf outside the grid", [&](Bytes& b, MapShape&) { PutU16At(b, leaf1 + 2, 64); },
         "QuadTreeLeaf::LoadFromFile : grid position (4,0) outside the leaf grid of 2 x 2"},
        {"leaf far outside the grid", [&](Bytes& b, MapShape&) { PutU16At(b, leaf1 + 4, 0xFFF0); },
         "QuadTreeLeaf::LoadFromFile : grid position (1,4095) outside the leaf grid of 2 x 2"},
        {"leaf off the grid lines", [&](Bytes& b, MapShape&) { PutU16At(b, leaf1 + 2, 17); },
         "QuadTreeLeaf::LoadFromFile : leaf at (17,0) does not lie on the grid of size 16"},
        {"two leaves in one cell", [&](Bytes& b, MapShape&) { PutU16At(b, leaf1 + 2, 0); },
         "QuadTreeLeaf::LoadFromFile : two leaves at grid position (0,0)"},
        {"leaf size lies", [&](Bytes& b, MapShape&) { PutU16At(b, leaf0 + 6, 32); },
         "QuadTreeLeaf::LoadFromFile : leaf at (0,0) of size 32 does not have 5 LOD_Levels"},
        {"leaf levels differ from the map's", [&](Bytes& b, MapShape&) { b[leaf0 + 20] = 6; },
         "QuadTreeLeaf::LoadFromFile : leaf at (0,0) has 6 LOD_Levels, the map's leaves have 5"},
        {"header claims larger leaves", [](Bytes&, MapShape& s) { s.log2Leaf = 5; s.log2Map = 6; },
         "QuadTreeLeaf::LoadFromFile : leaf at (0,0) has 5 LOD_Levels, the map's leaves have 6"},
        {"header claims a larger map", [](Bytes&, MapShape& s) { s.log2Map = 6; },
         "GameLevelBase::LoadQuadTree : no leaf at grid position (2,0)"},
        {"ground byte past the texture count", [&](Bytes& b, MapShape&) { b[leaf1 + LEAF - 1] = 3; },
         "GameLevelBase::LoadQuadTree : leaf (1,0) has ground type 3, the level has 3 ground textures"},
        {"a node where a leaf must be", [](Bytes& b, MapShape&) { b[ROOT - 1] = 0; },
         "QuadTreeNode::LoadFromFile : nodes nested deeper than 1 levels in a map of 2 leaves per side"},
    };
    // Everything is built anew for each case, so neither damage nor log lines carry over to the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MapShape shape = TwoByTwo();
        Bytes bytes = TreeBytes(shape);
        c.damage(bytes, shape);
        GameLevelBase level;
        EXPECT_EQ(LoadLevel(level, shape, bytes, 3), 0u);
        // On failure the last captured line is printed, which shows which check refused the tree
        // instead.
        EXPECT_TRUE(log.Has(c.line)) << "log: " << (log.Lines().empty() ? "" : log.Lines().back());
    }
}

// Seeded damage to whole map files, the generated one and hand-made ones:
// whatever loads is drawn once; the rest is refused with 0. The sanitizer
// build shows that nothing is read or written out of bounds.
TEST(QuadTreeLoad, SeededDamageIsLoadedWholeOrRefused) {
    LogCapture log;
    // 2 x 2 leaves of 16 steps, and of 64.
    auto mapFile = [](const MapShape& shape) {
        // The same order as in LoadMapFile: header, light, tree. The light is zeroed apart from
        // its type, which keeps its values finite and the record acceptable.
        return WriteAll([&](FILE* f) {
            D3DLIGHT8 light{};
            light.Type = D3DLIGHT_DIRECTIONAL;
            EXPECT_TRUE(LevFile::WriteHeader(f, LevFile::MakeHeader(1, static_cast<uint8_t>(shape.log2Map),
                                                                    static_cast<uint8_t>(shape.log2Leaf), 1.0f,
                                                                    0.33f)));
            EXPECT_TRUE(LevFile::WriteLight(f, light));
            const Bytes tree = TreeBytes(shape);
            EXPECT_EQ(fwrite(tree.data(), 1, tree.size(), f), tree.size());
        });
    };
    MapShape large = TwoByTwo();
    // 128 steps over leaves of 64 again give 2 x 2 leaves, this time of the largest size, which
    // fills the vertex buffer in DrawOnce.
    large.log2Map = 7;
    large.log2Leaf = 6;
    const Bytes handMade = mapFile(TwoByTwo()), largeLeaves = mapFile(large);
    const Bytes generated = ReadFileBytes(TESS_DATA_SET_DIR "/data/maps/small.lev");
    // Checked here because the layout below is taken from these bytes.
    ASSERT_FALSE(generated.empty());
    // The fixed seed makes failures repeatable. The generator runs on from one file to the next,
    // so the damage done to a later file also depends on the number of rounds before it.
    std::mt19937 rng(20261219);
    const int rounds = testsupport::MutationRounds(300);
    for (const Bytes* good : {&handMade, &largeLeaves, &generated}) {
        const MapLayout layout = MapFileLayout(*good);
        GameLevelBase level;
        // The undamaged file has to load and draw first. Otherwise every round could be refused
        // for a reason unrelated to the damage.
        ASSERT_GT(LoadMapFile(level, *good, DATA_SET_GROUND_TYPES), 0u);
        DrawOnce(level, DATA_SET_GROUND_TYPES);
        for (int round = 0; round < rounds; ++round) {
            // Each round damages a fresh copy of the good file, so changes do not pile up.
            const Bytes bytes = DamageMap(*good, layout, rng);
            SCOPED_TRACE(testing::Message() << "round " << round << " of " << bytes.size() << " bytes");
            if (LoadMapFile(level, bytes, DATA_SET_GROUND_TYPES) > 0) DrawOnce(level, DATA_SET_GROUND_TYPES);
            // A failed ASSERT inside DrawOnce only leaves DrawOnce, so the test has to look for it
            // and stop by itself.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(QuadTreeLoad, RunawayNestingStopsAtTheMapsDepth) {
    LogCapture log;
    MapShape shape;
    shape.log2Map = 8;  // 16 leaves per side: nodes at depths 0 to 3
    Bytes bytes;
    // Each record is a node of 16 bytes followed by four child flags of 0, which announce more
    // nodes instead of leaves. Every first child thus leads one level deeper, and without a depth
    // limit the recursion would follow the stream for 10000 levels.
    for (int i = 0; i < 10000; ++i) {
        PutElement(bytes, 0, 0, 256, 0.0f, 1.0f);
        for (int k = 0; k < 4; ++k) bytes.push_back(0);
    }
    GameLevelBase level;
    level.Init(8, 4, 1.0f, 1.0f);
    File file = ReadStream(bytes);
    EXPECT_EQ(level.LoadQuadTree(file.get(), 3), 0u);
    EXPECT_TRUE(log.Has("QuadTreeNode::LoadFromFile : nodes nested deeper than 4 levels in a map of 16 leaves per side"));
    // Four records of 20 bytes were read, for depths 0 to 3. Halving 16 leaves per side down to 1
    // takes four levels, so the fifth node is refused before any of its bytes are consumed.
    EXPECT_EQ(ftell(file.get()), 4 * 20);
}

TEST(QuadTreeLoad, WritersReportEachFailedItem) {
    MapShape shape = TwoByTwo();
    GameLevelBase level;
    ASSERT_GT(LoadLevel(level, shape, TreeBytes(shape), 3), 0u);
    QuadTreeLeaf* leaf = level.GetLeaf(0, 0);

    // Unbuffered fixed-size streams make the write fail where the room ends.
    const struct {
        size_t room;
        const char* line;
    } cases[] = {
        {0, "QuadTreeElement::Save : Error"},
        {16, "QuadTreeLeaf::SaveToFile : Error writing HSpace"},
        {20, "QuadTreeLeaf::SaveToFile : Error writing LOD_Levels"},
        {21, "QuadTreeLeaf::SaveToFile : Error writing LOD_Errors"},
        {LEAF_SAMPLES, "QuadTreeLeaf::SaveToFile : Error writing Heights"},
        {LEAF_SAMPLES + 289, "QuadTreeLeaf::SaveToFile : Error writing Ground"},
    };
    // Each room ends exactly where the named item begins, so everything before it is written and
    // that item is the first to fail. A room of 16 holds the element record but not HSpace, for
    // example.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        std::vector<char> room(std::max<size_t>(c.room, 1));  // a stream needs one byte at least
        FILE* f = fmemopen(room.data(), room.size(), "w");
        ASSERT_NE(f, nullptr);
        // With buffering the writes would appear to succeed and the lack of room would only show
        // when the stream is flushed, after SaveToFile had returned.
        setvbuf(f, nullptr, _IONBF, 0);
        EXPECT_FALSE(leaf->SaveToFile(f));
        fclose(f);
        EXPECT_TRUE(log.Has(c.line));
    }

    LogCapture log;
    // A leaf that was never initialised or loaded has no sample arrays to write. SaveToFile
    // notices this only after the element record has gone out, so the caller is left with a
    // partial record and a false result.
    QuadTreeLeaf empty;
    Bytes out = WriteAll([&](FILE* f) { EXPECT_FALSE(empty.SaveToFile(f)); });
    EXPECT_EQ(out.size(), 16u);  // the element record, then the refusal
    EXPECT_TRUE(log.Has("QuadTreeLeaf::SaveToFile : Some data not present"));
}
