// The modal menu that Escape opens during a mission: "Return to game", the
// "System" tab and the page area with the system page shown (the sound,
// graphics and gameplay pages are built but never shown). The mission is
// Paused while it exists; deleting it lets the mission run again.
#pragma once

#include "gui/GUIDialog.h"

class GameStateInGame;
class GUIButton;
class GUIMultiDialog;
class SystemMenuDlg;
class SoundMenuDlg;
class GraphicsMenuDlg;
class GameplayMenuDlg;

class InGameMenuDlg : public GUIDialog {
public:
    enum : unsigned long { PAGES_ID = 0, RETURN_ID = 100, SYSTEM_ID = 101 };
    enum : unsigned long { SYSTEM_PAGE = 1, SOUND_PAGE = 2, GRAPHICS_PAGE = 3, GAMEPLAY_PAGE = 4 };

    InGameMenuDlg(GUIManager* manager, GameStateInGame* game);
    // Tells the mission first, then the children and the modality go.
    ~InGameMenuDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    GameStateInGame* game;
    GUIButton* systemButton;
    GUIButton* returnButton;
    GUIMultiDialog* pages;
    SystemMenuDlg* systemPage;
    SoundMenuDlg* soundPage;
    GraphicsMenuDlg* graphicsPage;
    GameplayMenuDlg* gameplayPage;
};
