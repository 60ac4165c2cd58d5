/*
 * Builds a small two-player level for fuzz targets and lets them step, draw, write out and empty
 * it. MakeLevel puts the map, texture list and unit types on disk once and loads them on the
 * shared null-renderer device; Get hands all its callers the same world. Clear removes the objects
 * and paths that one input left, so the next does not meet them. The level is null when loading
 * failed, and Owner, Use and Clear allow for that.
 */
#include "tests/fuzz/FuzzWorld.h"

#include "engine/terrain/QuadTree.h"
#include "particles/cParticleEngine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/world/unit_fixture.h"
#include "world/RTSGameObject.h"
#include "world/RTSHumanPlayer.h"

#include <tinyxml.h>

#include <fstream>

namespace fuzzsupport {
namespace {

constexpr const char* kTextureList = "fuzz-world.dat";
constexpr const char* kMapName = "fuzzworld";

void WriteText(const std::string& path, const std::string& text) {
    WriteInput(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The texture list and the map, written once.
void WriteWorldFiles() {
    static const bool written = [] {
        WriteText(kTextureList, leveltest::kThreeTextures);
        WriteText(std::string("data/maps/") + kMapName + ".lev", leveltest::MapFileBytes(unittest::UnitMap()));
        WriteText("fuzz-world-units.xml", unittest::kUnitTypes);
        return true;
    }();
    (void)written;
}

}  // namespace

// Only the lowest bit of n counts, so any number from an input picks a player: 6 gives the first,
// 7 the second.
RTSPlayer* FuzzWorld::Owner(RTSGameLevel* level, int n) {
    return level && level->players.size() >= 2 ? level->players[static_cast<size_t>(n & 1)] : nullptr;
}

RTSGameLevel* FuzzWorld::MakeLevel(const char* unitDefinitions) {
    // Setup has to come first. It skips folders that already exist, so a data/maps made by
    // WriteWorldFiles would get no links into the data set.
    Setup();
    WriteWorldFiles();
    auto* level = new RTSGameLevel(nullptr, nullptr);
    if (!level->D3DInit(D3D(), kTextureList, nullptr) || !level->LoadFromFile(kMapName)) {
        delete level;
        return nullptr;
    }
    level->objectManager->LoadUnitDefinitions(unitDefinitions);
    level->OnLostDevice(0);
    if (level->root) level->root->AddCamera();
    for (int side : {1, 2}) level->RegisterPlayer(new RTSHumanPlayer(side, level), false);
    return level;
}

FuzzWorld& FuzzWorld::Get() {
    static FuzzWorld* world = new FuzzWorld();  // kept for the whole run
    return *world;
}

FuzzWorld::FuzzWorld() {
    level = MakeLevel("fuzz-world-units.xml");
    if (!level) return;
    manager = level->objectManager;
    paths = &level->pathFinder;
    // Above the middle of the map, looking down on all of it.
    const D3DXVECTOR3 eye(16, 16, -40), at(16, 16, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 2000.0f);
}

// The count lives with the caller, so every fifth step stays every fifth across calls: after a
// call of 3 steps, the next low-frequency update comes at count 5, not at once. The level must not
// be null.
void UseLevel(RTSGameLevel* level, Camera& camera, int steps, int* stepCount) {
    for (int i = 0; i < steps; ++i, ++*stepCount) {
        if (*stepCount % 5 == 0) level->LowFrequencyUpdate();
        level->Update(0.02f);
    }
    D3DClass* d3d = D3D();
    d3d->BeginScene(0);
    int triangles = 0, built = 0;
    level->Render(&camera, 0, triangles, built);
    if (level->particleEngine) level->particleEngine->Render();
    d3d->EndScene(0);
    WrittenLevel(level);
}

std::string WrittenLevel(RTSGameLevel* level) {
    TiXmlDocument doc;
    auto* root = new TiXmlElement("RTSGameLevel");
    doc.LinkEndChild(root);
    level->objectManager->WriteToXMLFile(root);
    level->pathFinder.WriteToXMLFile(root);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}

void FuzzWorld::Use(int steps) {
    if (level) UseLevel(level, camera, steps, &stepCount);
}

void FuzzWorld::Clear() {
    if (!level) return;
    // Deleting takes the entry out of the container, so begin() is fetched anew on each pass
    // instead of advancing an iterator.
    while (!manager->GetObjects().empty()) {
        RTSGameObject* object = manager->GetObjects().begin()->second;
        level->RemoveObject(object);
        manager->DeleteInstance(object);
    }
    while (!paths->locations.empty()) paths->DestroyPathLocation(paths->locations.front());
    while (!paths->paths.empty()) paths->DestroyPath(paths->paths.begin()->second);
    // Numbering restarts only once everything is gone, or new ids could clash with ones still in
    // use.
    RTSGameObject::NextObjectID = 1;
    IPathData::NextID = 1;
}

}  // namespace fuzzsupport
