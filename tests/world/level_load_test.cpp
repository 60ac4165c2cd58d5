// Building a level and loading its map, textures and object types; broken
// inputs give their log line and a clean refusal.
#include "tests/world/level_fixture.h"

#include "engine/Camera.h"
#include "engine/Logger.h"
#include "engine/terrain/QuadTree.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Mutation.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace leveltest;

namespace {

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Resource locations as (x, y) pairs, for comparing two loads.
std::vector<std::pair<long, long>> Locations(const RTSGameLevel& level) {
    std::vector<std::pair<long, long>> out;
    for (const POINT& p : level.resourceLocations) out.emplace_back(p.x, p.y);
    return out;
}

std::string AsText(const terrain_test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

terrain_test::Bytes AsBytes(const std::string& text) { return terrain_test::Bytes(text.begin(), text.end()); }

// The header fields of a DDS file (after its magic): flags, height, width,
// pitch, depth, mip count, the pixel format's size, flags, code, bit count and
// masks, and the caps.
terrain_test::MapLayout DdsLayout() {
    terrain_test::MapLayout layout;
    for (size_t at : {8, 12, 16, 20, 24, 28, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112})
        layout.fields.push_back({at, 4, false});
    return layout;
}

// Seeded damage to a ground-texture list: its bytes, or its count line and
// names set to values at the edge of what the reader takes, or whole lines
// removed or repeated.
std::string DamageTextureList(const std::string& good, std::mt19937& rng) {
    auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(rng); };
    if (pick(4) == 0) return AsText(testsupport::Mutate(AsBytes(good), rng));
    std::vector<std::string> lines;
    std::istringstream in(good);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    static const char* const counts[] = {"0",  "-1",   "1",   "4",    "6",  "255", "256", "2147483648",
                                         "99999999999999999999", "nan", "inf", "", "five", " 5", "+5", "5 extra"};
    const std::string names[] = {std::string(300, 'a'),
                                 "data\\Textures\\" + std::string(5000, 'b') + ".dds",
                                 "/etc/passwd",
                                 "C:\\Windows\\sand.dds",
                                 "..\\..\\sand.dds",
                                 "data\\..\\..\\..\\sand.dds",
                                 "",
                                 "data\\Textures",
                                 "data\\maps\\small.col",
                                 "data\\maps\\small.lev",
                                 std::string("data\\Text") + '\0' + "ures\\sand.dds"};
    const size_t changes = 1 + pick(3);
    for (size_t c = 0; c < changes && !lines.empty(); ++c) {
        const size_t at = pick(lines.size());
        switch (pick(4)) {
            case 0: lines[0] = counts[pick(std::size(counts))]; break;
            case 1: lines[at] = names[pick(std::size(names))]; break;
            case 2: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at)); break;
            default: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]); break;
        }
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace

// Seeded damage to the three files a level reads, the ground-texture list,
// the map and its colour map, starting from the generated maps and a
// hand-made one. A map is loaded whole or refused, and either way the level
// draws a frame and answers its tile queries at the map's edges. The
// sanitizer build shows that nothing is read or written out of bounds.
TEST_F(LevelTest, SeededDamageToItsFilesIsLoadedWholeOrRefused) {
    ASSERT_NE(OpenWithDevice(), nullptr);
    const std::string list = ReadBytes(folder.path / "data/Textures/Game Textures.dat");
    struct Map {
        terrain_test::Bytes lev, col;
        terrain_test::MapLayout layout;
    };
    std::vector<Map> maps;
    for (const char* name : {"small", "large"})
        maps.push_back({AsBytes(ReadBytes(folder.path / "data/maps" / (std::string(name) + ".lev"))),
                        AsBytes(ReadBytes(folder.path / "data/maps" / (std::string(name) + ".col"))), {}});
    // Leaves of 32 steps, hills and water, every ground type.
    terrain_test::MapShape hills;
    hills.log2Map = 7;
    hills.log2Leaf = 5;
    hills.minZ = [](unsigned int bx, unsigned int by) { return -20.0f + 4.0f * static_cast<float>(bx + by); };
    hills.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) {
        return static_cast<uint8_t>((gx * 13 + gy * 7) % 64);
    };
    hills.ground = [](unsigned int gx, unsigned int gy) { return static_cast<uint8_t>((gx / 3 + gy / 5) % 5); };
    maps.push_back({AsBytes(MapFileBytes(hills)), maps[0].col, {}});
    for (Map& map : maps) map.layout = terrain_test::MapFileLayout(map.lev);
    const terrain_test::MapLayout ddsLayout = DdsLayout();
    std::mt19937 rng(1219);
    const int rounds = testsupport::MutationRounds(18);
    for (int round = 0; round < rounds; ++round) {
        const int damaged = round % 3;  // 0 the map, 1 the list, 2 the colour map
        const Map& map = maps[(round / 3) % maps.size()];
        const std::string listBytes = damaged == 1 ? DamageTextureList(list, rng) : list;
        const terrain_test::Bytes lev = damaged == 0 ? terrain_test::DamageMap(map.lev, map.layout, rng) : map.lev;
        const terrain_test::Bytes col = damaged == 2 ? terrain_test::DamageMap(map.col, ddsLayout, rng) : map.col;
        SCOPED_TRACE(testing::Message() << "round " << round);
        LogCapture roundLog("round-log.txt");  // each round's lines alone
        folder.Write("list.dat", listBytes);
        folder.Write("data/maps/hand.lev", AsText(lev));
        folder.Write("data/maps/hand.col", AsText(col));

        level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
        if (!level->D3DInit(d3d.get(), "list.dat", nullptr)) {
            EXPECT_TRUE(roundLog.Has("RTSGameLevel :: D3DInit : Failed to load texture paths"));
            continue;
        }
        // Every other round the damaged map replaces a good one.
        const bool hadMap = round % 2 == 1 && level->LoadFromFile("small");
        if (level->LoadFromFile("hand")) {
            const size_t tiles = static_cast<size_t>(level->mapSize) * level->mapSize;
            EXPECT_EQ(level->occupancy.size(), tiles);
            EXPECT_EQ(level->searchNodes.size(), tiles);
            EXPECT_EQ(level->leafObjects.size(), static_cast<size_t>(level->leavesPerSide) * level->leavesPerSide);
        } else {
            Logger::OutputLine("");  // ends the open line
            if (level->leafGrid) {
                EXPECT_TRUE(hadMap) << "a refused header keeps the map there was, whole";
                EXPECT_EQ(level->occupancy.size(), 64u * 64u);
            } else {
                EXPECT_TRUE(level->occupancy.empty());
            }
        }
        // With a map or without one, the level draws and answers.
        ASSERT_TRUE(level->OnLostDevice(0));
        if (level->root) level->root->AddCamera();

        // The middle of the map from above, at most 128 tiles across.
        const float n = level->mapSize, s = level->vertexSpacing;
        Camera camera;
        const D3DXVECTOR3 eye(n * s / 2, n * s / 2, -std::max(std::min(n, 64.0f), 1.0f) * s),
            at(n * s / 2, n * s / 2, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
        camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 4.0f * std::max(n, 1.0f) * s);
        int triangles = 0, built = 0;
        d3d->BeginScene(0);
        level->Render(&camera, 0, triangles, built);
        level->RenderWater(&camera, 0);
        d3d->EndScene(0);
        // Every leaf whose vertices fit the buffer draws two triangles per
        // tile in its base pass.
        const unsigned int m = level->leafSize + 1u;
        const size_t copied = std::min<size_t>(level->visibleLeaves.size(), RTSGameLevel::BUFFER_CAPACITY / (2 * m * m));
        EXPECT_GE(triangles, static_cast<int>(2 * level->leafSize * level->leafSize * copied));

        const bool hasMap = level->leafGrid != nullptr;
        const auto last = static_cast<unsigned short>(level->mapSize - 1);
        const auto size = static_cast<unsigned short>(level->mapSize);
        const unsigned short points[][2] = {{0, 0}, {last, 0}, {0, last}, {last, last}, {size, size}, {17, 33}};
        D3DXVECTOR3 normal;
        for (const auto& p : points) {
            const bool onMap = p[0] < level->mapSize && p[1] < level->mapSize;
            level->GetVertexHeight(p[0], p[1]);
            EXPECT_LT(level->GetVertexGroundType(p[0], p[1]), std::max<int>(level->numGroundTextures, 1));
            const float wx = p[0] * s + 0.5f * s, wy = p[1] * s + 0.25f * s;
            level->GetHeight(wx, wy);
            const D3DXVECTOR3* answer = level->GetNormal(wx, wy, &normal);
            EXPECT_TRUE(onMap || answer == nullptr) << "outside the map there is no normal";
            level->IsWaterTile(p[0], p[1]);
            EXPECT_EQ(level->GetTileStatus(p[0], p[1]), !onMap) << "no objects on a fresh map";
            level->GetAreaTileStatus(p[0], static_cast<unsigned short>(p[0] + 2), p[1],
                                     static_cast<unsigned short>(p[1] + 2));
            level->IsDryArea(p[0], static_cast<unsigned short>(p[0] + 1), p[1], static_cast<unsigned short>(p[1] + 1),
                             nullptr);
            level->CountResourceTilesInArea(p[0], static_cast<unsigned short>(p[0] + 2), p[1],
                                            static_cast<unsigned short>(p[1] + 2));
        }
        level->GetHeight(n * s - 1e-3f, n * s - 1e-3f);
        level->GetNormal(n * s - 1e-3f, 0.0f, &normal);
        if (hasMap) level->pathFinder.CalculatePath(0, 0, last, last, nullptr, true);
        if (HasFatalFailure()) return;
    }
}

TEST_F(LevelTest, GeneratedMapLoadsWithLightTexturesColourMapPoolAndTypes) {
    ASSERT_TRUE(MakeLevel());
    ASSERT_TRUE(level->LoadData());
    ASSERT_TRUE(level->LoadFromFile("small"));
    ASSERT_TRUE(level->OnLostDevice(0));

    EXPECT_EQ(level->mapSize, 64);
    EXPECT_EQ(level->leafSize, 16);
    EXPECT_EQ(level->leavesPerSide, 4);
    EXPECT_EQ(level->leafObjects.size(), 16u);
    ASSERT_EQ(level->occupancy.size(), 64u * 64u);
    EXPECT_EQ(std::count(level->occupancy.begin(), level->occupancy.end(), 0), 64 * 64);
    EXPECT_EQ(level->terrainChunks.size(), 256u) << "the pool's chunks";
    EXPECT_EQ(level->freeChunks.size(), RTSGameLevel::CHUNK_POOL_SIZE);

    // The light as the map file holds it, right after the 20-byte header.
    const std::string file = ReadBytes(folder.path / "data/maps/small.lev");
    ASSERT_GE(file.size(), 124u);
    EXPECT_EQ(memcmp(&level->light, file.data() + 20, sizeof(D3DLIGHT8)), 0);
    EXPECT_EQ(level->header.mapKey, *reinterpret_cast<const uint32_t*>(file.data() + 4));

    ASSERT_EQ(level->numGroundTextures, 5);
    for (unsigned int k = 0; k < 5; ++k) EXPECT_NE(level->groundTextures[k]->Get(0), nullptr) << "ground " << k;
    EXPECT_NE(level->waterTexture->Get(0), nullptr);
    EXPECT_NE(level->colourMap->Get(0), nullptr);
    EXPECT_EQ(level->vbSize, 65535);
    EXPECT_EQ(level->ibSize, 65535);
    std::string tag;
    ASSERT_NE(level->vertexBuffers->Get(0), nullptr);
    EXPECT_TRUE(MemLogger::Contains(level->vertexBuffers->Get(0), &tag));
    EXPECT_EQ(tag, "RTSGameLevel.VB");
    EXPECT_TRUE(MemLogger::Contains(level->colourMap->Get(0), &tag));
    EXPECT_EQ(tag, "RTSGameLevel.ColourMap, a texture");

    ASSERT_NE(level->objectManager, nullptr);
    EXPECT_EQ(level->objectManager->GetNumTypes(), 36);

    // The generated map has Energium fields.
    EXPECT_FALSE(level->resourceLocations.empty());
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadFromFile() : starting...\tLoaded 'data\\maps\\small.lev'"));
    EXPECT_TRUE(log.Has("\tMap dimensions 64x64\t"));
    EXPECT_TRUE(log.Has("\tNumGroundTextures=5\tVertex spacing=1.00m\tTextureScale=0.33"));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadFromFile() : completed"));
    EXPECT_TRUE(log.Has("RTSGameLevel::FindResourceLocations : found " +
                        std::to_string(level->resourceLocations.size()) + " locations"));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : Loaded 'data\\Textures\\energium.dds'"));
}

TEST_F(LevelTest, SecondLoadGivesTheSameStateAsTheFirst) {
    ASSERT_TRUE(MakeLevel());
    ASSERT_TRUE(level->LoadFromFile("small"));
    const auto first = Locations(*level);
    ASSERT_TRUE(level->LoadFromFile("small"));
    EXPECT_EQ(Locations(*level), first) << "each location once, not twice";
    EXPECT_EQ(level->terrainChunks.size(), RTSGameLevel::CHUNK_POOL_SIZE);
    EXPECT_EQ(level->freeChunks.size(), RTSGameLevel::CHUNK_POOL_SIZE);
    EXPECT_EQ(level->leafObjects.size(), 16u);

    // A large map after a small one: every array follows the new map.
    ASSERT_TRUE(level->LoadFromFile("large"));
    EXPECT_EQ(level->mapSize, 256);
    EXPECT_EQ(level->leafObjects.size(), 256u);
    EXPECT_EQ(level->occupancy.size(), 256u * 256u);
    EXPECT_EQ(level->leafChunks.size(), 256u);
    EXPECT_EQ(level->searchNodes.size(), 256u * 256u);
}

TEST_F(LevelTest, MapOfEightByEightLeavesSizesEveryArray) {
    ASSERT_TRUE(MakeLevel());
    terrain_test::MapShape shape;
    shape.log2Map = 7;
    shape.log2Leaf = 4;
    ASSERT_TRUE(LoadShape(shape));
    EXPECT_EQ(level->mapSize, 128);
    EXPECT_EQ(level->leavesPerSide, 8);
    EXPECT_EQ(level->leafObjects.size(), 64u);
    EXPECT_EQ(level->occupancy.size(), 16384u);
    ASSERT_EQ(level->searchNodes.size(), 16384u);
    const PathSearchNode& node = level->searchNodes[100 * 128 + 27];
    EXPECT_EQ(node.x, 27);
    EXPECT_EQ(node.y, 100);
    EXPECT_FALSE(node.closed || node.inOpen);
    // The path finder searches the new map's grid, to its far corner.
    EXPECT_TRUE(level->pathFinder.CalculatePath(0, 0, 127, 127, nullptr, true));
    // Ground type 0 everywhere, the resource ground is the last of five.
    EXPECT_TRUE(level->resourceLocations.empty());
    EXPECT_TRUE(log.Has("RTSGameLevel::FindResourceLocations : found 0 locations"));
}

// Broken texture lists: the Part's line, and a level that refuses to go on.
TEST_F(LevelTest, BrokenTextureListsAreRefused) {
    const struct {
        const char* name;
        const char* text;  // null: no file at all
        const char* line;
    } cases[] = {
        {"missing", nullptr, "RTSGameLevel::LoadTexturePaths : Couldn't open texture descriptions file 'list.dat'."},
        {"count 0", "0\ndata\\Textures\\sand.dds\n", "LevelDesigner::LoadTexturePaths : Invalid number of textures."},
        {"count 256", "256\n", "LevelDesigner::LoadTexturePaths : Invalid number of textures."},
        {"negative", "-3\n", "LevelDesigner::LoadTexturePaths : Invalid number of textures."},
        {"no number", "five\n", "LevelDesigner::LoadTexturePaths : Invalid number of textures."},
        {"empty file", "", "LevelDesigner::LoadTexturePaths : Invalid number of textures."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Remove("list.dat");
        if (c.text) folder.Write("list.dat", c.text);
        EXPECT_FALSE(MakeLevel("list.dat"));
        EXPECT_TRUE(log.Has(c.line));
        EXPECT_TRUE(log.Has("RTSGameLevel :: D3DInit : Failed to load texture paths"));
        EXPECT_EQ(level->numGroundTextures, 0);
        EXPECT_EQ(level->objectManager, nullptr);
        // Nothing further may run on the half-made level.
        EXPECT_FALSE(level->LoadData());
        EXPECT_FALSE(level->OnLostDevice(0));
        EXPECT_FALSE(level->LoadFromFile("small")) << "no ground texture can name the map's ground bytes";
        level.reset();
    }
}

TEST_F(LevelTest, TextureListEdgesLoad) {
    // 255 is the largest count; the paths past the end of a short list are
    // empty and their types draw untextured.
    folder.Write("list.dat", "255\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevel("list.dat"));
    EXPECT_EQ(level->numGroundTextures, 255);
    ASSERT_TRUE(level->OnLostDevice(0));
    EXPECT_NE(level->groundTextures[0]->Get(0), nullptr);
    EXPECT_EQ(level->groundTextures[254]->Get(0), nullptr);
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : Failed to load ''"));
    level.reset();

    // Windows line ends, a path that leads out of the game's folders and one
    // that names no file.
    folder.Write("list.dat",
                 "4\r\ndata\\Textures\\sand.dds\r\n..\\sand.dds\r\ndata\\Textures\\nothing.dds\r\n"
                 "data\\Textures\\grass.dds\r\n");
    ASSERT_TRUE(MakeLevel("list.dat"));
    ASSERT_EQ(level->numGroundTextures, 4);
    EXPECT_EQ(*level->groundTexturePaths[0], "data\\Textures\\sand.dds");
    ASSERT_TRUE(level->LoadFromFile("small") == false) << "the map's ground bytes reach type 4";
    ASSERT_TRUE(level->OnLostDevice(0));
    EXPECT_NE(level->groundTextures[0]->Get(0), nullptr);
    EXPECT_EQ(level->groundTextures[1]->Get(0), nullptr);
    EXPECT_EQ(level->groundTextures[2]->Get(0), nullptr);
    EXPECT_NE(level->groundTextures[3]->Get(0), nullptr);
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : Failed to load '..\\sand.dds'"));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : Failed to load 'data\\Textures\\nothing.dds'"));
}

TEST_F(LevelTest, MissingColourMapOrWaterTextureIsLoggedAndTheLevelGoesOn) {
    folder.Remove("data/maps/small.col");
    ASSERT_TRUE(MakeLevel());
    ASSERT_TRUE(level->LoadFromFile("small"));
    EXPECT_TRUE(level->OnLostDevice(0));
    EXPECT_EQ(level->colourMap->Get(0), nullptr);
    EXPECT_NE(level->waterTexture->Get(0), nullptr);
    EXPECT_TRUE(log.Has("\tAbout to loaded 'data\\maps\\small.col'"));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : r5g6b5 not available for colourmap, trying x1r5g5b5..."));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : x1r5g5b5 not available for colourmap, trying x8r8g8b8..."));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : Couldn't create a colourmap"));
    EXPECT_TRUE(log.Has("RTSGameLevel :: OnLostDevice : the water texture or the colour map is missing"));
    EXPECT_NE(level->vertexBuffers->Get(0), nullptr);
    level.reset();

    // Without the water texture the loading stops there, before the colour
    // map; the buffers and the ground textures are made all the same.
    folder.Remove("data/Textures/water.dds");
    fs::create_symlink(fs::path(TESS_DATA_SET_DIR) / "data/maps/small.col", folder.path / "data/maps/small.col");
    ASSERT_TRUE(MakeLevel());
    ASSERT_TRUE(level->LoadFromFile("small"));
    EXPECT_TRUE(level->OnLostDevice(0));
    EXPECT_EQ(level->waterTexture->Get(0), nullptr);
    EXPECT_EQ(level->colourMap->Get(0), nullptr);
    EXPECT_NE(level->groundTextures[0]->Get(0), nullptr);
    EXPECT_NE(level->indexBuffers->Get(0), nullptr);
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : r5g6b5 not available for WaterTexture, trying x1r5g5b5..."));
    EXPECT_TRUE(log.Has("RTSGameLevel::LoadTextures : Couldn't create a WaterTexture"));
    EXPECT_EQ(log.Count("About to loaded"), 1u) << "only the first level's colour map was tried";
}

// Broken maps. A file that cannot be read as a map leaves the level as it
// was; one that fails after its header leaves the level without a map.
TEST_F(LevelTest, BrokenMapsAreRefused) {
    terrain_test::MapShape shape;
    const std::string good = MapFileBytes(shape);
    LevFileHeader smallLeaf = LevFile::MakeHeader(1, 5, 3, 1.0f, 0.33f);
    std::string badLeaf = good;
    memcpy(badLeaf.data(), &smallLeaf, sizeof(smallLeaf));
    // A ground byte that names no ground texture of the list (five).
    terrain_test::MapShape badGround = shape;
    badGround.ground = [](unsigned int gx, unsigned int gy) { return uint8_t(gx == 20 && gy == 20 ? 5 : 0); };
    const struct {
        const char* name;
        std::string bytes;  // empty: no file
        const char* mapName;
        const char* line;  // a line the log must have; null: nothing after "starting..."
        bool keepsOldMap;
    } cases[] = {
        {"missing map", "", "nothing", "RTSGameLevel::LoadFromFile() : starting...couldn't open file", true},
        {"outside the maps", "", "../../good", "RTSGameLevel::LoadFromFile() : starting...couldn't open file", true},
        {"version 1.0", MapFileBytes(shape, TestLight(), 1.0f), "hand", nullptr, true},
        {"version 1.1000001", MapFileBytes(shape, TestLight(), 1.1000001f), "hand", nullptr, true},
        {"short header", good.substr(0, 12), "hand", nullptr, true},
        {"leaf of 8", badLeaf, "hand",
         "RTSGameLevel::LoadFromFile() : starting...LevFile::CheckHeader : leaf size 2^3 is not 16, 32 or 64", true},
        {"short light", good.substr(0, 60), "hand", nullptr, false},
        {"unknown ground", MapFileBytes(badGround), "hand",
         "RTSGameLevel::LoadFromFile() : starting...GameLevelBase::LoadQuadTree : leaf (1,1) has ground type 5, "
         "the level has 5 ground textures",
         false},
        {"short tree", good.substr(0, good.size() - 10), "hand",
         "RTSGameLevel::LoadFromFile() : starting...QuadTreeLeaf::LoadFromFile : Error reading Ground",
         false},
    };
    ASSERT_TRUE(MakeLevel());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadShape(shape, "good"));
        folder.Remove("data/maps/hand.lev");
        if (!c.bytes.empty()) folder.Write("data/maps/hand.lev", c.bytes);
        EXPECT_FALSE(level->LoadFromFile(c.mapName));
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line));
        } else {
            const auto lines = log.Lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "RTSGameLevel::LoadFromFile() : starting...");
        }
        if (c.keepsOldMap) {
            EXPECT_EQ(level->mapSize, 32);
            EXPECT_EQ(level->occupancy.size(), 32u * 32u);
            // The kept map keeps its names, so its own colour map is the one loaded.
            EXPECT_EQ(level->mapName, "good");
            EXPECT_EQ(level->colPath, "data\\maps\\good.col");
        } else {
            EXPECT_EQ(level->leafGrid, nullptr);
            EXPECT_EQ(level->root, nullptr);
            EXPECT_TRUE(level->occupancy.empty());
            EXPECT_TRUE(level->leafObjects.empty());
            EXPECT_TRUE(level->terrainChunks.empty());
            EXPECT_EQ(level->mapSize, 0);
            EXPECT_FALSE(level->GetTileStatus(0, 0) == false) << "no map: every tile is outside";
        }
        Logger::OutputLine("");  // ends the open line
    }
}

TEST_F(LevelTest, SettingUpAgainReplacesTheManagersAndTheirObjects) {
    ASSERT_TRUE(MakeLevel());
    ASSERT_TRUE(level->LoadData());
    ASSERT_TRUE(level->LoadFromFile("small"));
    RTSGameObject* object = level->objectManager->CreateInstance(0);
    ASSERT_NE(object, nullptr);
    object->Area = {10, 12, 10, 12};
    level->AddObject(object);
    ASSERT_TRUE(level->GetTileStatus(10, 10));

    // The old managers go with their objects: nothing keeps pointing at them.
    ASSERT_TRUE(level->D3DInit(d3d.get(), "data\\Textures\\Game Textures.dat", nullptr));
    ASSERT_NE(level->objectManager, nullptr);
    EXPECT_EQ(level->objectManager->GetNumTypes(), 0);
    EXPECT_FALSE(level->GetTileStatus(10, 10));
    EXPECT_EQ(level->FindTileObject(10, 10), nullptr);
    EXPECT_EQ(level->numGroundTextures, 5);
    ASSERT_TRUE(level->LoadData());
    EXPECT_EQ(level->objectManager->GetNumTypes(), 36);
    EXPECT_TRUE(level->OnLostDevice(0));
}
