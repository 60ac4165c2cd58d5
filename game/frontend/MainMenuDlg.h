// The main menu: a full-screen modal dialog over tiled metal with the title
// picture and the buttons "Start new game", "Load saved game" (which opens
// the load dialog over it) and "Exit game". Each choice goes to the session
// record and makes the main-menu state fade out.
#pragma once

#include "gui/GUIDialog.h"

#include <string>

class GameState;
class GUIButton;

class MainMenuDlg : public GUIDialog {
public:
    enum : unsigned long { PICTURE_ID = 1, PANEL_ID = 2, NEW_GAME_ID = 100, LOAD_ID = 101, EXIT_ID = 103 };

    MainMenuDlg(GUIManager* manager, GameState* state);
    ~MainMenuDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    void OnNewGame();
    // Opens the load dialog, which makes itself modal.
    void OnLoad();
    // The load dialog's choice: a file name in the save folder.
    void LoadSaveGame(const char* fileName);

    GameState* state;
    GUIWindow* picture;
    GUIWindow* panel;
    GUIButton* newGameButton;
    GUIButton* loadButton;
    GUIButton* exitButton;
};
