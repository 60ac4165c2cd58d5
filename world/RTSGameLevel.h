// The world of one mission: the terrain of one map with its textures and its
// pool of terrain chunks, the objects standing on it (by leaf and by tile),
// the players, the projectiles in flight and the particle effects. The
// in-game state builds it in this order: constructor, D3DInit, LoadData,
// LoadFromFile (and the saved game's element), OnLostDevice; then every
// frame the world steps and the render operations.
//
// Axes: world x and y are horizontal, in tiles when the vertex spacing is 1;
// z points down, so a smaller z is higher, and ground above height 0 lies
// under water.
#pragma once

#include "engine/MultiAdapterContainer.h"
#include "engine/RenderStateManager.h"
#include "engine/terrain/GameLevelBase.h"
#include "engine/terrain/MapFile.h"
#include "engine/terrain/TerrainChunkData.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/win32.h"
#include "world/Area.h"
#include "world/LeafObjectsInfo.h"
#include "world/pathfinding/PathFinder.h"
#include "world/pathfinding/PathSearchNode.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class Camera;
class D3DClass;
class DirectSoundManager;
class GameStateInGame;
class PrimitiveRenderStack;
class QuadTreeLeaf;
class RTSGameObject;
class RTSGameObjectManager;
class RTSPlayer;
class RTSProjectile;
class ObjectSelection;
class SimpleStaticRenderableManager;
class TiXmlNode;
class cParticleEngine;

class RTSGameLevel : public GameLevelBase {
public:
    static constexpr DWORD FVF = TERRAIN_FVF;  // 0x142, TERRAIN_FVF_VERTEX1
    static constexpr UINT VERTEX_STRIDE = sizeof(TERRAIN_FVF_VERTEX1);
    // Vertices in the dynamic vertex buffer and indices in the index buffer.
    static constexpr unsigned short BUFFER_CAPACITY = 65535;
    // Terrain chunks made at each map load.
    static constexpr unsigned int CHUNK_POOL_SIZE = 256;

    RTSGameLevel(DirectSoundManager* soundManager, GameStateInGame* gameState);
    ~RTSGameLevel();

    RTSGameLevel(const RTSGameLevel&) = delete;
    RTSGameLevel& operator=(const RTSGameLevel&) = delete;

    // ----- Construction, device resources and map loading -----------------

    // Reads the ground-texture list and makes the object manager, the scenery
    // batcher and the particle engine. False (logged) when the list cannot be
    // read; the level then has no managers and refuses LoadData.
    bool D3DInit(D3DClass* d3d, const char* texturePathFile, PrimitiveRenderStack* prs);
    bool LoadTexturePaths(const char* path);
    // Ground textures, water texture and colour map of one adapter. A ground
    // texture that fails is logged and its type drawn untextured; false when
    // the water texture or the colour map could not be made.
    bool LoadTextures(unsigned int adapter);
    // (Re)makes the adapter's buffers and textures and the managers' device
    // objects.
    bool OnLostDevice(unsigned int adapter);
    void D3DShutDown();
    // The object types of the four unit-definition files.
    bool LoadData();
    // The map "data\maps\" + mapName + ".lev" with its colour map ".col".
    // A map that cannot be opened or whose header is refused leaves the level
    // as it was; any later failure leaves it without a map.
    bool LoadFromFile(const char* mapName);
    // The map file LoadFromFile opens for the name.
    static std::string MapFilePath(const std::string& mapName);
    void Init(unsigned char log2MapSize, unsigned char log2LeafSize, float vertexSpacing, float textureScale);
    void FindResourceLocations();
    void ReportMemoryUsage(bool unused);

    // ----- Saved-game element and player registry --------------------------

    // Appends an "RTSGameLevel" element: the players in list order, then the
    // objects, then the paths.
    void WriteToXMLFile(TiXmlNode* parent);
    // Given the "RTSGameLevel" element; the players read are appended to the
    // list and registered without their side's types. Throws a constant
    // text for a node of another name or one that is no element, and lets
    // its children's texts through; what was read before stays.
    void ReadFromXMLFile(TiXmlNode* node);
    // Appends the player (the level owns it from now on) and hands it to the
    // object manager.
    void RegisterPlayer(RTSPlayer* player, bool assignTypes);
    // Makes a computer opponent from its "RTSAIPlayerBase" element; what it
    // throws (its element's texts, or the string "Error Loading AI script
    // files", which fails the load) goes through ReadFromXMLFile. The
    // opponent builds on the world, so the world knows it only through this
    // call, which the opponent's own code defines.
    using ComputerPlayerMaker = RTSPlayer* (*)(RTSGameLevel* level, TiXmlNode* node);
    static ComputerPlayerMaker MakeComputerPlayer;

    // ----- Terrain and water rendering -------------------------------------

    // Terrain, then the objects and scenery of the visible leaves. Adds the
    // triangles drawn and the chunks built to the two counters.
    void Render(Camera* camera, unsigned int adapter, int& triangles, int& chunksBuilt);
    // The water plane under the world transform Render left; 2 when drawn.
    int RenderWater(Camera* camera, unsigned int adapter);
    // The leaf's chunk, taken from the pool when it has none; null when the
    // pool has no chunk free.
    TerrainChunkData* GetTerrainChunkData(unsigned short leafX, unsigned short leafY, int& chunksBuilt);
    // Gives the chunks of leaves that no camera sees back to the pool. Render
    // calls it once it knows the frame's visible leaves, so maps with more
    // leaves than the pool has chunks are drawn whole as they come into view.
    void ReleaseNonvisibleTerrainChunks();
    // The ground-texture passes over the given leaves, whose vertices the
    // present frame copied (vertexCount of them).
    void RenderCurrentTerrainSelection(IDirect3DDevice8* device, unsigned int adapter, IDirect3DIndexBuffer8* ib,
                                       int unused, std::vector<QuadTreeLeaf*>& leaves, int vertexCount,
                                       int& chunksBuilt, int& triangles);

    // ----- Heights, normals and tile queries -------------------------------
    // Vertices are (x, y) of the sample grid; only 0 .. N - 1 exist on each
    // axis, others have height 0 and ground type 0. Tile (x, y) has the
    // corners (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).

    float GetVertexHeight(unsigned short x, unsigned short y) const;
    unsigned char GetVertexGroundType(unsigned short x, unsigned short y) const;
    // Ground z under a world point; 0 outside the map.
    float GetHeight(float x, float y) const;
    // Unit normal under a world point (up is (0, 0, -1)); null, out
    // untouched, outside the map.
    D3DXVECTOR3* GetNormal(float x, float y, D3DXVECTOR3* out) const;
    // Occupied, or outside the map.
    bool GetTileStatus(unsigned short x, unsigned short y) const;
    bool IsWaterTile(unsigned short x, unsigned short y) const;
    // Half-open tile area: true when any tile is occupied, or the area is
    // empty or reaches past the map.
    bool GetAreaTileStatus(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2) const;
    // Vertex block, both bounds inclusive: true when no vertex lies under
    // water. Vertices past the map count as dry; an inverted block is not dry.
    bool IsDryArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2,
                   int* wetCount) const;
    // Tiles, both bounds inclusive, whose four corners are all resource
    // ground; tiles with a corner past the map never count.
    int CountResourceTilesInArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2) const;
    // Sets the object on the ground, centre half its height above it, tilted
    // with the slope.
    void AlignObjectToGround(RTSGameObject* object);

    // ----- Objects on the map ----------------------------------------------
    // The occupancy grid counts the objects whose areas cover each tile:
    // SetAreaOccupiedState(..., true) adds one to every tile of the area,
    // false takes one away, so overlapping objects stay right when one
    // leaves. A tile is occupied while its count is above 0. Area loops are
    // clipped to the map.

    // Files the object under its leaf, marks its area, sets it on the ground.
    void AddObject(RTSGameObject* object);
    // Takes the object off its leaf and, when it was on it, off its tiles.
    void RemoveObject(RTSGameObject* object);
    // After the object's area changed from oldArea to newArea. An object
    // whose old area is empty stood on no tiles (one just read from a saved
    // game) and is filed once under its new leaf.
    void ObjectUpdated(RTSGameObject* object, Area& oldArea, Area& newArea);
    void SetAreaOccupiedState(RTSGameObject* object, bool occupied);
    void SetAreaOccupiedState(Area& area, bool occupied);
    // The object whose area holds the tile, searched in the tile's leaf and
    // its neighbours; null when none.
    RTSGameObject* FindTileObject(unsigned short x, unsigned short y);

    // The leaf an area is filed under: the leaf of its middle tile, kept
    // inside the leaf grid.
    unsigned int LeafIndexOf(const Area& area) const;
    // The count of objects on a tile; 0 outside the map.
    unsigned int GetTileOccupancy(unsigned short x, unsigned short y) const;

    // ----- Picking and line of sight ---------------------------------------

    // The first object whose mesh the ray hits, scanning the leaves between
    // the ray's origin and where it meets height 0 (and one leaf round them,
    // for meshes that reach over their leaf's edge) row by row, each row in
    // rising x: the first in that order, not the nearest. Null when none.
    RTSGameObject* PickObject(D3DXVECTOR3& origin, D3DXVECTOR3& direction);
    // The tile of the nearest terrain the ray hits among the leaves the last
    // Render found visible; false, x and y untouched, when it hits none.
    bool PickTile(D3DXVECTOR3& origin, D3DXVECTOR3& direction, unsigned short& x, unsigned short& y);
    bool HasLineOfSight(RTSGameObject* viewer, RTSGameObject* target);

    // ----- World step, projectiles, damage and destruction notices ---------
    // Defined with the world step.

    void Update(float dt);
    void LowFrequencyUpdate();
    void CreateProjectile(D3DXVECTOR3& position, D3DXVECTOR3& velocity, const char* fireType, int damage);
    RTSProjectile* GenerateProjectile(const char* fireType, int damage);
    void ApplyDamage(D3DXVECTOR3& point, int damage);
    void NotifyGameObjectDestroyed(RTSGameObject* object);
    void NotifyGameObjectSelfDestructed(RTSGameObject* object);
    static bool CompProjectile(RTSProjectile* a, RTSProjectile* b);

    // ----- Overlays ---------------------------------------------------------
    // Translucent shapes over the world in the transform Render left (vertex
    // units), through the dynamic buffers and the overlay block. The camera
    // is not used.

    // The square outline of every visible leaf, four units above the ground.
    void RenderChunkOutlines(Camera* camera, unsigned int adapter);
    // The footprint of a building of the type with its corner tile at (x, y),
    // red where it may not stand and green elsewhere, and an arrow for the
    // facing. Nothing for a type the manager does not know.
    void RenderPlacementArea(Camera* camera, unsigned int adapter, int type, int x, int y, int facing);
    // A white box and a health bar for each selected object; nothing at all
    // for an empty selection.
    void RenderSelectedItems(Camera* camera, unsigned int adapter, ObjectSelection* selection);
    // The paths of the selected units of the first player: a pulsing square
    // on each waypoint and moving dashes between them, yellow for a path
    // that repeats, else green. Defined with the path finder.
    void RenderPaths(Camera* camera, ObjectSelection* selection, unsigned int adapter);

    // ----- State -------------------------------------------------------------

    // Links given at construction, and by D3DInit.
    DirectSoundManager* soundManager;
    GameStateInGame* gameState;
    D3DClass* d3d;
    PrimitiveRenderStack* prs;

    // "data\maps\", the map's name and the paths formed from them.
    std::string mapDirectory;
    std::string mapName;
    std::string levPath;
    std::string colPath;

    // As read from the map; Render sets the light as light 0.
    LevFileHeader header;
    D3DLIGHT8 light;
    // Scaling by (vertex spacing, vertex spacing, 1).
    D3DXMATRIX terrainMatrix;

    // Ground type k is drawn with texture k; the last type is resource ground.
    unsigned char numGroundTextures;
    std::vector<std::string*> groundTexturePaths;
    std::vector<MultiAdapterContainer<IDirect3DTexture8>*> groundTextures;
    MultiAdapterContainer<IDirect3DTexture8>* waterTexture;
    MultiAdapterContainer<IDirect3DTexture8>* colourMap;

    // The dynamic vertex buffer (FVF) and 16-bit index buffer of each adapter.
    MultiAdapterContainer<IDirect3DVertexBuffer8>* vertexBuffers;
    MultiAdapterContainer<IDirect3DIndexBuffer8>* indexBuffers;
    unsigned short vbSize;
    unsigned short ibSize;

    // State blocks, pushed for one drawing and popped after it.
    std::vector<RenderState> waterRenderStates;
    std::vector<TextureStageState> waterTextureStates;
    std::vector<RenderState> terrainRenderStates;
    std::vector<TextureStageState> terrainTextureStates;
    std::vector<RenderState> objectRenderStates;
    std::vector<TextureStageState> objectTextureStates;
    std::vector<RenderState> overlayRenderStates;
    std::vector<TextureStageState> overlayTextureStates;

    // Leaves the last Render found visible, in the quadtree's order.
    std::vector<QuadTreeLeaf*> visibleLeaves;
    // The chunk pool: every chunk (owned), the order in which free chunks are
    // handed out (front first, given back at the end), the chunk of each leaf
    // (leaf y * leaves per side + leaf x) and the leaves that hold a chunk
    // taken from the free order, in the order taken.
    std::vector<TerrainChunkData*> terrainChunks;
    std::list<TerrainChunkData*> freeChunks;
    std::vector<TerrainChunkData*> leafChunks;
    std::list<unsigned int> usedLeaves;
    // Per leaf: whether it stands in usedLeaves (its chunk is out of the free
    // order).
    std::vector<bool> leafInUse;

    // One per leaf, and one object count per tile (y * N + x).
    std::vector<LeafObjectsInfo> leafObjects;
    std::vector<uint16_t> occupancy;
    // Per tile: the object last filed on it, so that a tile one object holds
    // answers FindTileObject without a walk through the leaf lists.
    std::vector<RTSGameObject*> tileObjects;
    // Per tile: the owner of the object FindTileObject answers at once (the
    // filed object of a tile it alone holds, of this level's manager), as its
    // player index + 1, or kUnknownOwner. A target search skips a friend's
    // tile on this one byte, without reading the object.
    std::vector<uint8_t> tileOwners;
    static constexpr uint8_t kUnknownOwner = 0xFF;
    // The owner mark an object of the level's manager with the player index
    // would carry; kUnknownOwner when no mark can stand for it.
    uint8_t OwnerMarkFor(const RTSGameObject* object) const;
    // After the object's player or area changed outside the level: the marks
    // of the tiles of the area that it is filed on.
    void RefreshTileOwners(const RTSGameObject* object, const Area& area);
    // Counts the maps loaded and freed: the objects' ground settings of an
    // earlier ground no longer hold.
    unsigned int groundSerial = 0;

    // Made by D3DInit.
    RTSGameObjectManager* objectManager;
    SimpleStaticRenderableManager* staticRenderables;
    cParticleEngine* particleEngine;

    // Paths and path cursors, and the search's node of every tile (y * N + x,
    // carrying its x and y), made with each map and handed to the path finder.
    PathFinder pathFinder;
    std::vector<PathSearchNode> searchNodes;

    // Owned; the index is the player's number everywhere.
    std::vector<RTSPlayer*> players;

    // Owned: projectiles in flight, and those kept for reuse.
    std::list<RTSProjectile*> activeProjectiles;
    std::list<RTSProjectile*> freeProjectiles;

    // Tiles (x, y) with resource ground nearby, in x-major order.
    std::vector<POINT> resourceLocations;

private:
    // The overlays' common start: the device, the adapter's buffers, the
    // vertex format, stream and indices, each failure logged under the
    // owner's name. Null when the overlay cannot draw.
    IDirect3DDevice8* BeginOverlay(unsigned int adapter, const char* owner, IDirect3DVertexBuffer8** vb,
                                   IDirect3DIndexBuffer8** ib);
    // A world point as its tile (vertex units) and its offset inside it.
    struct TilePoint {
        int ix = 0, iy = 0;
        float dx = 0.0f, dy = 0.0f;
    };
    // False for a point outside the map (or not a number).
    bool LocateOnTile(float x, float y, TilePoint* out) const;
    // The chunk of a visible leaf (GetTerrainChunkData by its grid position).
    TerrainChunkData* LeafChunk(const QuadTreeLeaf* leaf, int& chunksBuilt);
    bool HasMap() const { return leafGrid != nullptr && !occupancy.empty(); }
    // Everything sized by the map, and the chunk pool.
    void FreeMapArrays();
    void DeleteChunkPool();
    // Deletes the object manager (and its objects) and the scenery batcher,
    // emptying the leaf lists and the occupancy grid they were filed in.
    void DeleteObjectManagers();
    void BuildStateBlocks();
    IDirect3DTexture8* LoadWithFallback(IDirect3DDevice8* device, const char* path, const char* what,
                                        const char* tag);
    // Adds (or takes away) one from every tile of the area, clipped to the
    // map; the object filed or taken off, when there is one, is noted per tile.
    void ChangeOccupancy(const Area& area, bool occupied, RTSGameObject* object = nullptr);
    // The owner mark of tile (x, y) from its count and filed object.
    uint8_t TileOwnerMark(size_t tile, int x, int y) const;
    // The leaves whose vertices the present frame copied, in list order.
    std::vector<QuadTreeLeaf*> copiedLeaves;
};
