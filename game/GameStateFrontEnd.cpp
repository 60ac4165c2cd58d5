/*
 * Supplies the GUI, fades and mouse gate on which the menu-like states build. A subclass calls
 * MakeGUI while loading, BeginWithArrow at the start and UpdateClosing on each Closing update. Two
 * clocks drive the picture: time, which the subclass must advance, and fade, which grows only in
 * UpdateClosing. Render reads both and lays a black rectangle over the GUI.
 */
#include "game/GameStateFrontEnd.h"

#include "audio/DirectShow.h"
#include "engine/D3DClass.h"
#include "engine/PrimitiveRenderStack.h"
#include "game/CursorVisibility.h"
#include "game/MusicFade.h"
#include "gui/GUIManager.h"
#include "platform/win32.h"

#include <algorithm>

GameStateFrontEnd::GameStateFrontEnd(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                                     DirectSoundManager* soundManager, DirectShow* musicPlayer) {
    Attach(keyTable, display, prs, soundManager, musicPlayer);
    SetCursorShown(false);
}

// The qualified call names the version that runs here, since the subclass part is already gone.
// Repeating it is harmless because the pointer is nulled.
GameStateFrontEnd::~GameStateFrontEnd() { GameStateFrontEnd::DestroyObjects(); }

void GameStateFrontEnd::DestroyObjects() {
    delete GUI;
    GUI = nullptr;
}

// A 1280 x 1024 back buffer gives (1 + 1) x 8 + 0.5 = 16.5, truncated to 16.
unsigned long GameStateFrontEnd::FontHeight(float width, float height) {
    return static_cast<unsigned long>((height / 1024.0f + width / 1280.0f) * 8.0f + 0.5f);
}

// At time 0.5 while fading in, the level is 0.75 and the alpha 191; at fade 0.5 while Closing it
// is 127. The clamps keep the result within a byte when fade passes 1 or time passes 2.
uint8_t GameStateFrontEnd::FadeAlpha(float time, float fade, bool closing) {
    const float level = closing ? std::min(fade, 1.0f) : 1.0f - std::min(time / 2.0f, 1.0f);
    return static_cast<uint8_t>(static_cast<int>(255.0f * std::max(level, 0.0f)));
}

void GameStateFrontEnd::MakeGUI() {
    float w, h;
    ScreenSize(&w, &h);
    // A GUI left from an earlier load is deleted first, so loading again does not leak it.
    delete GUI;
    GUI = new GUIManager("Arial", FontHeight(w, h), 1);
    GUI->Initialise(device, TheGameSession.adapter);
    GUI->OnLostDevice();
}

bool GameStateFrontEnd::BeginWithArrow() {
    if (Status() == Ready) SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return GameState::Begin();
}

void GameStateFrontEnd::SetMusicVolume(int volume) {
    if (music) music->SetVolume(volume);
}

void GameStateFrontEnd::UpdateClosing(float dt) {
    fade += dt;
    SetMusicVolume(MusicFadeOutVolume(TheGameSession.musicVolume, fade));
    if (fade > 1.0f) status = Finished;
}

void GameStateFrontEnd::PassMouse(float fromTime, unsigned int message, unsigned long wParam, unsigned long lParam) {
    if (Status() != Running || time < fromTime || !GUI) return;
    GUI->ProcessWindowsMouseMessage(message, static_cast<unsigned short>(wParam), lParam);
}

void GameStateFrontEnd::Render() {
    // The status is read once, so the whole frame is drawn for one value even if the status
    // changes meanwhile.
    const int now = Status();
    if (now == Finished) return;
    if (GUI) GUI->Render();
    const bool closing = now == Closing;
    // From 2 s on the black would have alpha 0, so the batcher pass is skipped until Closing.
    if (!(time < 2.0f || closing) || !batcher) return;
    float w, h;
    ScreenSize(&w, &h);
    const unsigned int adapter = TheGameSession.adapter;
    const D3DCOLOR black = D3DCOLOR(FadeAlpha(time, fade, closing)) << 24;
    batcher->StartFrame(adapter, true);
    batcher->Rectangle(adapter, D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(w, h), black, false);
    batcher->EndFrame(adapter);
    batcher->Render2D(adapter);
}
