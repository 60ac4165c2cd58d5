// The in-game menu's first page: "Save game" (once per opening of the menu;
// "FILE SAVED" shows when the save was written, a failure notice when it was
// not, and the button then stays for another try), "Exit mission" (the
// mission counts as failed and the campaign state follows) and "Exit game".
#pragma once

#include "gui/GUIDialog.h"

class GameStateInGame;
class GUIButton;

class SystemMenuDlg : public GUIDialog {
public:
    enum : unsigned long { CAPTION_ID = 1, NOTICE_ID = 2, SAVE_ID = 100, EXIT_MISSION_ID = 102, EXIT_GAME_ID = 103 };
    static constexpr const char* kSavedText = "FILE SAVED";
    static constexpr const char* kNotSavedText = "NOT SAVED";
    static constexpr DWORD kGreyText = 0xff6e6e6e;

    SystemMenuDlg(GUIManager* manager, GameStateInGame* game);
    ~SystemMenuDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    GameStateInGame* game;
    GUIWindow* caption;
    GUIWindow* notice;
    GUIButton* saveButton;
    GUIButton* exitMissionButton;
    GUIButton* exitGameButton;

private:
    void OnSave();
};
