// The campaign's mission start files: each mission's level as play begins
// (its map, its players with their starting bases and forces, the camera
// over the human base), written through the game's own element writers, so
// that a start file is exactly what the game itself would save.
#include "tools/datagen/Campaign.h"
#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/Maps.h"
#include "tools/datagen/ObjectTypes.h"
#include "tools/datagen/OpponentFiles.h"
#include "tools/datagen/StartingPositions.h"

#include "engine/Camera.h"
#include "engine/Updateable.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSPlayer.h"

#include <algorithm>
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
    if (!level->D3DInit(nullptr, kGroundTextureListPath, nullptr) || !level->LoadData() ||
        !level->LoadFromFile(map->name.c_str()))
        return false;
    std::vector<std::string> scripts;
    std::vector<StartingSide> sides;
    for (const MissionSide& s : mission.sides) {
        const SideInfo* side = SideByNumber(s.side);
        if (!side || s.start >= int(map->starts.size())) return false;
        scripts.push_back(s.attacks ? OpponentScriptPath(*side) : kPassiveScriptPath);
        sides.push_back({side, map->starts[size_t(s.start)], nullptr, s.extraTanks, s.fullBase});
    }
    for (size_t i = 0; i < sides.size(); ++i)
        if (mission.sides[i].computer) sides[i].opponentScript = scripts[i].c_str();
    if (!BuildStartingPlayers(*level, *map, sides)) return false;
    for (size_t i = 0; i < level->players.size(); ++i) {
        RTSPlayer* player = level->players[i];
        // Never more than the side's storage holds: the excess would be lost at once.
        player->resource = std::min(float(mission.sides[i].resource), player->max_resource);
        // Setting up the base mined some; the mission's tally starts at nothing. The
        // base counts as built: the goals judge only a side that has had buildings.
        player->total_resource = 0.0f;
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
    return out.WriteText(std::string("data\\campaign\\") + mission.file, printer.Str());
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
    bool ok = true;
    for (const CampaignMission& mission : CampaignMissions()) {
        const bool written = WriteMission(out, mission);
        if (!written) fprintf(stderr, "datagen: mission start file %s failed\n", mission.file);
        ok &= written;
    }
    return ok;
}

}  // namespace

// Named to run after every generator whose files it loads (maps, types).
DATAGEN_GENERATOR("~mission start files", GenerateMissionFiles);

}  // namespace datagen
