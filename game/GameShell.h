// The program's shell: the globals made at start-up, the main loop's frame,
// the loader threads, the window procedure and shutdown.
#pragma once

#include "game/GameState.h"
#include "platform/win32.h"

#include <atomic>

class FPSCounter;

extern bool keys[256];
extern D3DClass* d3d;
extern DirectSoundManager* SoundManager;
extern DirectShow* DShow;
extern PrimitiveRenderStack* PRS;
extern FPSCounter* F;
extern GameState* LoadState;
extern GameState* CurrentState;
extern GameState* NewState;
extern GAMESTAGE GS;
// Set by a loader thread whose state failed to load; read by the main loop.
extern std::atomic<bool> bFatalError;
// Tick count of the last frame that drew.
extern DWORD LastFrameTime;

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Loader thread procedures; the argument is the state.
DWORD WINAPI NewStateProc(LPVOID state);
DWORD WINAPI ReloadStateProc(LPVOID state);

// Starts a loader thread on the state; on failure logs and raises the fatal
// error, so the loading screen does not wait for a state that never loads.
bool StartLoaderThread(LPTHREAD_START_ROUTINE procedure, GameState* state, int priority);
// Waits for the loader thread, if any, and closes its handle.
void JoinLoaderThread();
// Makes NewState current when the loader has stored Ready; false otherwise.
bool TryAdoptNewState();

// The stage after `current` when its state finishes; false for a stage that
// has no successor. `proceed` is the finishing state's flag.
bool NextGameStage(int current, bool proceed, GAMESTAGE* next);
// A new state of the kind the stage names; null when there is none.
GameState* CreateStateForStage(GAMESTAGE stage);

// The batcher with the game's three render-state lists, initialised for one
// adapter with the splash (texture 0) and the font (texture 1) loaded.
PrimitiveRenderStack* CreatePrimitiveRenderStack(D3DClass* display, unsigned int adapter);

// One frame of the main loop, run when the message queue is empty.
void RunFrame();
// Clears the whole mode to black and draws the current state.
void RenderFrame();
// Releases everything start-up made; safe at any point of start-up.
void DeInit();
