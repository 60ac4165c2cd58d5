/*
 * Builds the in-game menu and routes its button clicks, either to the page area or to its own
 * deletion. The constructor creates the pages, registers them under their page numbers and takes
 * the modality last; the destructor reports the closing to the mission, whichever way the dialog
 * is deleted.
 */
#include "game/frontend/InGameMenuDlg.h"

#include "game/GameStateInGame.h"
#include "game/frontend/DialogBuilder.h"
#include "game/frontend/OptionMenuDlg.h"
#include "game/frontend/SystemMenuDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIMultiDialog.h"

InGameMenuDlg::InGameMenuDlg(GUIManager* manager, GameStateInGame* owner) : GUIDialog(manager), game(owner) {
    backgroundColour = 0xa0a0a0a0;
    returnButton =
        frontend::AddButton(this, RETURN_ID, {0.3f, 0.05f, 0.4f, 0.1f}, "Return to game", 0xa0c8c8c8, 0xff000000, 1.2f);
    systemButton =
        frontend::AddButton(this, SYSTEM_ID, {0.05f, 0.9f, 0.225f, 0.1f}, "System", 0x648c8c8c, 0xff000000, 1.2f);
    pages = new GUIMultiDialog(manager);
    pages->backgroundColour = 0;
    frontend::Attach(this, PAGES_ID, pages, {0.05f, 0.2f, 0.9f, 0.7f});
    systemPage = new SystemMenuDlg(manager, game);
    soundPage = new SoundMenuDlg(manager, game);
    graphicsPage = new GraphicsMenuDlg(manager, game);
    gameplayPage = new GameplayMenuDlg(manager, game);
    pages->InsertPage(systemPage, SYSTEM_PAGE);
    pages->InsertPage(soundPage, SOUND_PAGE);
    pages->InsertPage(graphicsPage, GRAPHICS_PAGE);
    pages->InsertPage(gameplayPage, GAMEPLAY_PAGE);
    pages->SetActivePage(SYSTEM_PAGE);
    frontend::MakeModal(this);
}

InGameMenuDlg::~InGameMenuDlg() {
    // A mission that has finished stays finished: only Paused goes back to Running.
    if (game) game->OnCloseInGameMenu();
}

void InGameMenuDlg::OnChildEvent(unsigned long id, int code) {
    if (code != CHILD_CLICKED) return;
    if (id == RETURN_ID) {
        // The dialog must have been created with new, and no member may be touched after this,
        // hence the immediate return.
        delete this;
        return;
    }
    // Button ids map to page numbers by subtracting 100: 101 gives page 1, 104 gives page 4.
    // Changing either enum breaks this match.
    if (id >= SYSTEM_ID && id <= SYSTEM_ID + 3) pages->SetActivePage(id - 100);
}
