// The in-game state's mission goals: loading them from the campaign, judging
// them, and the end of the mission.
#include "game/GameStateInGame.h"
#include "game/hud/SelectedObjectData.h"

#include "game/CampaignFile.h"
#include "game/SavedGameFile.h"
#include "game/frontend/MissionOverDlg.h"
#include "game/frontend/MissionWonLostDlg.h"
#include "gui/GUIManager.h"

#include "world/RTSGameLevel.h"
#include "world/RTSPlayer.h"

bool GameStateInGame::LoadMissionGoals() {
    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which takes no arguments.
    return ::LoadMissionGoals(campaignName, missionName, &successGoals, &failureGoals);
}

std::vector<GoalPlayerCounts> GameStateInGame::GoalCounts() const {
    std::vector<GoalPlayerCounts> counts;
    if (!level) return counts;
    // The values are matched by position, so their order must follow the fields of
    // GoalPlayerCounts; swapping two numbers could go unnoticed by the compiler.
    for (const RTSPlayer* player : level->players)
        counts.push_back({player->buildings_built, player->GetNumBuildings(), player->units_built,
                          player->GetNumUnits(), player->resource});
    return counts;
}

int GameStateInGame::ParseMissionGoals(const std::vector<MissionGoal>& goals) const {
    return CountMetGoals(goals, GoalCounts());
}

void GameStateInGame::ParseMissionGoals() {
    // A decided mission is Paused, so it is not judged again and gets no second dialog.
    if (Status() != Running) return;
    const MissionOutcome outcome = JudgeMission(time, successGoals, failureGoals, GoalCounts());
    if (outcome == MissionOutcome::Undecided) return;
    missionDecided = true;
    missionWonOutcome = outcome == MissionOutcome::Won;
    if (GUI) GUI->Register(new MissionWonLostDlg(GUI, missionWonOutcome, this));
    SetMode(None);
    // This also makes StepWorld drop the rest of the frame's steps.
    status.store(Paused, std::memory_order_release);
}

void GameStateInGame::MissionWon(bool won) {
    SetMode(None);
    status.store(Paused, std::memory_order_release);
    // Progress is written before the dialog appears, so it does not depend on the player's answer
    // there.
    SaveCampaignState(won);
    if (GUI) GUI->Register(new MissionOverDlg(GUI, this, level, won));
}

void GameStateInGame::MissionOverDlgClosed(bool save, bool won) {
    status.store(Finished, std::memory_order_release);
    // A game saved as completed or failed carries no world state, as OnSave writes the level only
    // for an in-game save.
    if (save) OnSave(won ? savedgame::Completed : savedgame::Failed);
}

void GameStateInGame::NotifyObjectDestroyed(RTSGameObject* object) {
    // A pending command ends with the last object it was meant for.
    const SelectedObjectData* selection = ActiveSelection();
    const int count = selection ? selection->Count() : 0;
    // The destroyed object may still be in the selection at this point, so a selection holding
    // nothing else counts as empty.
    if (count == 0 || (count == 1 && selection->Get(0) == object)) {
        mode = None;
        SetCursor(normalCursor);
    }
}
