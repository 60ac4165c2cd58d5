// The pages of the in-game menu's page area besides the system page: sound,
// graphics and gameplay options. Each carries only its caption over its
// colour; the menu builds them but has no button that shows them.
#pragma once

#include "gui/GUIDialog.h"

class GameStateInGame;

class OptionMenuDlg : public GUIDialog {
public:
    enum : unsigned long { CAPTION_ID = 1 };
    ~OptionMenuDlg() override;

    GameStateInGame* game;
    GUIWindow* caption;

protected:
    OptionMenuDlg(GUIManager* manager, GameStateInGame* game, DWORD background, const char* captionText);
};

// The page's caption as every page of the menu has it: top left, over nothing.
GUIWindow* AddPageCaption(GUIWindow* page, const char* text);

class SoundMenuDlg : public OptionMenuDlg {
public:
    SoundMenuDlg(GUIManager* manager, GameStateInGame* game);
};

class GraphicsMenuDlg : public OptionMenuDlg {
public:
    GraphicsMenuDlg(GUIManager* manager, GameStateInGame* game);
};

class GameplayMenuDlg : public OptionMenuDlg {
public:
    GameplayMenuDlg(GUIManager* manager, GameStateInGame* game);
};
