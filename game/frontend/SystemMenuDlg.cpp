/*
 * Runs the system page of the in-game menu: saving, leaving the mission and leaving the game. The
 * constructor places the buttons and a hidden notice; clicks arrive in OnChildEvent, which calls
 * the game directly for both exits and goes through OnSave for a save, as that one also has to
 * update the page.
 */
#include "game/frontend/SystemMenuDlg.h"

#include "game/GameStateInGame.h"
#include "game/SavedGameFile.h"
#include "game/frontend/DialogBuilder.h"
#include "game/frontend/OptionMenuDlg.h"
#include "gui/GUIButton.h"

namespace {
constexpr DWORD kButtonBackground = 0xa08c8c8c;
// The buttons stand at y = 0.7 - place x 0.3.
frontend::Rect ButtonPlace(int place) { return {0.15f, 0.7f - float(place) * 0.3f, 0.7f, 0.2f}; }
GUIButton* AddMenuButton(GUIWindow* page, unsigned long id, int place, const char* text) {
    // The button's own black text.
    return frontend::AddButton(page, id, ButtonPlace(place), text, kButtonBackground, 0xff000000, 1.6f);
}
}  // namespace

SystemMenuDlg::SystemMenuDlg(GUIManager* manager, GameStateInGame* owner) : GUIDialog(manager), game(owner) {
    backgroundColour = 0xb4aa11aa;
    caption = AddPageCaption(this, "System options");
    // The notice fills y 0 to 0.1, just below the lowest button, which starts at 0.7 - 2 x 0.3 =
    // 0.1.
    notice = frontend::AddLabel(this, NOTICE_ID, {0.0f, 0.0f, 0.3f, 0.1f}, kSavedText, 0xffffff00, 4, 1.1f);
    notice->visible = false;
    saveButton = AddMenuButton(this, SAVE_ID, 0, "Save game");
    exitMissionButton = AddMenuButton(this, EXIT_MISSION_ID, 1, "Exit mission");
    exitGameButton = AddMenuButton(this, EXIT_GAME_ID, 2, "Exit game");
}

SystemMenuDlg::~SystemMenuDlg() = default;

void SystemMenuDlg::OnSave() {
    // Set after the button has put back its own colour: its report is its last act.
    const bool saved = game->OnSave(savedgame::InGame);
    notice->SetText(saved ? kSavedText : kNotSavedText);
    notice->visible = true;
    // After a failure the button stays enabled, and a later success replaces the failure notice.
    if (!saved) return;
    saveButton->enabled = false;
    saveButton->textColour = kGreyText;
}

void SystemMenuDlg::OnChildEvent(unsigned long id, int code) {
    if (code != CHILD_CLICKED) return;
    switch (id) {
    case SAVE_ID: OnSave(); break;
    case EXIT_MISSION_ID: game->OnMainMenu(); break;
    case EXIT_GAME_ID: game->OnExitGame(); break;
    default: break;
    }
}
