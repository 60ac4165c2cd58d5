// Map files, as a mission loads its map: an input that is a DDS file is the
// colour map (.col) of the generated small map, any other the .lev file (its
// header, light record and quadtree) beside the small map's colour map. Then
// the level's device objects are made, heights, normals and tiles asked for
// across the map and a frame of terrain and water drawn from above.
#include "engine/Camera.h"
#include "engine/terrain/QuadTree.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/RTSGameLevel.h"

#include <cstring>
#include <filesystem>

namespace {

RTSGameLevel* Level() {
    static RTSGameLevel* level = [] {
        fuzzsupport::Setup();
        // "fuzzmap" has the small map's colour map, "fuzzcol" its map.
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove("data/maps/fuzzmap.col", ec);
        fs::remove("data/maps/fuzzcol.lev", ec);
        fs::create_symlink(fs::read_symlink("data/maps/small.col", ec), "data/maps/fuzzmap.col", ec);
        fs::create_symlink(fs::read_symlink("data/maps/small.lev", ec), "data/maps/fuzzcol.lev", ec);
        auto* made = new RTSGameLevel(nullptr, nullptr);  // kept for the whole run
        made->D3DInit(fuzzsupport::D3D(), "data\\Textures\\Game Textures.dat", nullptr);
        return made;
    }();
    return level;
}

void UseMap(RTSGameLevel* level) {
    const float size = static_cast<float>(level->mapSize);
    D3DXVECTOR3 normal;
    for (int i = 0; i <= 8; ++i) {
        const float x = size * i / 8.0f, y = size * (8 - i) / 8.0f;
        level->GetHeight(x, y);
        level->GetNormal(x, y, &normal);
        const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
        level->GetTileStatus(tx, ty);
        level->IsWaterTile(tx, ty);
        level->GetVertexHeight(tx, ty);
        level->GetVertexGroundType(tx, ty);
    }
    const auto last = static_cast<unsigned short>(level->mapSize ? level->mapSize - 1 : 0);
    int wet = 0;
    level->IsDryArea(0, last, 0, last, &wet);
    level->CountResourceTilesInArea(0, last, 0, last);
    level->GetAreaTileStatus(0, 4, 0, 4);

    if (!level->OnLostDevice(0)) return;
    if (level->root) level->root->AddCamera();
    Camera camera;
    const D3DXVECTOR3 eye(size / 2, size / 2, -size), at(size / 2, size / 2, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 2000.0f);
    D3DClass* d3d = fuzzsupport::D3D();
    d3d->BeginScene(0);
    int triangles = 0, built = 0;
    level->Render(&camera, 0, triangles, built);
    level->RenderWater(&camera, 0);
    d3d->EndScene(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RTSGameLevel* level = Level();
    const bool colourMap = size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
    fuzzsupport::WriteInput(colourMap ? "data/maps/fuzzcol.col" : "data/maps/fuzzmap.lev", data, size);
    if (level->LoadFromFile(colourMap ? "fuzzcol" : "fuzzmap")) UseMap(level);
    return 0;
}
