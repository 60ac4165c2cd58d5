// The end of a mission: "Mission Complete" in green or "Mission Failed" in
// red over a table of the players (side, Energium mined, buildings and units
// created, filled once when the dialog is made), with "OK" to leave and
// "Save" to leave and keep a saved game of the outcome.
#pragma once

#include "gui/GUIDialog.h"

#include <array>

class GameStateInGame;
class GUIButton;
class RTSGameLevel;

class MissionOverDlg : public GUIDialog {
public:
    enum : unsigned long { HEADING_ID = 0, FIRST_HEADER_ID = 1, FIRST_CELL_ID = 5, OK_ID = 101, SAVE_ID = 102 };
    static constexpr int kColumns = 4;

    MissionOverDlg(GUIManager* manager, GameStateInGame* game, RTSGameLevel* level, bool won);
    ~MissionOverDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    GameStateInGame* game;
    RTSGameLevel* level;
    bool won;
    GUIWindow* heading;
    // By column (player, mined, buildings, units), then row; null past the last player.
    std::array<std::array<GUIWindow*, 8>, kColumns> cells{};
    GUIButton* okButton;
    GUIButton* saveButton;
};
