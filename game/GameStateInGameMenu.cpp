// The in-game state's side of the in-game menu: opening and closing it, and
// the ways out of a mission that its system page offers.
#include "game/GameStateInGame.h"

#include "game/frontend/InGameMenuDlg.h"
#include "game/frontend/DialogBuilder.h"
#include "gui/GUIManager.h"

namespace {
constexpr uint16_t kEscape = 27;
}  // namespace

void GameStateInGame::ProcessKeyUp(uint16_t key) {
    if (key == kEscape) OnLaunchInGameMenu();
}

void GameStateInGame::OnLaunchInGameMenu() {
    // Only while Running: a second menu never stacks on the first.
    if (Status() != Running || !GUI) return;
    InGameMenuDlg* menu = new InGameMenuDlg(GUI, this);
    frontend::Place(menu, {0.3f, 0.2f, 0.4f, 0.6f});
    GUI->Register(menu);
    SetMode(None);
    status.store(Paused, std::memory_order_release);
}

void GameStateInGame::OnCloseInGameMenu() {
    int paused = Paused;
    status.compare_exchange_strong(paused, Running, std::memory_order_acq_rel);
    SetCorrectCursor();
}

void GameStateInGame::OnExitGame() {
    status.store(Finished, std::memory_order_release);
    TheGameSession.exitRequested = true;
}

void GameStateInGame::OnMainMenu() {
    status.store(Finished, std::memory_order_release);
    SaveCampaignState(false);
}
