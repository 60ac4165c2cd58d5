// The campaign's mission start files: each mission's level as play begins
// (its map, its players with their starting bases and forces, the camera
// over the human base), written through the game's own element writers, so
// that a start file is exactly what the game itself would save.
#include "tools/datagen/Campaign.h"
#include "tools/datagen/Maps.h"
#include "tools/datagen/ObjectTypes.h"

#include "engine/Camera.h"
#include "engine/Logger.h"
#include "engine/Updateable.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSPlayer.h"
#include "world/TypeInfo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <tinyxml.h>

namespace datagen {

namespace {

constexpr float kCameraHeight = 75.0f;  // above the highest ground

const SideInfo* SideByNumber(int number) {
    for (const SideInfo& side : kSides)
        if (side.number == number) return &side;
    return nullptr;
}

const MapDescription* MapByName(const std::string& name) {
    for (const MapDescription& map : GeneratedMaps())
        if (map.name == name) return &map;
    return nullptr;
}

// A finished object of the role's type on the footprint whose first tile is
// (x, y), owned by the player and counted as built by it.
bool Place(RTSGameLevel& level, RTSPlayer* player, const SideInfo& side, Role role, int x, int y) {
    RTSGameObjectManager* manager = level.objectManager;
    RoleInfo roleInfo{};
    for (const RoleInfo& r : kRoles)
        if (r.role == role) roleInfo = r;
    const int type = manager->GetType(TypeName(side, roleInfo).c_str());
    const TypeInfo* info = manager->GetInfo(type);
    if (!info) return false;
    const int w = info->dimensions.x, h = info->dimensions.y;
    if (level.GetAreaTileStatus(uint16_t(x), uint16_t(x + w), uint16_t(y), uint16_t(y + h))) return false;
    RTSGameObject* object = manager->CreateInstance(type);
    object->SetPlayer(player);
    object->SetArea(uint16_t(x), uint16_t(x + w), uint16_t(y), uint16_t(y + h));
    object->SetPos(float(2 * x + w) * 0.5f, float(2 * y + h) * 0.5f, 0.0f);
    if (auto* building = dynamic_cast<RTSBuilding*>(object)) {
        building->hpbuilt = info->hp;
        building->ready = true;
    }
    level.AddObject(object);
    player->NotifyOwnGameObjectCreated(object);
    // Pre-placed buildings and units count as built, so that goals on their
    // loss can be met.
    if (info->is_building)
        player->buildings_built += 1;
    else
        player->units_built += 1;
    return true;
}

// The side's base around its start: headquarters in the middle, a factory
// beside it, a mine towards the nearest Energium, and its tanks in a row.
bool PlaceBase(RTSGameLevel& level, RTSPlayer* player, const SideInfo& side, const MapSite& start, int tanks) {
    const int cx = start.x, cy = start.y;
    bool ok = Place(level, player, side, Role::HQ, cx - 1, cy - 1);
    ok &= Place(level, player, side, Role::Factory, cx + 3, cy - 1);
    ok &= Place(level, player, side, Role::Mine, cx - 1, cy + 3);
    for (int i = 0; i < tanks; ++i) ok &= Place(level, player, side, Role::Tank, cx - 3 + i, cy - 4);
    return ok;
}

// The camera straight above the target, looking down with the map's +y up
// the screen and +x to the right; the target over the human base.
void WriteCamera(TiXmlElement* gameState, const RTSGameLevel& level, const MapSite& start) {
    const float minZ = level.root ? level.root->minZ : 0.0f;
    Updateable target;
    target.SetPos(float(start.x), float(start.y), minZ - kCameraHeight);
    target.Update(0.0f);
    Camera camera;
    camera.SetProjectionParameters(D3DX_PI / 10.0f, 4.0f / 3.0f, 5.0f, 1000.0f);
    camera.SetPos(target.Pos());
    D3DXMATRIX down;
    D3DXMatrixIdentity(&down);
    down._11 = 0.0f, down._12 = 0.0f, down._13 = 1.0f;   // looks along +z, down
    down._21 = -1.0f, down._22 = 0.0f, down._23 = 0.0f;  // its left is -x
    down._31 = 0.0f, down._32 = -1.0f, down._33 = 0.0f;  // its up (-z) is +y
    camera.SetRot(down);
    camera.SetTarget(&target, false);  // the pose above, kept relative to the target
    camera.Update(0.0f);
    camera.WriteToXMLFile(gameState);
    camera.ReleaseTarget();
}

bool WriteMission(const Output& out, const CampaignMission& mission) {
    const MapDescription* map = MapByName(mission.map);
    if (!map) return false;
    RTSGameObject::NextObjectID = 1;
    auto level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
    if (!level->D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr) || !level->LoadData() ||
        !level->LoadFromFile(map->name.c_str()))
        return false;
    bool ok = true;
    for (size_t i = 0; i < mission.sides.size(); ++i) {
        const MissionSide& s = mission.sides[i];
        const SideInfo* side = SideByNumber(s.side);
        if (!side || s.start >= int(map->starts.size())) return false;
        RTSPlayer* player = i == 0 ? new RTSHumanPlayer(s.side, level.get()) : new RTSPlayer(s.side, level.get());
        player->name = i == 0 ? "Commander" : side->name;
        level->RegisterPlayer(player, true);
        player->colour = side->hull;
        ok &= PlaceBase(*level, player, *side, map->starts[size_t(s.start)], s.units);
        player->queued_units = 0;  // the units placed never stood in a queue
        player->resource = float(i == 0 ? mission.startResource : mission.startResource * 2);
    }

    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("Tessarandel_Saved_Game");
    doc.LinkEndChild(root);
    TiXmlElement* campaign = new TiXmlElement("Campaign_Data");
    campaign->SetAttribute("campaign_name", kCampaignName);
    campaign->SetAttribute("mission_name", mission.name);
    campaign->SetAttribute("mission_status", "in-game");
    root->LinkEndChild(campaign);
    TiXmlElement* gameState = new TiXmlElement("GameState");
    root->LinkEndChild(gameState);
    TiXmlElement* mapElement = new TiXmlElement("Map");
    mapElement->SetAttribute("name", map->name.c_str());
    mapElement->SetAttribute("key", int(level->header.mapKey));
    mapElement->SetAttribute("elapsed_time", "0");
    gameState->LinkEndChild(mapElement);
    WriteCamera(gameState, *level, map->starts[size_t(mission.sides.front().start)]);
    level->WriteToXMLFile(root);

    TiXmlPrinter printer;
    doc.Accept(&printer);
    return ok && out.WriteText(std::string("data\\campaign\\") + mission.file, printer.Str());
}

// The game's loaders read paths relative to the game's folder.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

bool GenerateMissionFiles(const Output& out) {
    InFolder folder(out.Root());
    // The game's loaders log as they go; the tool keeps that log out of the data.
    Logger::Initialise("../mission-files.log", Logger::PLAIN);
    bool ok = true;
    for (const CampaignMission& mission : CampaignMissions()) {
        const bool written = WriteMission(out, mission);
        if (!written) fprintf(stderr, "datagen: mission start file %s failed\n", mission.file);
        ok &= written;
    }
    Logger::Destroy();
    return ok;
}

}  // namespace

// Named to run after every generator whose files it loads (maps, types).
DATAGEN_GENERATOR("~mission start files", GenerateMissionFiles);

}  // namespace datagen
