/*
 * Turns a pending saved game into either a mission briefing or a direct passage into a running
 * mission. LoadContinue builds the GUI and fills the three mission strings, Begin registers the
 * briefing from them, and Update runs the fades. The mission status steers both later steps: the
 * in-game text suppresses the briefing and makes the first Running update start Closing. Any other
 * status leaves the state Running until something else closes it.
 */
#include "game/GameStateCampaign.h"

#include "engine/Logger.h"
#include "game/CursorVisibility.h"
#include "game/MusicFade.h"
#include "game/SavedGameFile.h"
#include "game/frontend/MissionBriefDlg.h"
#include "game/frontend/SavedGameDetails.h"
#include "gui/GUIManager.h"

#include <tinyxml.h>

namespace {
constexpr float kMouseFrom = 2.0f;  // seconds of the state's time
const char* const kInGame = savedgame::MissionStatusText(savedgame::InGame);
}  // namespace

GameStateCampaign::GameStateCampaign(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                                     DirectSoundManager* soundManager, DirectShow* musicPlayer)
    : GameStateFrontEnd(keyTable, display, prs, soundManager, musicPlayer) {}

GameStateCampaign::~GameStateCampaign() = default;

bool GameStateCampaign::LoadContinue() {
    MakeGUI();
    if (TheGameSession.campaignFilePending) LoadMissionDetails(TheGameSession.savedGameFile);
    return GameState::LoadContinue();
}

bool GameStateCampaign::LoadMissionDetails(const std::string& fileName) {
    TiXmlDocument doc;
    savedgame::CampaignData data;
    // The data is read into a local first, so a failure at either step leaves the members
    // untouched. The order matters, as the second call searches the document the first one filled.
    if (!frontend::LoadGameXml(doc, fileName) ||
        !savedgame::ReadCampaignData(doc.FirstChildElement("Tessarandel_Saved_Game"), &data)) {
        Logger::OutputLineF("GameStateCampaign::LoadMissionDetails : ERROR '%s' holds no campaign data",
                            fileName.c_str());
        return false;
    }
    campaignName = data.campaignName;
    missionName = data.missionName;
    missionStatus = data.missionStatus;
    // Started without its map, the mission would end the run.
    if (missionStatus == kInGame && !frontend::ReadSavedGameDetails(doc).loadable) {
        Logger::OutputLineF("GameStateCampaign::LoadMissionDetails : ERROR '%s' holds no running mission",
                            fileName.c_str());
        missionStatus.clear();
    }
    return true;
}

bool GameStateCampaign::Begin() {
    // The check comes before BeginWithArrow moves the state out of Ready, so a further Begin while
    // Running registers no second dialog.
    if (Status() == Ready && missionStatus != kInGame)
        GUI->Register(new MissionBriefDlg(GUI, this, campaignName, missionName, missionStatus));
    return BeginWithArrow();
}

void GameStateCampaign::ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) {
    PassMouse(kMouseFrom, message, wParam, lParam);
}

void GameStateCampaign::Update(float dt) {
    switch (Status()) {
    case Running:
        SetCursorShown(CursorShownAt(time));
        SetMusicVolume(MusicFadeInVolume(TheGameSession.musicVolume, time));
        // Time advances after the cursor and volume are set, so the first update works from time
        // 0.
        time += dt;
        // The next update goes to UpdateClosing, which needs more than a second of accumulated dt
        // to finish the state.
        if (missionStatus == kInGame) {
            proceed = true;
            status = Closing;
        }
        break;
    case Closing: UpdateClosing(dt); break;
    default: break;
    }
}
