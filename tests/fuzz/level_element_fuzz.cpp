// The level's saved-game element, read whole by a fresh level on the small
// generated map with the data set's types (players, their squadrons and
// available types, objects with their queues, paths and cursors), the
// thrown texts caught as the saved-game reader catches them. What was read is
// then used: every player's counts and nearest-object queries, placements
// and queues, squadron orders, a pick, and the world stepped, drawn and
// written.
#include "tests/fuzz/FuzzWorld.h"
#include "tests/fuzz/XmlInput.h"
#include "world/RTSBuilding.h"
#include "world/RTSPlayer.h"
#include "world/RTSSquadron.h"

#include <memory>
#include <vector>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

namespace {

// A level as a mission starts one: its map and the four unit-definition files.
std::unique_ptr<RTSGameLevel> MakeLevel() {
    fuzzsupport::Setup();
    auto level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
    if (!level->D3DInit(fuzzsupport::D3D(), "data\\Textures\\Game Textures.dat", nullptr) || !level->LoadData() ||
        !level->LoadFromFile("small"))
        return nullptr;
    level->OnLostDevice(0);
    if (level->root) level->root->AddCamera();
    return level;
}

void UsePlayers(RTSGameLevel* level) {
    RTSGameObjectManager* manager = level->objectManager;
    const int count = static_cast<int>(level->players.size());
    for (RTSPlayer* player : level->players) {
        player->GetNumUnits();
        player->GetNumBuildings();
        player->GetNumUnfinishedBuildings();
        std::vector<unsigned int> ids;
        for (int type : player->available_units) player->GetAllObjectsOfType(type, ids);
        for (int i = -1; i <= count; ++i) {
            player->FindNearestPlayerObjectToPoint(i, POINT{20, 20});
            player->FindNearestPlayerBuildingToPoint(i, POINT{40, 40});
        }
        for (int type : player->available_buildings)
            if (player->DependenciesSatisfied(type)) player->RequestBeginBuild(type, 30, 30, type & 3);
        for (unsigned int id : std::vector<unsigned int>(player->owned_objects.begin(), player->owned_objects.end()))
            if (RTSBuilding* building = manager->GetBuilding(id))
                for (int type : building->GetTypeInfo()->constructible) player->AddToQueue(building, type);
        for (auto& [id, squadron] : player->squadrons) {
            if (level->pathFinder.GeneratePath(squadron, 32, 32)) squadron->SetMode(1);
            squadron->SetTarget(nullptr);
        }
    }
    D3DXVECTOR3 origin(32, 60, -20), direction(0, -0.8f, 0.6f);
    level->PickObject(origin, direction);
    unsigned short x = 0, y = 0;
    level->PickTile(origin, direction, x, y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TiXmlDocument doc;
    if (!fuzzsupport::ParseXml(data, size, doc)) return 0;
    std::unique_ptr<RTSGameLevel> level = MakeLevel();
    if (!level) return 0;
    RTSGameObject::NextObjectID = 1;
    IPathData::NextID = 1;
    try {
        level->ReadFromXMLFile(doc.RootElement());
    } catch (const char*) {
        // What the saved-game reader catches: the level keeps what was read before.
    }
    UsePlayers(level.get());
    Camera camera;
    const D3DXVECTOR3 eye(32, 32, -60), at(32, 32, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 2000.0f);
    int steps = 0;
    fuzzsupport::UseLevel(level.get(), camera, 60, &steps);
    return 0;
}
