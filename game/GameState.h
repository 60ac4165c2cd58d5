// The game states (intro, loading screen, menus, missions) share this base:
// the status through which the main loop, the loader thread and the menus
// drive a state, and the session record carried from one state to the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class D3DClass;
class PrimitiveRenderStack;
class DirectSoundManager;
class DirectShow;

// Choices that live for the whole run and pass from one state to the next.
struct GameSession {
    int musicVolume = -5000;  // full music level in hundredths of a decibel
    uint16_t adapter = 0;     // display adapter in use
    bool exitRequested = false;
    bool campaignFilePending = false;  // the campaign state reads savedGameFile
    std::string savedGameFile;
};

// Which kind of state the main loop made last.
// Any int may be stored; a value outside the table ends the run.
enum GAMESTAGE : int {
    GS_NONE = 0,
    GS_INTRO = 1,
    GS_MAINMENU = 2,
    GS_CAMPAIGN = 3,
    GS_INGAME = 4,
};

// Back-buffer width and height of the adapter's device; 0 x 0 without one.
void BackBufferSize(D3DClass* display, unsigned int adapter, unsigned int* width, unsigned int* height);

class GameState {
public:
    enum Status {
        New = 0,
        LoadStarted = 1,
        Loaded = 2,
        ReloadRequested = 3,
        Ready = 4,
        Running = 5,
        Paused = 6,
        Closing = 7,
        Finished = 8,
    };

    virtual void DestroyObjects();
    virtual ~GameState();
    virtual bool LoadStart();
    virtual bool LoadContinue();
    virtual bool LoadComplete();
    virtual bool Begin();
    virtual void ProcessKeyDown(uint16_t key);
    virtual void ProcessKeyUp(uint16_t key);
    virtual void ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam);
    virtual void ProcessTimer(uint16_t timerId);
    virtual void Update(float dt) = 0;
    virtual void Render() = 0;

    // The status as the main thread sees it: everything the loader wrote
    // before storing Ready is visible once Ready is read here.
    int Status() const { return status.load(std::memory_order_acquire); }

    static GameSession TheGameSession;

    // Every subclass constructor fills these in.
    bool* keys = nullptr;
    D3DClass* device = nullptr;
    float time = 0.0f;
    PrimitiveRenderStack* batcher = nullptr;
    DirectSoundManager* sound = nullptr;
    DirectShow* music = nullptr;
    // Written last by the loader thread (release) and read by the main loop
    // (acquire); the one value through which a loaded state changes hands.
    std::atomic<int> status{New};
    bool proceed = true;

protected:
    // Fills the fields as every subclass constructor does: the globals
    // given, no time run, New, proceeding.
    void Attach(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs, DirectSoundManager* soundManager,
                DirectShow* musicPlayer);
    // Drawn while Running, Paused or Closing; advancing while Running or Closing.
    bool IsShown() const;
    bool IsAdvancing() const;
    // The back buffer of the session's adapter in pixels; 0 x 0 without a device.
    void ScreenSize(float* width, float* height) const;
    // The guarded step: from -> to, or false with nothing changed.
    bool Advance(int from, int to);
};
