// Helpers for the shell's tests: a state that records what reaches it, a
// folder of its own for each test, and the display set-up of start-up.
#pragma once

#include "game/GameShell.h"
#include "game/GameState.h"

#include <cstdint>
#include <string>
#include <vector>

struct RecordingState : GameState {
    struct Mouse {
        unsigned int message;
        unsigned long wParam;
        unsigned long lParam;
    };
    std::vector<uint16_t> keysDown, keysUp, timers;
    std::vector<Mouse> mouse;
    std::vector<float> updates;
    int renders = 0;
    int destroyCalls = 0;

    void DestroyObjects() override { ++destroyCalls; }
    void ProcessKeyDown(uint16_t key) override { keysDown.push_back(key); }
    void ProcessKeyUp(uint16_t key) override { keysUp.push_back(key); }
    void ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) override {
        mouse.push_back({message, wParam, lParam});
    }
    void ProcessTimer(uint16_t id) override { timers.push_back(id); }
    void Update(float dt) override { updates.push_back(dt); }
    void Render() override { ++renders; }
};

// Makes a fresh folder under the working directory, links the data set into
// it and works there until destroyed.
class ScopedGameFolder {
public:
    explicit ScopedGameFolder(bool withData = true);
    ~ScopedGameFolder();
    const std::string& Path() const { return path; }
    // The whole file, or empty when it cannot be read.
    std::string ReadFile(const char* name) const;
    void WriteFile(const char* name, const std::vector<unsigned char>& bytes) const;

private:
    std::string previous;
    std::string path;
};

// The window, device and batcher as start-up makes them, on a small windowed
// mode, in the shell's globals; torn down through DeInit.
class ShellDisplay {
public:
    static constexpr unsigned int kWidth = 320;
    static constexpr unsigned int kHeight = 256;
    ShellDisplay();
    ~ShellDisplay();
    bool Ready() const { return ready; }

private:
    bool ready = false;
};

class GUIWindow;

// Left clicks on the shell's window at a GUI point (y up, fractions of the
// client area), injected through the platform and dispatched to the game's
// window procedure, which hands them to the current state.
void InjectButton(bool down, float x, float y);
void InjectClick(float x, float y);
void ClickCentreOf(const GUIWindow* window);
// Turns pending injected events into messages and dispatches them.
void DispatchMessages();

// LoadStart, LoadContinue, LoadComplete and Begin, as the loader thread and
// the main loop take a state through them.
void TakeThroughLoadSteps(GameState* state);

// The log's lines (it is written in its HTML form, each line ending "<br>").
std::vector<std::string> LogLines(const std::string& text);
