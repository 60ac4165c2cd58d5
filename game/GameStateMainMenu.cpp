/*
 * Builds the main menu's GUI on the loader thread, then runs its timed opening while the state is
 * Running. Once it is Closing, the shared front-end code takes over the frame.
 */
#include "game/GameStateMainMenu.h"

#include "game/CursorVisibility.h"
#include "game/MusicFade.h"
#include "game/frontend/MainMenuDlg.h"
#include "gui/GUIManager.h"

namespace {
constexpr float kMouseFrom = 1.0f;  // seconds of the menu's time
}  // namespace

GameStateMainMenu::GameStateMainMenu(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                                     DirectSoundManager* soundManager, DirectShow* musicPlayer)
    : GameStateFrontEnd(keyTable, display, prs, soundManager, musicPlayer) {}

GameStateMainMenu::~GameStateMainMenu() = default;

bool GameStateMainMenu::LoadContinue() {
    MakeGUI();
    // The dialog is given the GUI, so MakeGUI must come first.
    GUI->Register(new MainMenuDlg(GUI, this));
    // The base step's result is what the loader checks: false raises the fatal error.
    return GameState::LoadContinue();
}

bool GameStateMainMenu::Begin() { return BeginWithArrow(); }

void GameStateMainMenu::ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) {
    PassMouse(kMouseFrom, message, wParam, lParam);
}

void GameStateMainMenu::Update(float dt) {
    switch (Status()) {
    case Running:
        SetCursorShown(CursorShownAt(time));
        time += dt;
        SetMusicVolume(MusicFadeInVolume(TheGameSession.musicVolume, time));
        break;
    case Closing: UpdateClosing(dt); break;
    // In any other status the menu's clock stands still.
    default: break;
    }
}
