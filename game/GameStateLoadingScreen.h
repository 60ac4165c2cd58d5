// Shown while a loader thread prepares the next state: "Loading..." and a
// block stepping across a bar.
#pragma once

#include "game/GameState.h"

class GameStateLoadingScreen : public GameState {
public:
    GameStateLoadingScreen(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                           DirectSoundManager* soundManager, DirectShow* musicPlayer);
    ~GameStateLoadingScreen() override;

    void DestroyObjects() override;
    void Update(float dt) override;
    void Render() override;

    // Step of the moving block (0..19) at a given time on the screen.
    static unsigned int BlockStep(float time);
    // Opaque colour of the block at a step: green at the left, red at the right.
    static uint32_t BlockColour(unsigned int step);
};
