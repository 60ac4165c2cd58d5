// The main menu's state: its GUI holds the main menu dialog; the picture
// comes out of black over 2 s and the music in over 1 s, the cursor shows
// from 1.25 s and the mouse works from 1 s. A menu button makes it Closing:
// picture and music fade out over a second, then it is Finished and the
// main loop makes the campaign state or, after "Exit game", ends the run.
#pragma once

#include "game/GameStateFrontEnd.h"

class GameStateMainMenu : public GameStateFrontEnd {
public:
    GameStateMainMenu(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs, DirectSoundManager* soundManager,
                      DirectShow* musicPlayer);
    ~GameStateMainMenu() override;

    // On the loader thread: the GUI and the main menu dialog, then the base step.
    bool LoadContinue() override;
    bool Begin() override;
    void ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) override;
    void Update(float dt) override;
};
