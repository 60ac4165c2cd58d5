// The level's construction, device resources and map loading.
#include "world/RTSGameLevel.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/SimpleStaticRenderable.h"
#include "particles/cParticleEngine.h"
#include "platform/crt.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSProjectile.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr const char* WATER_TEXTURE_PATH = "data\\textures\\water.dds";
constexpr const char* PARTICLE_SETTINGS_PATH = "data\\GFX\\PSSettings.txt";
constexpr const char* PARTICLE_TEXTURE_PATH = "data\\GFX\\Part.dds";
constexpr const char* MAP_DIRECTORY = "data\\maps\\";
constexpr const char* const UNIT_DEFINITION_FILES[] = {"data\\robot_unit_data.xml", "data\\human_unit_data.xml",
                                                       "data\\pirate_unit_data.xml", "data\\zombie_unit_data.xml"};
// The count is kept in an unsigned char, so 255 is the largest that survives the cast in
// LoadTexturePaths.
constexpr int MAX_GROUND_TEXTURES = 255;

// One whole line of any length, without its line end ("\n", "\r\n").
bool ReadLine(FILE* file, std::string* line) {
    line->clear();
    // An int and not a char, so that EOF stays distinct from a byte of value 0xFF.
    int c;
    bool any = false;
    while ((c = fgetc(file)) != EOF) {
        // Set before the line end is looked at, so an empty line still counts as read; the result
        // is false only when the file was already at its end.
        any = true;
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

// The number at the start of a line as "%d" reads it; 0 when there is none.
long LeadingNumber(const std::string& line) {
    // "12 textures" gives 12. For "abc" strtol leaves end at start and the result is 0, which
    // LoadTexturePaths refuses as below 1.
    const char* start = line.c_str();
    char* end = nullptr;
    const long value = strtol(start, &end, 10);
    return end == start ? 0 : value;
}

}  // namespace

// The pointers start null so that D3DShutDown and DeleteObjectManagers can run before any D3DInit,
// as they do when a level is destroyed unused. The path finder is given only the level here; its
// search nodes come with a map.
RTSGameLevel::RTSGameLevel(DirectSoundManager* sound, GameStateInGame* state)
    : soundManager(sound),
      gameState(state),
      d3d(nullptr),
      prs(nullptr),
      mapDirectory(MAP_DIRECTORY),
      header{},
      light{},
      numGroundTextures(0),
      waterTexture(nullptr),
      colourMap(nullptr),
      vertexBuffers(nullptr),
      indexBuffers(nullptr),
      vbSize(0),
      ibSize(0),
      objectManager(nullptr),
      staticRenderables(nullptr),
      particleEngine(nullptr),
      pathFinder(this) {
    D3DXMatrixIdentity(&terrainMatrix);
    BuildStateBlocks();
    Logger::OutputLine("RTSGameLevel : Created");
}

RTSGameLevel::~RTSGameLevel() {
    // First, because it clears the leaf lists and tile arrays that FreeMapArrays then drops, and
    // because the objects should be gone before the players that own them are deleted.
    DeleteObjectManagers();
    FreeMapArrays();
    for (RTSPlayer* player : players) delete player;
    players.clear();
    // Projectiles ask the particle engine about their effects as they go, so
    // they go before it.
    for (RTSProjectile* projectile : activeProjectiles) delete projectile;
    for (RTSProjectile* projectile : freeProjectiles) delete projectile;
    activeProjectiles.clear();
    freeProjectiles.clear();
    D3DShutDown();
    Logger::OutputLine("RTSGameLevel : Destroyed");
}

// Fills the state lists once, from the constructor. They are plain pairs of state and value, so no
// device is needed yet and they outlast D3DShutDown.
void RTSGameLevel::BuildStateBlocks() {
    using TSS = TextureStageState;
    // Water blends over what is already drawn and writes no depth, so it cannot hide by depth
    // anything drawn after it.
    waterRenderStates = {{D3DRS_LIGHTING, FALSE},
                         {D3DRS_ALPHABLENDENABLE, TRUE},
                         {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                         {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                         {D3DRS_ZWRITEENABLE, FALSE}};
    // Stage 0 passes on the vertex colour and alpha. Stage 1 multiplies the colour by the texture
    // and doubles it, so a texel of 0.5 leaves the vertex colour unchanged while lighter ones
    // brighten it. Stage 1 is pointed at coordinate set 0 because its default would be set 1.
    waterTextureStates = {TSS(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),    TSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
                          TSS(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),    TSS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
                          TSS(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR),   TSS(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR),
                          TSS(1, D3DTSS_MIPFILTER, D3DTEXF_LINEAR),   TSS(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT),
                          TSS(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),  TSS(1, D3DTSS_COLORARG1, D3DTA_CURRENT),
                          TSS(1, D3DTSS_COLORARG2, D3DTA_TEXTURE),    TSS(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
                          TSS(1, D3DTSS_TEXCOORDINDEX, 0)};

    terrainRenderStates = {{D3DRS_LIGHTING, FALSE},
                           {D3DRS_ALPHABLENDENABLE, TRUE},
                           {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                           {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
    // Stage 0 takes its colour from the texture but its alpha from the vertex, so the vertex alpha
    // decides how strongly a layer covers what lies beneath it. Stage 1 multiplies in a second
    // texture and keeps that alpha. It uses coordinate set 0 as well, passed through the stage's
    // texture matrix, so one set of coordinates can serve two scales.
    terrainTextureStates = {TSS(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR),
                            TSS(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR),
                            TSS(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR),
                            TSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
                            TSS(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
                            TSS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
                            TSS(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                            TSS(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR),
                            TSS(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR),
                            TSS(1, D3DTSS_MIPFILTER, D3DTEXF_LINEAR),
                            TSS(1, D3DTSS_COLOROP, D3DTOP_MODULATE),
                            TSS(1, D3DTSS_COLORARG1, D3DTA_CURRENT),
                            TSS(1, D3DTSS_COLORARG2, D3DTA_TEXTURE),
                            TSS(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
                            TSS(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT),
                            TSS(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
                            TSS(1, D3DTSS_TEXCOORDINDEX, 0)};

    objectRenderStates = {{D3DRS_SPECULARENABLE, TRUE}};
    objectTextureStates = {TSS(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), TSS(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR),
                           TSS(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR)};

    // With the depth test off the overlays show through whatever stands in front of them, and
    // without culling the winding of their triangles does not matter. Colour and alpha come from
    // the vertices alone.
    overlayRenderStates = {{D3DRS_LIGHTING, FALSE},
                           {D3DRS_ALPHABLENDENABLE, TRUE},
                           {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                           {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                           {D3DRS_ZWRITEENABLE, FALSE},
                           {D3DRS_ZENABLE, FALSE},
                           {D3DRS_CULLMODE, D3DCULL_NONE}};
    overlayTextureStates = {TSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), TSS(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
                            TSS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), TSS(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE)};
}

// ---------------------------------------------------------------------------
// Device resources
// ---------------------------------------------------------------------------

bool RTSGameLevel::D3DInit(D3DClass* newD3d, const char* texturePathFile, PrimitiveRenderStack* newPrs) {
    // Must come before the new pointer is stored, since it sets d3d back to null.
    D3DShutDown();
    // A level set up again gets new managers; the old ones go with the
    // objects they filed.
    DeleteObjectManagers();
    d3d = newD3d;
    prs = newPrs;
    // Needs d3d already set, because the texture containers are sized by its adapter count. A
    // failure here leaves objectManager null, which is what LoadData later checks for.
    if (!LoadTexturePaths(texturePathFile)) {
        Logger::OutputLine("RTSGameLevel :: D3DInit : Failed to load texture paths");
        D3DShutDown();
        return false;
    }
    // Without a device there are 0 adapters: the containers have no slots, but the managers are
    // still made, so LoadData can go on to read the unit definitions.
    const unsigned int adapters = d3d ? d3d->GetAdapterCount() : 0;
    vertexBuffers = new MultiAdapterContainer<IDirect3DVertexBuffer8>(adapters);
    MemLogger::Add("RTSGameLevel.MultiAdapterVB", vertexBuffers);
    indexBuffers = new MultiAdapterContainer<IDirect3DIndexBuffer8>(adapters);
    MemLogger::Add("RTSGameLevel.MultiAdapterIB", indexBuffers);

    objectManager = new RTSGameObjectManager(d3d, static_cast<int>(adapters), soundManager, this);
    staticRenderables = new SimpleStaticRenderableManager(d3d, static_cast<int>(adapters));
    particleEngine = new cParticleEngine();
    particleEngine->Init(d3d, PARTICLE_SETTINGS_PATH, PARTICLE_TEXTURE_PATH);
    return true;
}

// Reads a count from the first line, then one texture path from each following line. An empty file
// leaves the line empty, which reads as 0 and is refused like any other count outside 1 to 255.
// Nothing is allocated before that check, so a refusal leaves nothing behind.
bool RTSGameLevel::LoadTexturePaths(const char* path) {
    platform::GameFile file(platform::OpenGameFile(path, "r"));
    if (!file) {
        Logger::OutputLineF("RTSGameLevel::LoadTexturePaths : Couldn't open texture descriptions file '%s'.",
                            path ? path : "");
        return false;
    }
    std::string line;
    ReadLine(file.get(), &line);
    const long count = LeadingNumber(line);
    if (count < 1 || count > MAX_GROUND_TEXTURES) {
        Logger::OutputLine("LevelDesigner::LoadTexturePaths : Invalid number of textures.");
        return false;
    }
    const unsigned int adapters = d3d ? d3d->GetAdapterCount() : 0;
    numGroundTextures = static_cast<unsigned char>(count);
    // Both arrays get their full size at once and must not grow later: MemLogger is given the
    // address of their storage, and D3DShutDown removes it by that same address.
    groundTexturePaths.assign(numGroundTextures, nullptr);
    MemLogger::Add("RTSGameLevel.GroundTexturePaths[]", groundTexturePaths.data());
    groundTextures.assign(numGroundTextures, nullptr);
    MemLogger::Add("RTSGameLevel.GroundTextures[]", groundTextures.data());
    for (unsigned int k = 0; k < numGroundTextures; ++k) {
        groundTextures[k] = new MultiAdapterContainer<IDirect3DTexture8>(adapters);
        MemLogger::Add("RTSGameLevel.GroundTextures", groundTextures[k]);
        // A list shorter than its count leaves the last types without a path;
        // their textures fail to load and they draw untextured.
        ReadLine(file.get(), &line);
        groundTexturePaths[k] = new std::string(line);
        MemLogger::Add("RTSGameLevel.GroundTexturePaths", groundTexturePaths[k]);
    }
    // These two hold nothing until LoadTextures sets a texture for an adapter, but LoadTextures
    // refuses to run without them.
    waterTexture = new MultiAdapterContainer<IDirect3DTexture8>(adapters);
    colourMap = new MultiAdapterContainer<IDirect3DTexture8>(adapters);
    return true;
}

// Tries two 16-bit formats and then a 32-bit one, and returns the first texture that can be made,
// or null when all three fail. The caller owns the result and hands it to a container. The managed
// pool lets Direct3D restore the texture after a device reset.
IDirect3DTexture8* RTSGameLevel::LoadWithFallback(IDirect3DDevice8* device, const char* path, const char* what,
                                                  const char* tag) {
    static const struct {
        D3DFORMAT format;
        const char* next;  // logged when this format fails
    } formats[] = {
        {D3DFMT_R5G6B5, "RTSGameLevel::LoadTextures : r5g6b5 not available for %s, trying x1r5g5b5..."},
        {D3DFMT_X1R5G5B5, "RTSGameLevel::LoadTextures : x1r5g5b5 not available for %s, trying x8r8g8b8..."},
        {D3DFMT_X8R8G8B8, nullptr}};
    for (const auto& f : formats) {
        IDirect3DTexture8* texture = nullptr;
        if (SUCCEEDED(D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   f.format, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                   nullptr, nullptr, &texture)) &&
            texture) {
            MemLogger::Add(tag, texture);
            return texture;
        }
        // One call per line, so the other thread's lines cannot break into it.
        if (f.next) Logger::OutputLineF(f.next, what);
    }
    Logger::OutputLineF("RTSGameLevel::LoadTextures : Couldn't create a %s", what);
    return nullptr;
}

// Loads one adapter's textures and can be repeated, since each old texture is released before its
// successor is tried. A ground texture that fails is logged and skipped; only a missing device,
// water texture or colour map makes the result false.
bool RTSGameLevel::LoadTextures(unsigned int adapter) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    if (!device || !waterTexture || !colourMap) {
        Logger::OutputLine("RTSGameLevel::LoadTextures : no device");
        return false;
    }
    for (unsigned int k = 0; k < numGroundTextures; ++k) {
        groundTextures[k]->Release(adapter);
        const char* path = groundTexturePaths[k]->c_str();
        IDirect3DTexture8* texture = nullptr;
        // Paths come from a data file: they must stay inside the game's folders.
        if (!platform::IsSafeGamePath(path) || FAILED(D3DXCreateTextureFromFileA(device, path, &texture)) ||
            !texture) {
            Logger::OutputLineF("RTSGameLevel::LoadTextures : Failed to load '%s'", path);
            continue;
        }
        MemLogger::Add("RTSGameLevel.Texture", texture);
        Logger::OutputLineF("RTSGameLevel::LoadTextures : Loaded '%s'", path);
        groundTextures[k]->Set(adapter, texture);
    }

    waterTexture->Release(adapter);
    IDirect3DTexture8* water = LoadWithFallback(device, WATER_TEXTURE_PATH, "WaterTexture",
                                                "RTSGameLevel.WaterTexture, a texture");
    // Ends the load before the colour map is touched, so after a failure here the adapter keeps
    // the colour map it had.
    if (!water) return false;
    waterTexture->Set(adapter, water);

    colourMap->Release(adapter);
    Logger::OutputLineF("\tAbout to loaded '%s'", colPath.c_str());
    IDirect3DTexture8* colours = nullptr;
    // The colour map's path is built from the map name, which may come from a saved game, so it
    // passes the same check as the ground texture paths.
    if (platform::IsSafeGamePath(colPath.c_str()))
        colours = LoadWithFallback(device, colPath.c_str(), "colourmap", "RTSGameLevel.ColourMap, a texture");
    else
        Logger::OutputLine("RTSGameLevel::LoadTextures : Couldn't create a colourmap");
    // Null is stored as well when the load failed, and the return value reports it.
    colourMap->Set(adapter, colours);
    return colours != nullptr;
}

// Creates one adapter's buffers and textures. D3DInit makes only empty containers, so this has to
// run for an adapter before its buffers can be used, and again after a loss, because resources in
// the default pool do not survive a device reset.
bool RTSGameLevel::OnLostDevice(unsigned int adapter) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    if (!device || !vertexBuffers || !indexBuffers) {
        Logger::OutputLine("RTSGameLevel :: OnLostDevice : no device");
        return false;
    }
    vertexBuffers->Release(adapter);
    indexBuffers->Release(adapter);
    // Counts of vertices and of indices, not of bytes: the creation calls below multiply them by
    // the vertex stride and by the two bytes of an index.
    vbSize = BUFFER_CAPACITY;
    ibSize = BUFFER_CAPACITY;

    // Starts as FALSE so that a failed query means hardware processing. A device that processes
    // vertices in software needs buffers created with the matching flag. The dynamic flag is what
    // permits the discard lock taken by OverlayBatch.
    DWORD software = FALSE;
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software);
    const DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | (software ? D3DUSAGE_SOFTWAREPROCESSING : 0);

    IDirect3DVertexBuffer8* vb = nullptr;
    if (FAILED(device->CreateVertexBuffer(vbSize * VERTEX_STRIDE, usage, FVF, D3DPOOL_DEFAULT, &vb)) || !vb) {
        Logger::OutputLine("RTSGameLevel :: OnLostDevice : Failed to create vertex buffer");
        return false;
    }
    MemLogger::Add("RTSGameLevel.VB", vb);
    Logger::OutputLine("RTSGameLevel :: OnLostDevice : Created vertex buffer");
    vertexBuffers->Set(adapter, vb);

    IDirect3DIndexBuffer8* ib = nullptr;
    // The 16-bit format matches the WORD indices that OverlayBatch writes.
    if (FAILED(device->CreateIndexBuffer(ibSize * sizeof(uint16_t), usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib)) ||
        !ib) {
        Logger::OutputLine("RTSGameLevel :: OnLostDevice : Failed to create index buffer");
        return false;
    }
    MemLogger::Add("RTSGameLevel.IB", ib);
    Logger::OutputLine("RTSGameLevel :: OnLostDevice : Created index buffer");
    indexBuffers->Set(adapter, ib);

    // The terrain still draws without them, so the level goes on; but the
    // log says so.
    if (!LoadTextures(adapter))
        Logger::OutputLine("RTSGameLevel :: OnLostDevice : the water texture or the colour map is missing");
    // The managers keep device resources of their own. Either may be null here, once
    // DeleteObjectManagers has run.
    if (objectManager) objectManager->OnLostDevice(adapter);
    if (staticRenderables) staticRenderables->OnLostDevice(adapter);
    return true;
}

// Frees what D3DInit and LoadTexturePaths made, apart from the two object managers, which
// DeleteObjectManagers handles. Pointers are nulled and lists cleared on the way, so a second
// call, or one before any D3DInit, does nothing harmful. The device class is only forgotten, not
// deleted: the caller owns it.
void RTSGameLevel::D3DShutDown() {
    if (vertexBuffers) {
        MemLogger::Remove(vertexBuffers, "RTSGameLevel.MultiAdapterVB");
        delete vertexBuffers;  // releases the buffers, unregistering "RTSGameLevel.VB"
        vertexBuffers = nullptr;
    }
    if (indexBuffers) {
        MemLogger::Remove(indexBuffers, "RTSGameLevel.MultiAdapterIB");
        delete indexBuffers;
        indexBuffers = nullptr;
    }
    delete waterTexture;
    waterTexture = nullptr;
    delete colourMap;
    colourMap = nullptr;
    for (auto*& container : groundTextures) {
        MemLogger::Remove(container, "RTSGameLevel. a ground texture");
        delete container;
        container = nullptr;
    }
    if (!groundTextures.empty()) MemLogger::Remove(groundTextures.data(), "RTSGameLevel.GroundTextures[]");
    groundTextures.clear();
    for (auto*& path : groundTexturePaths) {
        MemLogger::Remove(path, "RTSGameLevel. a ground texture path");
        delete path;
        path = nullptr;
    }
    if (!groundTexturePaths.empty())
        MemLogger::Remove(groundTexturePaths.data(), "RTSGameLevel.GroundTexturePaths[]");
    groundTexturePaths.clear();

    delete particleEngine;
    particleEngine = nullptr;
    // Each chunk was made for the present number of ground textures, so the pool cannot outlive
    // that count. LoadFromFile fills it again.
    DeleteChunkPool();
    numGroundTextures = 0;
    vbSize = ibSize = 0;
    d3d = nullptr;
}

// Clears what refers to the objects first and deletes the managers afterwards. The leaf and tile
// arrays keep their size, so when D3DInit calls this with a map loaded, the new managers find
// arrays that fit the map but are empty.
void RTSGameLevel::DeleteObjectManagers() {
    // The objects go with the manager: nothing may keep pointing at them.
    for (LeafObjectsInfo& leaf : leafObjects) {
        leaf.objects.clear();
        leaf.staticRenderables.clear();
    }
    std::fill(occupancy.begin(), occupancy.end(), 0);
    std::fill(tileObjects.begin(), tileObjects.end(), nullptr);
    // Tiles go back to the unknown marker, the same value LoadFromFile gives them on a fresh map.
    std::fill(tileOwners.begin(), tileOwners.end(), kUnknownOwner);
    delete objectManager;
    objectManager = nullptr;
    delete staticRenderables;
    staticRenderables = nullptr;
}

// Call after a successful D3DInit, which makes the object manager that holds the definitions.
bool RTSGameLevel::LoadData() {
    if (!objectManager) {
        Logger::OutputLine("RTSGameLevel::LoadData : ERROR - no object manager, D3DInit failed");
        return false;
    }
    for (const char* file : UNIT_DEFINITION_FILES) objectManager->LoadUnitDefinitions(file);
    return true;
}

// Takes ownership: the destructor deletes every player in the list, so a player must come from new
// and be registered once. Null is ignored. Without an object manager the player is only kept in
// the list.
void RTSGameLevel::RegisterPlayer(RTSPlayer* player, bool assignTypes) {
    if (!player) return;
    players.push_back(player);
    if (objectManager) objectManager->RegisterPlayer(player, assignTypes);
}

// ---------------------------------------------------------------------------
// Map loading
// ---------------------------------------------------------------------------

void RTSGameLevel::Init(unsigned char log2Map, unsigned char log2Leaf, float spacing, float scale) {
    // The base goes first because it sets up leavesPerSide and vertexSpacing, which the lines
    // below use.
    GameLevelBase::Init(log2Map, log2Leaf, spacing, scale);
    leafChunks.assign(static_cast<size_t>(leavesPerSide) * leavesPerSide, nullptr);
    leafInUse.assign(leafChunks.size(), false);
    // Only x and y are scaled, heights stay as they are: with a spacing of 2, the vertex at column
    // 10 stands at x = 20.
    D3DXMatrixScaling(&terrainMatrix, vertexSpacing, vertexSpacing, 1.0f);
}

// terrainChunks owns the chunks, while freeChunks holds some of the same pointers, so deleting
// through the first list alone avoids freeing a chunk twice. The per-leaf arrays are reset but
// keep their size; FreeMapArrays is what empties them.
void RTSGameLevel::DeleteChunkPool() {
    for (TerrainChunkData* chunk : terrainChunks) delete chunk;
    terrainChunks.clear();
    freeChunks.clear();
    usedLeaves.clear();
    std::fill(leafChunks.begin(), leafChunks.end(), nullptr);
    std::fill(leafInUse.begin(), leafInUse.end(), false);
}

void RTSGameLevel::FreeMapArrays() {
    DeleteChunkPool();
    leafChunks.clear();
    leafInUse.clear();
    // The objects stay with their manager; they are on no leaf any more.
    leafObjects.clear();
    occupancy.clear();
    tileObjects.clear();
    tileOwners.clear();
    // Moves here and again when LoadFromFile has made new arrays, so a reader that kept an earlier
    // value can tell that the ground has changed since.
    ++groundSerial;
    visibleLeaves.clear();
    copiedLeaves.clear();
    resourceLocations.clear();
    // The path finder only borrows the node array, so it is detached before the nodes are freed.
    pathFinder.SetSearchNodes(nullptr, 0);
    searchNodes.clear();
}

// For "m1" this gives "data\maps\m1.lev". The name is not checked here; LoadFromFile leaves that
// to OpenDataFile.
std::string RTSGameLevel::MapFilePath(const std::string& mapName) { return MAP_DIRECTORY + mapName + ".lev"; }

// Run D3DInit first: the number of ground textures it finds is passed to the quadtree reader and
// sizes every chunk. No texture is loaded here, so the new colour map path takes effect at the
// next LoadTextures.
bool RTSGameLevel::LoadFromFile(const char* name) {
    // The names change with the map: a file that cannot be opened, or whose
    // header is refused, leaves the level and its colour map as they were.
    const std::string newName = name ? name : "";
    const std::string newLevPath = MapFilePath(newName);

    Logger::OutputText("RTSGameLevel::LoadFromFile() : starting...");
    // The name comes from a saved game: it must not lead out of the maps.
    platform::GameFile file = platform::OpenDataFile(newLevPath.c_str(), "rb");
    if (!file) {
        Logger::OutputLine("couldn't open file");
        return false;
    }
    LevFileHeader read;
    if (!LevFile::ReadHeader(file.get(), &read)) return false;
    header = read;
    mapName = newName;
    levPath = newLevPath;
    colPath = mapDirectory + mapName + ".col";

    // From here on the old map is gone, whatever the file holds.
    GameLevelBase::ShutDown();
    FreeMapArrays();
    // Clears a half-built map. The sizes go to 0 so that loops over tiles or leaves run no times
    // instead of indexing the emptied arrays.
    auto fail = [this]() {
        GameLevelBase::ShutDown();
        FreeMapArrays();
        mapSize = leafSize = leavesPerSide = 0;
        return false;
    };
    Init(header.log2MapSize, header.log2LeafSize, header.vertexSpacing, header.textureScale);
    // Init returns nothing, so a refused size or spacing shows only as a missing root or leaf
    // grid.
    if (!root || !leafGrid) return fail();
    // Header, light and quadtree are read one after another from the same open file, so these
    // calls must keep their order.
    if (!LevFile::ReadLight(file.get(), &light)) return fail();
    // The result is the memory used by the tree, logged below; 0 means the tree could not be read.
    const unsigned int bytes = LoadQuadTree(file.get(), numGroundTextures);
    if (bytes == 0) return fail();

    Logger::OutputLineF("\tLoaded '%s'", levPath.c_str());
    Logger::OutputLineF("\tMap dimensions %dx%d\t", mapSize, mapSize);
    Logger::OutputLineF("\tNumGroundTextures=%d\tVertex spacing=%.2fm\tTextureScale=%.2f", numGroundTextures,
                        static_cast<double>(vertexSpacing), static_cast<double>(textureScale));
    Logger::OutputLineF("\tMemory consumed %.2fMb", bytes * 0.000001);

    // A fresh vector is moved in because LeafObjectsInfo cannot be copied, which rules out assign
    // with a fill value as used for the arrays below.
    leafObjects = std::vector<LeafObjectsInfo>(static_cast<size_t>(leavesPerSide) * leavesPerSide);
    // One entry per tile, so a map of 128 by 128 has 16384. The cast to size_t makes the product a
    // size_t before it can overflow a narrower type.
    occupancy.assign(static_cast<size_t>(mapSize) * mapSize, 0);
    tileObjects.assign(occupancy.size(), nullptr);
    tileOwners.assign(occupancy.size(), kUnknownOwner);
    ++groundSerial;
    Logger::OutputLine("RTSGameLevel::LoadFromFile() : completed");
    file.reset();

    terrainChunks.reserve(CHUNK_POOL_SIZE);
    for (unsigned int i = 0; i < CHUNK_POOL_SIZE; ++i) {
        // Chunks depend on this map's leaf size, so the pool is made anew for each map. Each chunk
        // goes into the owning list and also starts out free.
        auto* chunk = new TerrainChunkData(leafSize, numGroundTextures);
        terrainChunks.push_back(chunk);
        freeChunks.push_back(chunk);
    }
    searchNodes.assign(static_cast<size_t>(mapSize) * mapSize, PathSearchNode{});
    for (unsigned int y = 0; y < mapSize; ++y)
        for (unsigned int x = 0; x < mapSize; ++x) {
            // Nodes lie row by row: on a map 64 tiles wide, tile (3, 2) is node 2 * 64 + 3 = 131.
            // Each node stores its own coordinates, so they need not be worked out from its index.
            PathSearchNode& node = searchNodes[static_cast<size_t>(y) * mapSize + x];
            node.x = static_cast<unsigned short>(x);
            node.y = static_cast<unsigned short>(y);
        }
    // The path finder keeps this pointer, so searchNodes must not be resized until FreeMapArrays
    // has detached it.
    pathFinder.SetSearchNodes(searchNodes.data(), mapSize);
    // Comes last because it counts resource tiles on the map just loaded.
    FindResourceLocations();
    return true;
}

// Walks the map in blocks of 2 by 2 tiles, column by column, and records the lowest corner of each
// block with at least one resource tile. A single such tile at (5, 8) gives the location (4, 8),
// and a large field gives one location for each block it touches.
void RTSGameLevel::FindResourceLocations() {
    resourceLocations.clear();
    for (int x = 0; x < mapSize; x += 2) {
        for (int y = 0; y < mapSize; y += 2) {
            if (CountResourceTilesInArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + 2),
                                         static_cast<unsigned short>(y), static_cast<unsigned short>(y + 2)) >= 1)
                resourceLocations.push_back(POINT{x, y});
        }
    }
    Logger::OutputLineF("RTSGameLevel::FindResourceLocations : found %d locations",
                        static_cast<int>(resourceLocations.size()));
}

void RTSGameLevel::ReportMemoryUsage(bool) {
    const time_t now = time(nullptr);
    struct tm local {};
    // localtime_r fills the local struct, so a time conversion on another thread cannot change it
    // before it is printed.
    localtime_r(&now, &local);
    Logger::OutputLineF("--------------------%02d:%02d:%02d--------------------", local.tm_hour, local.tm_min,
                        local.tm_sec);
    Logger::OutputLineF("Memory allocated to vectors (not including overhead) = %.2fMb", 0.0);
}
