#include "game/frontend/MissionWonLostDlg.h"

#include "game/GameStateInGame.h"
#include "game/frontend/DialogBuilder.h"

MissionWonLostDlg::MissionWonLostDlg(GUIManager* manager, bool outcome, GameStateInGame* owner)
    : GUIMessageBox(manager), won(outcome), game(owner) {
    frontend::Place(this, {0.4f, 0.425f, 0.2f, 0.15f});
    backgroundColour = won ? 0xb400b400 : 0xb4b40000;
    SetText(won ? "Mission complete" : "Mission failed");
    frontend::MakeModal(this);
}

MissionWonLostDlg::~MissionWonLostDlg() = default;

void MissionWonLostDlg::OnChildEvent(unsigned long id, int code) {
    if (id != OK_ID || code != CHILD_CLICKED) return;
    // First: the mission-over dialog takes the mouse, so this box's going
    // leaves that modality alone.
    game->MissionWon(won);
    delete this;
}
