// The two-second splash that opens the game; Escape skips it.
#pragma once

#include "game/GameState.h"

class GameStateIntroScreen : public GameState {
public:
    GameStateIntroScreen(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs, DirectSoundManager* soundManager,
                         DirectShow* musicPlayer);
    ~GameStateIntroScreen() override;

    void DestroyObjects() override;
    bool Begin() override;
    void ProcessKeyDown(uint16_t key) override;
    void Update(float dt) override;
    void Render() override;
};
