/*
 * Shows the splash picture for two seconds while fading it from black and back, with the opening
 * track started at silence. Update moves the clock that Render turns into a fade level, and either
 * the clock or Escape makes the state Finished, which the main loop answers by making the next
 * state.
 */
#include "game/GameStateIntroScreen.h"

#include "audio/DirectShow.h"
#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/PrimitiveRenderStack.h"
#include "platform/win32.h"

namespace {
constexpr float kIntroSeconds = 2.0f;
constexpr uint16_t kEscape = 27;
}  // namespace

GameStateIntroScreen::GameStateIntroScreen(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                                           DirectSoundManager* soundManager, DirectShow* musicPlayer) {
    Attach(keyTable, display, prs, soundManager, musicPlayer);
    // Lowers the system's cursor display count; DeInit's ShowCursor(TRUE) raises it again.
    ShowCursor(FALSE);
}

GameStateIntroScreen::~GameStateIntroScreen() { GameStateIntroScreen::DestroyObjects(); }

void GameStateIntroScreen::DestroyObjects() { Logger::OutputLine("GameStateIntroScreen::DestroyObjects()"); }

bool GameStateIntroScreen::Begin() {
    // Started silent: the loading screen brings the overture in.
    if (music && Status() == Ready) {
        music->LoadFile("data\\music\\overture.mus");
        music->Play();
        music->SetVolume(-10000);
    }
    return GameState::Begin();
}

void GameStateIntroScreen::ProcessKeyDown(uint16_t key) {
    if (key == kEscape && Status() == Running) status = Finished;
}

void GameStateIntroScreen::Update(float dt) {
    if (!IsAdvancing()) return;
    time += dt;
    if (time >= kIntroSeconds) {
        // The clamp makes the level exactly 0 at the end. At 2.016 s it would be negative and wrap
        // to an alpha of 253, showing the picture again.
        time = kIntroSeconds;
        status = Finished;
    }
}

void GameStateIntroScreen::Render() {
    if (!IsShown()) return;
    unsigned int adapter = TheGameSession.adapter;
    float w, h;
    ScreenSize(&w, &h);

    // Fades in from black over the first second and out over the second.
    float level = time < 1.0f ? time : 2.0f - time;
    // At 0.5 s or 1.5 s this gives 128, so the black cover below has alpha 127.
    uint8_t alpha = uint8_t(int(level * 255.0f + 0.5f));

    batcher->StartFrame(adapter, true);
    batcher->SelectTexture(adapter, 0);
    batcher->TexturedQuad(adapter, D3DXVECTOR2(0.3f * w, 0.4f * h), D3DXVECTOR2(0.7f * w, 0.6f * h), 0xffffffff,
                          0.0f, 0.0f, 1.0f, 1.0f);
    batcher->Rectangle(adapter, D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(w, h), uint32_t(255 - alpha) << 24, false);
    batcher->EndFrame(adapter);
    // The textured batch goes first so that the cover lies over the picture.
    batcher->Render2DTextured(adapter);
    batcher->Render2D(adapter);
}
