// The in-game state's saved games: the numbered files it writes, the reading
// of a mission from one, and the campaign progress file.
#include "game/GameStateInGame.h"

#include "game/WorldClock.h"
#include "game/SavedGameFile.h"

#include "engine/Camera.h"
#include "engine/Logger.h"
#include "engine/XmlFile.h"
#include "platform/crt.h"
#include "world/RTSGameLevel.h"

#include <tinyxml.h>

namespace {

// Between the lowest and highest band of the camera's height.
constexpr float kDefaultTargetHeight = 75.0f;

}  // namespace

bool GameStateInGame::OnSave(int missionStatus) {
    std::string name;
    if (!savedgame::MakeSaveFolder() || !savedgame::NextSavedGameName(&name)) {
        Logger::OutputLine("GameStateInGame::OnSave : **ERROR** nothing was saved");
        return false;
    }
    Logger::OutputLineF("GameStateInGame::OnSave : about to save to '%s'", name.c_str());
    TiXmlDocument doc;
    TiXmlElement* root = savedgame::StartDocument(&doc, campaignName, missionName, missionStatus);
    if (missionStatus == savedgame::InGame) WriteToXMLFile(root);
    if (savedgame::WriteDocumentReplacing(doc, name)) return true;
    Logger::OutputLineF("GameStateInGame::OnSave : **ERROR** couldn't save to '%s'", name.c_str());
    return false;
}

void GameStateInGame::WriteToXMLFile(TiXmlNode* root) {
    TiXmlElement* gameState = new TiXmlElement("GameState");
    root->LinkEndChild(gameState);
    TiXmlElement* map = new TiXmlElement("Map");
    map->SetAttribute("name", mapName.c_str());
    map->SetAttribute("key", level ? int(level->header.mapKey) : 0);
    SetExactDoubleAttribute(map, "elapsed_time", time);
    gameState->LinkEndChild(map);
    if (camera) camera->WriteToXMLFile(gameState);
    if (level) level->WriteToXMLFile(root);
}

bool GameStateInGame::ReadFromXMLFile(const char* path) {
    try {
        TiXmlDocument doc;
        // The name comes from the session, which a saved game's list or a
        // campaign file filled: it opens only inside the game's folders.
        platform::GameFile file = platform::OpenDataFile(path, "rb");
        if (!file || !xmlfile::Load(doc, file.get(), path)) throw "Couldn't open file";
        TiXmlElement* root = doc.FirstChildElement("Tessarandel_Saved_Game");
        if (!root) throw "Couldn't find Tessarandel_Saved_Game";
        savedgame::CampaignData data;
        if (!savedgame::ReadCampaignData(root, &data)) throw "Couldn't find Campaign_Data";
        campaignName = data.campaignName;
        missionName = data.missionName;

        TiXmlElement* gameState = root->FirstChildElement("GameState");
        if (!gameState) throw "Couldn't find GameState";
        TiXmlNode* mapNode = gameState->FirstChild("Map");
        if (!mapNode) throw "Couldn't find Map";
        const TiXmlElement* map = mapNode->ToElement();
        if (!map) throw "Couldn't translate Map to an element";
        float elapsed = 0.0f;
        time = ReadSavedFloat(map, "elapsed_time", &elapsed) && elapsed >= 0.0f ? elapsed : 0.0f;
        const char* name = map->Attribute("name");
        mapName = name ? name : "";
        if (!level->LoadFromFile(mapName.c_str())) throw "Couldn't load the map";

        TiXmlNode* cameraNode = gameState->FirstChild("Camera");
        if (!cameraNode) throw "Couldn't find Camera";
        camera->ReadFromXMLFile(cameraNode);
        if (camera->target) {
            cameraTarget = camera->target;
            cameraTarget->Update(0.0f);
            camera->Update(0.0f);
            if (!level->LoadFromFile(mapName.c_str())) throw "Couldn't load the map";
        } else {
            // Scrolling and the limits move the target: a camera saved without
            // one gets one over the map's middle.
            cameraTarget = new Updateable();
            ownsCameraTarget = true;
            const float middle = float(level->mapSize) / 2.0f;
            const float minZ = level->root ? level->root->minZ : 0.0f;
            cameraTarget->SetPos(middle, middle, minZ - kDefaultTargetHeight);
            camera->SetTarget(cameraTarget, true);
            cameraTarget->Update(0.0f);
            camera->Update(0.0f);
        }

        TiXmlNode* levelNode = root->FirstChild("RTSGameLevel");
        if (!levelNode) throw "Couldn't find RTSGameLevel";
        level->ReadFromXMLFile(levelNode);
    } catch (const char* text) {
        Logger::OutputLineF("GameStateInGame::ReadFromXMLFile : **ERROR** %s", text);
        return false;
    }
    // A loaded game goes on from its own time: the steps of the time already
    // played count as done, so its first frame does not run 2 s at once.
    stepsDone = worldclock::StepsDue(time, 0);
    return true;
}

bool GameStateInGame::SaveCampaignState(bool completed) {
    TheGameSession.savedGameFile = savedgame::kCampaignProgressFile;
    return savedgame::SaveCampaignProgress(campaignName, missionName, completed);
}
