/*
 * Builds the option pages of the in-game menu, which differ only in their colour and caption. The
 * three page classes pass these to the OptionMenuDlg constructor, which makes the caption through
 * AddPageCaption.
 */
#include "game/frontend/OptionMenuDlg.h"

#include "game/frontend/DialogBuilder.h"

// A free function rather than a member, so that SystemMenuDlg, which does not derive from
// OptionMenuDlg, can use it too.
GUIWindow* AddPageCaption(GUIWindow* page, const char* text) {
    return frontend::AddLabel(page, OptionMenuDlg::CAPTION_ID, {0.0f, 0.9f, 0.5f, 0.1f}, text, 0xffffffff, 6, 1.2f);
}

OptionMenuDlg::OptionMenuDlg(GUIManager* manager, GameStateInGame* owner, DWORD background, const char* captionText)
    : GUIDialog(manager), game(owner) {
    backgroundColour = background;
    caption = AddPageCaption(this, captionText);
}

OptionMenuDlg::~OptionMenuDlg() = default;

SoundMenuDlg::SoundMenuDlg(GUIManager* manager, GameStateInGame* game)
    : OptionMenuDlg(manager, game, 0xa000ff00, "Sound options") {}

GraphicsMenuDlg::GraphicsMenuDlg(GUIManager* manager, GameStateInGame* game)
    : OptionMenuDlg(manager, game, 0xa00000ff, "Graphics options") {}

GameplayMenuDlg::GameplayMenuDlg(GUIManager* manager, GameStateInGame* game)
    : OptionMenuDlg(manager, game, 0xa0ffc800, "Gameplay options") {}
