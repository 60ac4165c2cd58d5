/*
 * Creates the window, the devices and the game states, and runs the loop that drives them. WinMain
 * handles one waiting message at a time and calls RunFrame when the queue is empty; RunFrame acts
 * on the current state's status. The next state is prepared in NewState on a loader thread while
 * LoadState, the loading screen, stands in as CurrentState, and it is swapped in once Ready. At
 * most one loader thread runs: it is joined before another starts, when its state is adopted, and
 * at shutdown before anything it uses is deleted.
 */
#include "game/GameShell.h"
#include "game/GameStateCampaign.h"
#include "game/GameStateInGame.h"
#include "game/GameStateIntroScreen.h"
#include "game/GameStateLoadingScreen.h"
#include "game/GameStateMainMenu.h"
#include "game/ModeSelectionDialog.h"
#include "game/ScreenMode.h"

#include "audio/DirectShow.h"
#include "audio/DirectSoundManager.h"
#include "engine/D3DClass.h"
#include "engine/FPSCounter.h"
#include "engine/Logger.h"
#include "engine/PrimitiveRenderStack.h"
#include "engine/RenderStateManager.h"

#include <cstring>
#include <strings.h>

// Held keys by virtual-key code; WndProc writes the table and every state is given a pointer to
// it.
bool keys[256];
D3DClass* d3d = nullptr;
DirectSoundManager* SoundManager = nullptr;
DirectShow* DShow = nullptr;
PrimitiveRenderStack* PRS = nullptr;
FPSCounter* F = nullptr;
// The loading screen lives for the whole run, and CurrentState often points to it too, so code
// that deletes the current state must not delete this one by mistake.
GameState* LoadState = nullptr;
GameState* CurrentState = nullptr;
GameState* NewState = nullptr;
GAMESTAGE GS = GS_NONE;
// Atomic because the loader thread raises it and the main thread reads it each frame.
std::atomic<bool> bFatalError{false};
DWORD LastFrameTime = 0;

namespace {

constexpr const char* kLogFile = "Tessarandel Log.html";
constexpr const char* kScreenModeFile = "ScreenMode.ini";
constexpr unsigned int kBatchVertices = 16384;

// The one loader thread that may be running, kept so it can be joined.
HANDLE loaderThread = nullptr;

// Null before the display object exists and after DeInit has cleared it.
HWND MainWindow() { return d3d ? d3d->GetMainWindow() : nullptr; }

void DestroyMainWindow() {
    HWND hwnd = MainWindow();
    // Destroying the window sends WM_DESTROY, whose handler posts the quit message that ends the
    // main loop.
    if (hwnd) DestroyWindow(hwnd);
}

}  // namespace

// ---------------------------------------------------------------------------
// Loader threads
// ---------------------------------------------------------------------------
namespace {
// The load steps of a state on the loader thread; a state that fails to load
// raises the fatal error and is never handed over.
void LoadOnLoaderThread(GameState* state) {
    state->LoadStart();
    if (!state->LoadContinue()) {
        bFatalError = true;
        // Leaving before LoadComplete keeps the failed state from becoming Ready, so
        // TryAdoptNewState never picks it up.
        return;
    }
    state->LoadComplete();
}
}  // namespace

DWORD WINAPI NewStateProc(LPVOID parameter) {
    LoadOnLoaderThread(static_cast<GameState*>(parameter));
    return 0;
}

DWORD WINAPI ReloadStateProc(LPVOID parameter) {
    GameState* state = static_cast<GameState*>(parameter);
    // The same object is loaded again, so its old contents must go before the load steps build new
    // ones.
    state->DestroyObjects();
    LoadOnLoaderThread(state);  // its first step changes nothing: the state asked for the restart
    return 0;
}

bool StartLoaderThread(LPTHREAD_START_ROUTINE procedure, GameState* state, int priority) {
    // The variable holds a single handle; starting without the join would lose the earlier thread
    // and let two loaders run together.
    JoinLoaderThread();
    loaderThread = CreateThread(nullptr, 0, procedure, state, 0, nullptr);
    if (!loaderThread) {
        Logger::OutputLine("WinMain : couldn't start a loader thread");
        // Without a thread the waiting state would never become Ready and the loading screen would
        // stay up for good.
        bFatalError = true;
        return false;
    }
    SetThreadPriority(loaderThread, priority);
    return true;
}

// Blocks until the loader has ended, and does nothing when there is none. Calling it from the
// loader thread itself would wait forever.
void JoinLoaderThread() {
    if (!loaderThread) return;
    WaitForSingleObject(loaderThread, INFINITE);
    CloseHandle(loaderThread);
    loaderThread = nullptr;
}

bool TryAdoptNewState() {
    if (!NewState || NewState->Status() != GameState::Ready) return false;
    // Ready is the loader's last write to the state; its thread is ending.
    JoinLoaderThread();
    // The old pointer needs no delete: while a state is being prepared the current one is the
    // loading screen, which is kept.
    CurrentState = NewState;
    NewState = nullptr;
    return true;
}

// ---------------------------------------------------------------------------
// Stages
// ---------------------------------------------------------------------------
bool NextGameStage(int current, bool proceed, GAMESTAGE* next) {
    switch (current) {
    case GS_NONE: *next = GS_INTRO; return true;
    case GS_INTRO: *next = GS_MAINMENU; return true;
    case GS_MAINMENU: *next = GS_CAMPAIGN; return true;
    case GS_CAMPAIGN: *next = proceed ? GS_INGAME : GS_MAINMENU; return true;
    case GS_INGAME: *next = GS_CAMPAIGN; return true;
    default: return false;
    }
}

// The caller owns the new state, which is still to be loaded.
GameState* CreateStateForStage(GAMESTAGE stage) {
    switch (stage) {
    case GS_INTRO: return new GameStateIntroScreen(keys, d3d, PRS, SoundManager, DShow);
    case GS_MAINMENU: return new GameStateMainMenu(keys, d3d, PRS, SoundManager, DShow);
    case GS_CAMPAIGN: return new GameStateCampaign(keys, d3d, PRS, SoundManager, DShow);
    case GS_INGAME: return new GameStateInGame(keys, d3d, PRS, SoundManager, DShow, F);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Start-up pieces
// ---------------------------------------------------------------------------
PrimitiveRenderStack* CreatePrimitiveRenderStack(D3DClass* display, unsigned int adapter) {
    const std::vector<RenderState> states2D = {
        {D3DRS_ZENABLE, FALSE},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    };
    const std::vector<RenderState> states3D = {
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    };
    // Colour and opacity come from the vertices alone, for plain rectangles and lines.
    const std::vector<TextureStageState> diffuseOnly = {
        TextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        TextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
        TextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        TextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
    };
    const std::vector<TextureStageState> textured = {
        TextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR),
        TextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR),
        TextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR),
        TextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        TextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        TextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
        TextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
        TextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        TextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
    };

    PrimitiveRenderStack* prs = new PrimitiveRenderStack();
    prs->SetStateLists(PrimitiveRenderStack::BATCH_2D, states2D, diffuseOnly);
    prs->SetStateLists(PrimitiveRenderStack::BATCH_2D_TEXTURED, states2D, textured);
    prs->SetStateLists(PrimitiveRenderStack::BATCH_3D, states3D, diffuseOnly);
    prs->Initialise(display, 1, kBatchVertices, kBatchVertices);
    // The order matters: the intro screen selects texture 0 for its picture and the loading screen
    // texture 1 for its text.
    prs->AddTexture("data\\artwork\\splash1.dds");
    prs->AddTexture("data\\artwork\\font1.dds");
    prs->OnLostDevice(adapter);
    return prs;
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------
void RenderFrame() {
    unsigned int adapter = GameState::TheGameSession.adapter;
    unsigned int width, height;
    BackBufferSize(d3d, adapter, &width, &height);
    d3d->BeginScene(adapter);
    // A state's game view may have left a smaller viewport, so the whole back buffer is restored
    // before clearing.
    d3d->SetViewPort(0, 0, uint16_t(width), uint16_t(height), adapter);
    d3d->Clear(adapter, 0);
    CurrentState->Render();
    d3d->EndScene(adapter);
    d3d->Present(adapter);
}

namespace {

void UpdateAndDraw(DWORD now) {
    // The unsigned difference stays right when the tick counter wraps: from 0xfffffff0 to 0x10 is
    // 32 ticks. A frame of 16 ticks advances the state by 0.015625.
    CurrentState->Update(float(DWORD(now - LastFrameTime)) * (1.0f / 1024.0f));
    RenderFrame();
    LastFrameTime = now;
}

// The current state has finished: make the next one and show the loading
// screen while a loader thread prepares it.
void ReplaceFinishedState(DWORD now) {
    if (GameState::TheGameSession.exitRequested) {
        DestroyMainWindow();
        // The finished state stays current here; DeInit deletes it after the loop ends.
        return;
    }
    // Another state is still being prepared. Making a new one would overwrite its only pointer, so
    // the frame is merely drawn.
    if (NewState) {
        UpdateAndDraw(now);
        return;
    }
    // Both times are set alike, so the loading screen's first update below advances by zero.
    now = LastFrameTime = GetTickCount();
    GAMESTAGE next;
    GameState* state = NextGameStage(GS, CurrentState->proceed, &next) ? CreateStateForStage(next) : nullptr;
    if (!state) {
        Logger::OutputLineF("WinMain : no state follows game stage %d, closing", int(GS));
        DestroyMainWindow();
        return;
    }
    NewState = state;
    GS = next;
    GameState* finished = CurrentState;
    // CurrentState is moved on before the delete, so a message that arrives during it does not
    // reach a dying state.
    CurrentState = LoadState;
    delete finished;
    // Started only after the old state is gone, so tearing down and loading do not overlap.
    StartLoaderThread(NewStateProc, NewState, THREAD_PRIORITY_HIGHEST);
    UpdateAndDraw(now);
}

}  // namespace

// One pass of the game: reports a fatal error, adopts a prepared state if there is one, then does
// whatever the current state's status calls for.
void RunFrame() {
    if (bFatalError) {
        HWND hwnd = MainWindow();
        MessageBox(hwnd,
                   "An error occurred and Tessarandel was forced to exit\r\n"
                   "Please send 'Tessarandel Log.html' to " TESS_SUPPORT_ADDRESS,
                   "Fatal Error", MB_OK | MB_ICONERROR);
        if (hwnd) DestroyWindow(hwnd);
        return;  // nothing more is drawn on a window that is gone
    }
    if (F) {
        F->EndFrame();
        F->StartFrame();
    }
    DWORD now = GetTickCount();
    // While a state is still loading, the pause holds the loading screen to about ten frames a
    // second and leaves the processor to the loader.
    if (NewState && !TryAdoptNewState()) Sleep(100);
    if (!CurrentState) return;

    switch (CurrentState->Status()) {
    // These three steps load a state on the main thread, one step a frame. The intro screen takes
    // this path, as it is made current without a loader thread.
    case GameState::New: CurrentState->LoadStart(); break;
    case GameState::LoadStarted: CurrentState->LoadContinue(); break;
    case GameState::Loaded: CurrentState->LoadComplete(); break;
    case GameState::ReloadRequested:
        // The state moves to NewState without being deleted, and TryAdoptNewState brings the same
        // object back once it is Ready again.
        NewState = CurrentState;
        CurrentState = LoadState;
        StartLoaderThread(ReloadStateProc, NewState, THREAD_PRIORITY_NORMAL);
        break;
    case GameState::Ready: CurrentState->Begin(); break;
    case GameState::Running:
    case GameState::Closing: UpdateAndDraw(now); break;
    case GameState::Paused:
        RenderFrame();
        // The clock keeps up during a pause, so the first update afterwards does not take in the
        // whole paused time.
        LastFrameTime = now;
        break;
    case GameState::Finished: ReplaceFinishedState(now); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Window procedure
// ---------------------------------------------------------------------------
LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    // Keys released while another window has the focus send no key-up here, so they would
    // otherwise seem held.
    case WM_KILLFOCUS: memset(keys, 0, sizeof(keys)); return 0;
    case WM_CLOSE: return 0;  // the game ends through its own menus only
    case WM_KEYDOWN:
        // The mask keeps the index inside the 256 entries.
        keys[wParam & 255] = true;
        if (CurrentState) CurrentState->ProcessKeyDown(uint16_t(wParam));
        return 0;
    case WM_KEYUP:
        keys[wParam & 255] = false;
        if (CurrentState) CurrentState->ProcessKeyUp(uint16_t(wParam));
        return 0;
    case WM_TIMER:
        if (CurrentState) CurrentState->ProcessTimer(uint16_t(wParam));
        return 0;
    case WM_USER:
        // The end of a track, posted from the audio thread: handled here, on the main thread.
        if (DShow) DShow->OnEvent();
        return 0;
    default: break;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        if (CurrentState)
            CurrentState->ProcessMouseEvent(message, static_cast<unsigned long>(wParam),
                                            static_cast<unsigned long>(lParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------
void DeInit() {
    // A loader thread may still hold a state; it must end before the
    // device goes. Each pointer is cleared before its object is deleted, so a
    // message that arrives meanwhile finds no state.
    JoinLoaderThread();
    if (GameState* preparing = NewState) {
        NewState = nullptr;
        // The state pointers may name the same object; these tests see that it is deleted once,
        // with the loading screen left for its own block.
        if (preparing != LoadState && preparing != CurrentState) delete preparing;
    }
    if (GameState* current = CurrentState) {
        CurrentState = nullptr;
        if (current != LoadState) delete current;
    }
    if (GameState* loading = LoadState) {
        LoadState = nullptr;
        delete loading;
    }
    if (FPSCounter* counter = F) {
        F = nullptr;
        delete counter;
    }
    // The states hold pointers to this and to the sound objects, so they are deleted first; the
    // display, on which the drawing depends, goes last.
    if (PrimitiveRenderStack* prs = PRS) {
        PRS = nullptr;
        delete prs;
    }
    if (DirectSoundManager* soundManager = SoundManager) {
        SoundManager = nullptr;
        delete soundManager;
    }
    if (DShow) {
        DShow = nullptr;
        DirectShow::Release();
    }
    if (D3DClass* display = d3d) {
        d3d = nullptr;
        delete display;
    }
    ShowCursor(TRUE);
    MemLogger::Report();
    // Last, because the states write to the log as they are destroyed.
    Logger::Destroy();
}

// ---------------------------------------------------------------------------
// Entry point
// ---------------------------------------------------------------------------
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    Logger::Initialise(kLogFile, Logger::HTML);
    memset(keys, 0, sizeof(keys));
    bFatalError = false;

    d3d = new D3DClass(instance, showCommand, WndProc, MAKEINTRESOURCE(32512), nullptr, "Tessarandel", false, 300,
                       200);

    GameSession& session = GameState::TheGameSession;
    session.adapter = 0;
    ScreenModeSettings mode = ReadScreenModeFile(kScreenModeFile);

    // An index beyond the adapter's list counts as no mode chosen.
    unsigned int modeCount = d3d->GetModeCount(session.adapter);
    // Index 0 stands for no choice. "cfg", in any case but as the entire command line, asks for
    // the dialog even when the stored mode is valid.
    bool wantDialog = mode.modeIndex == 0 || mode.modeIndex >= modeCount ||
                      (commandLine && strcasecmp(commandLine, "cfg") == 0);
    if (wantDialog && modeCount > 0) {
        // Cancelling ends the program normally, before a device has been created.
        if (!LaunchModeSelectionDlg(&mode.modeIndex, &mode.windowed, &mode.antiAliasing, d3d, session.adapter)) {
            DeInit();
            return 0;
        }
    }

    long result = d3d->CreateDevice(session.adapter, mode.windowed, int(mode.modeIndex), true, false,
                                    mode.antiAliasing, false, true, 1.0f);
    if (result < 0) {
        HWND hwnd = MainWindow();
        DeInit();
        MessageBox(hwnd,
                   mode.antiAliasing ? "The Direct3D device could not be created. Try disabling Anti-aliasing"
                                     : "Couldn't create D3D device",
                   "D3D 8.1 Error", MB_OK | MB_ICONERROR);
        return 1;
    }
    if (mode.windowed) SetWindowPos(MainWindow(), HWND_TOP, 0, 0, 640, 512, 0);

    SoundManager = new DirectSoundManager(MainWindow(), 22050, 2, 8, true);
    DShow = DirectShow::CreateInstance(MainWindow(), WM_USER);
    // In hundredths of a decibel, so 15 dB below full. The fades take it as their full level: half
    // a second in, they give -6500.
    session.musicVolume = -1500;

    PRS = CreatePrimitiveRenderStack(d3d, session.adapter);
    F = new FPSCounter(30, d3d->GetDevice(session.adapter));
    F->StartFrame();
    LastFrameTime = GetTickCount();

    LoadState = new GameStateLoadingScreen(keys, d3d, PRS, SoundManager, DShow);
    // Loaded here on the main thread, as it must be ready to show before the first loader thread
    // starts.
    LoadState->LoadStart();
    LoadState->LoadContinue();
    LoadState->LoadComplete();
    LoadState->Begin();

    // Left unloaded: RunFrame takes it through its load steps, and the stage is set by hand
    // because no earlier state led to it.
    CurrentState = new GameStateIntroScreen(keys, d3d, PRS, SoundManager, DShow);
    GS = GS_INTRO;

    MSG msg;
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            // Drops only posted messages of these kinds; those the system sends directly reach
            // WndProc without passing through here.
            if (msg.message == WM_SYSCOMMAND || msg.message == WM_KILLFOCUS) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            // Goes back for the next message, so the queue is emptied before a frame is run.
            continue;
        }
        RunFrame();
    }
    // A run that ended through the fatal-error box has failed.
    const int exitCode = bFatalError ? 1 : 0;
    DeInit();
    return exitCode;
}
