// The small box that the mission goals bring up when they decide the
// mission: "Mission complete" on green or "Mission failed" on red, whose
// "OK" leads the mission on to its mission-over dialog.
#pragma once

#include "gui/GUIMessageBox.h"

class GameStateInGame;

class MissionWonLostDlg : public GUIMessageBox {
public:
    MissionWonLostDlg(GUIManager* manager, bool won, GameStateInGame* game);
    ~MissionWonLostDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    bool won;
    GameStateInGame* game;
};
