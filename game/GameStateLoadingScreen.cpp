/*
 * Draws "Loading..." above a bar with a moving block, and raises the music from silence during its
 * first second. Update advances the clock, and Render derives the block's place and colour from it
 * through two static functions that need no instance. The main loop keeps one such state for the
 * whole run and makes it current whenever a loader thread is at work.
 */
#include "game/GameStateLoadingScreen.h"

#include "audio/DirectShow.h"
#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/PrimitiveRenderStack.h"
#include "game/MusicFade.h"

#include <algorithm>

namespace {
constexpr uint32_t kTextColour = 0xffc0c000;
constexpr uint32_t kBarColour = 0xff000090;
constexpr unsigned int kSteps = 20;
constexpr float kStepsPerSecond = 12.0f;
}  // namespace

GameStateLoadingScreen::GameStateLoadingScreen(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                                               DirectSoundManager* soundManager, DirectShow* musicPlayer) {
    Attach(keyTable, display, prs, soundManager, musicPlayer);
}

GameStateLoadingScreen::~GameStateLoadingScreen() { GameStateLoadingScreen::DestroyObjects(); }

void GameStateLoadingScreen::DestroyObjects() { Logger::OutputLine("GameStateLoadingScreen::DestroyObjects()"); }

void GameStateLoadingScreen::Update(float dt) {
    if (!IsAdvancing()) return;
    time += dt;
    // Its time only grows while it is shown: the music comes in over the
    // first second this screen is ever up, and stays at full level after.
    if (music) music->SetVolume(MusicFadeInVolume(TheGameSession.musicVolume, time));
}

unsigned int GameStateLoadingScreen::BlockStep(float seconds) {
    // Wide enough that hours on this screen cannot overflow the step count.
    if (!(seconds > 0.0f)) return 0;
    // At 2 s, 24 steps have passed, which leaves step 4 of the second crossing.
    return unsigned(uint64_t(seconds * kStepsPerSecond) % kSteps);
}

uint32_t GameStateLoadingScreen::BlockColour(unsigned int step) {
    uint32_t red = 25 * std::min(step, 10u);
    // Steps must stay below 20: step 15 gives 100 and step 19 gives 0, but a larger one would wrap
    // and spill into the other channels.
    uint32_t green = step <= 10 ? 250 : 475 - 25 * step;
    return 0xff000000 | red << 16 | green << 8;
}

void GameStateLoadingScreen::Render() {
    if (!IsShown()) return;
    unsigned int adapter = TheGameSession.adapter;
    float w, h;
    ScreenSize(&w, &h);

    batcher->StartFrame(adapter, true);
    batcher->SelectTexture(adapter, 1);

    uint16_t cw = uint16_t(int(0.06f * w + 0.5f));
    uint16_t ch = uint16_t(int(0.06f * h + 0.5f));
    // Ten characters of width cw, begun five widths left of the middle, centre the text.
    D3DXVECTOR2 position(w / 2 - 5.0f * cw, h / 2 - ch / 2.0f);
    batcher->Text(adapter, position, kTextColour, cw, ch, "Loading...");

    unsigned int m = BlockStep(time);
    float x0 = w / 2 - 2.5f * cw;
    float top = h / 2 + ch, bottom = h / 2 + 1.25f * ch;
    // The bar is five characters wide, twenty quarter-character steps, so step 19 ends exactly at
    // its right edge.
    float left = x0 + 0.25f * m * cw;
    batcher->Rectangle(adapter, D3DXVECTOR2(left, top), D3DXVECTOR2(left + 0.25f * cw, bottom), BlockColour(m),
                       false);
    batcher->Rectangle(adapter, D3DXVECTOR2(x0, top), D3DXVECTOR2(w / 2 + 2.5f * cw, bottom), kBarColour, true);

    batcher->EndFrame(adapter);
    batcher->Render2DTextured(adapter);
    batcher->Render2D(adapter);
}
