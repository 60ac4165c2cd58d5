// The front end's states and dialogs on the shell's real window, device and
// batcher (OpenGL under the offscreen driver), in a folder of their own with
// the data set linked in, and with a music player whose volume can be read.
// Clicks are injected through the platform and reach the current state
// through the game's own window procedure.
#pragma once

#include "audio/DirectShow.h"
#include "engine/D3DClass.h"
#include "game/GameShell.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace frontendtest {

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Ready());
        // A second apart, so two clicks at one place never make a double click.
        platform::testing::SetTickSource([tick = DWORD(0)]() mutable { return tick += 1000; });
        GameState::TheGameSession = GameSession();
        GameState::TheGameSession.musicVolume = -1500;
        platform::testing::SetSoundOutputManual(true);
        player = DirectShow::CreateInstance(nullptr, WM_USER);
    }
    void TearDown() override {
        CurrentState = nullptr;
        states.clear();
        DirectShow::Release();
        platform::testing::SetSoundOutputManual(false);
        platform::testing::SetTickSource(nullptr);
    }

    // A state taken through its load steps and Begin, made the current one.
    template <typename State>
    State* Make() {
        auto* state = new State(keys, d3d, PRS, nullptr, player);
        states.emplace_back(state);
        TakeThroughLoadSteps(state);
        CurrentState = state;
        return state;
    }

    // Updates in steps of at most a tenth of a second until the state's time has run that long.
    template <typename State>
    static void Run(State* state, float seconds) {
        for (float left = seconds; left > 1e-6f; left -= 0.1f) state->Update(left < 0.1f ? left : 0.1f);
    }

    static void Click(float x, float y) { InjectClick(x, y); }
    static void ClickOn(const GUIWindow* window) { ClickCentreOf(window); }

    // Draws a frame as the main loop does and reads it back.
    void Draw() {
        RenderFrame();
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &w, &h));
        ASSERT_EQ(w, ShellDisplay::kWidth);
        ASSERT_EQ(h, ShellDisplay::kHeight);
    }
    void SavePicture(const std::string& name) const {
        EXPECT_TRUE(testsupport::SavePng(testsupport::ScreenshotPath(name), pixels, ShellDisplay::kWidth,
                                         ShellDisplay::kHeight));
    }
    // The colour at a GUI point, as {red, green, blue}.
    std::array<int, 3> At(float x, float y) const {
        const int px = std::min(int(x * ShellDisplay::kWidth), int(ShellDisplay::kWidth) - 1);
        const int py = std::min(int((1.0f - y) * ShellDisplay::kHeight), int(ShellDisplay::kHeight) - 1);
        const uint32_t p = pixels[size_t(py) * ShellDisplay::kWidth + size_t(px)];
        return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    }
    static int Brightness(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }

    // Whether the cursor's display counter says shown, leaving it as it was.
    static bool CursorShown() {
        const int count = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return count - 1 >= 0;
    }

    void WriteText(const char* name, const std::string& text) const {
        folder.WriteFile(name, std::vector<unsigned char>(text.begin(), text.end()));
    }

    ScopedGameFolder folder;  // first: everything reads its data from here
    ShellDisplay display;
    LogCapture log;
    DirectShow* player = nullptr;
    std::list<std::unique_ptr<GameState>> states;
    std::vector<uint32_t> pixels;
};

}  // namespace frontendtest
