/*
 * Moves a state through New, LoadStarted, Loaded, Ready and Running by compare-and-swap, so a step
 * called out of turn returns false and leaves the status alone. Attach fills the fields a subclass
 * needs, and the empty handlers let it override just the input it uses. The session record is
 * static and so outlives the states that share it.
 */
#include "game/GameState.h"

#include "engine/D3DClass.h"

GameSession GameState::TheGameSession;

void GameState::DestroyObjects() {}

GameState::~GameState() = default;

void GameState::Attach(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                       DirectSoundManager* soundManager, DirectShow* musicPlayer) {
    keys = keyTable;
    device = display;
    time = 0.0f;
    batcher = prs;
    sound = soundManager;
    music = musicPlayer;
    status = New;
    proceed = true;
}

bool GameState::IsShown() const {
    // The status is read once, so a change made by the loader thread between the comparisons
    // cannot mix two values.
    int now = Status();
    return now == Running || now == Paused || now == Closing;
}

bool GameState::IsAdvancing() const {
    int now = Status();
    return now == Running || now == Closing;
}

void GameState::ScreenSize(float* width, float* height) const {
    unsigned int w, h;
    BackBufferSize(device, TheGameSession.adapter, &w, &h);
    *width = float(w);
    *height = float(h);
}

bool GameState::Advance(int from, int to) {
    return status.compare_exchange_strong(from, to, std::memory_order_acq_rel, std::memory_order_acquire);
}

bool GameState::LoadStart() { return Advance(New, LoadStarted); }
bool GameState::LoadContinue() { return Advance(LoadStarted, Loaded); }
bool GameState::LoadComplete() { return Advance(Loaded, Ready); }
bool GameState::Begin() { return Advance(Ready, Running); }

void GameState::ProcessKeyDown(uint16_t) {}
void GameState::ProcessKeyUp(uint16_t) {}
void GameState::ProcessMouseEvent(unsigned int, unsigned long, unsigned long) {}
void GameState::ProcessTimer(uint16_t) {}

void BackBufferSize(D3DClass* display, unsigned int adapter, unsigned int* width, unsigned int* height) {
    *width = 0;
    *height = 0;
    // Both sizes are already zero, so the early returns hand back 0 x 0 and not whatever the
    // caller's variables held.
    if (!display || !display->GetDevice(adapter)) return;
    const D3DPRESENT_PARAMETERS* parameters = display->GetPresentParameters(adapter);
    if (!parameters) return;
    *width = parameters->BackBufferWidth;
    *height = parameters->BackBufferHeight;
}
