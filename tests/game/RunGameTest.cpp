#include "game/GameShell.h"
#include "game/GameStateMainMenu.h"
#include "tests/game/ExecutableRun.h"
#include "tests/game/ShellTestSupport.h"

#include "audio/DirectShow.h"
#include "audio/DirectSound.h"
#include "engine/D3DClass.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

const std::vector<unsigned char> kWindowedMode = {1, 0, 0, 0, 1, 0};

// One adapter that offers 640 x 480, 800 x 600 and 1024 x 768 in 32 bits.
void UseThreeModes() {
    platform::testing::AdapterDesc adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
                     {1024, 768, 60, D3DFMT_X8R8G8B8}};
    platform::testing::SetAdapters({adapter});
}

// The menu waits for the player; asked to end from outside once it is up,
// the program shuts down as after "Exit game".
TEST(RunGameTest, ExecutableShowsTheIntroThenTheMainMenuAndShutsDownCleanly) {
    ScopedGameFolder folder;
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    auto started = std::chrono::steady_clock::now();
    RunOptions options;
    options.stopAfterSeconds = 8.0;
    EXPECT_EQ(RunExecutable({}, 120, options), 0);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(seconds, 2.0) << "the intro lasts two seconds";

    std::vector<std::string> lines = LogLines(folder.ReadFile("Tessarandel Log.html"));
    ExpectLinesInOrder(lines, {
                                  "*****************Opened a log file*****************",
                                  "Creating a D3D COM object...succeeded with 1 adapter(s):",
                                  "D3DCLASS - Initialised D3D ok",
                                  "D3DClass::CreateDevice(0=",
                                  "D3DClass::CreateDevice - D3D has now been fully initialised",
                                  "DirectSoundManager::DirectSoundManager : initialising...",
                                  "DirectSound::DirectSound : Initialised COM, creating DirectSound object...",
                                  "DirectSound::Initialise : Created DirectSound Object WITH 3D capabilities. 22050Hz, "
                                  "2 Channel(s), 8bit",
                                  "DirectSound::DirectSound : complete",
                                  "DirectSoundManager::DirectSoundManager :Succeeded",
                                  "PrimitiveRenderStack::LoadTextures : loaded 'data\\artwork\\splash1.dds'",
                                  "PrimitiveRenderStack::LoadTextures : loaded 'data\\artwork\\font1.dds'",
                                  "DirectShow::Initialise : DirectShow initialised successfully",
                                  "DirectShow::PrepareTrack : rendered 'data\\music\\overture.mus'",
                                  "GameStateIntroScreen::DestroyObjects()",
                                  "GUIManager::Register : item registered",
                                  "GUIManager::~GUIManager :  1 items registered",
                                  "GameStateLoadingScreen::DestroyObjects()",
                                  "FPSCounter::~FPSCounter()",
                                  "\tRan for ",
                                  "PrimitiveRenderStack::Destroy : AOK",
                                  "DirectShow::~DirectShow",
                                  "D3DClass::~D3DClass",
                              });
    ExpectClosedCleanly(lines);
}

// Under a real X display (a virtual one), the program started as the play
// script starts it shows the main menu, whose "Exit game" answers a real
// click by ending the run cleanly.
TEST(RunGameTest, UnderAnXDisplayTheMainMenuAnswersAClickOnExitGame) {
    VirtualXDisplay display;
    if (!display.Ready()) GTEST_SKIP() << "needs Xvfb and xdotool";
    ScopedGameFolder folder;
    folder.WriteFile("ScreenMode.ini", kWindowedMode);

    RunOptions options;
    options.environment = display.GameEnvironment();
    double lastClick = 0.0;
    int clicks = 0;
    options.whileRunning = [&](double seconds) {
        // The window stands at (0, 0) with a 640 x 512 client area; "Exit game"
        // is centred at 0.5 across and 0.325 up. Clicks before the menu takes
        // the mouse reach nothing.
        if (seconds < 3.0 || seconds - lastClick < 0.8) return false;
        lastClick = seconds;
        ++clicks;
        display.Xdotool({"mousemove", "320", "345", "click", "1"});
        return false;
    };
    const int code = RunExecutable({}, 90, options);

    EXPECT_EQ(code, 0);
    EXPECT_GT(clicks, 0);
    std::vector<std::string> lines = LogLines(folder.ReadFile("Tessarandel Log.html"));
    ExpectLinesInOrder(lines, {"GameStateIntroScreen::DestroyObjects()", "GUIManager::Register : item registered",
                               "GUIManager::~GUIManager :  1 items registered", "D3DClass::~D3DClass"});
    ExpectClosedCleanly(lines);
}

// The whole program in this process, with the dialog's answer and a clock
// that runs fast so the intro passes in a moment. Once the main menu takes
// the mouse, a click on "Exit game" ends the run.
class InProcessGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::SetModeDialogAnswer(false, 0, false, false);
        platform::testing::SetTickSource([this] { return Tick(); });
        platform::testing::TakeMessageBoxTexts();
    }
    void TearDown() override {
        platform::testing::ClearModeDialogAnswer();
        platform::testing::SetTickSource(nullptr);
        platform::testing::SetDirect3DCreateFails(false);
        platform::testing::ResetAdapters();
    }
    // The frames ask the clock for the time: the menu is looked at there.
    DWORD Tick() {
        auto* menu = dynamic_cast<GameStateMainMenu*>(CurrentState);
        if (menu && !exitClicked && menu->Status() == GameState::Running && menu->time >= 1.0f) {
            RECT client{};
            GetClientRect(d3d->GetMainWindow(), &client);
            const int x = (client.right - client.left) / 2;
            const int y = int((1.0f - 0.325f) * float(client.bottom - client.top));  // "Exit game"
            platform::testing::InjectMouseButton(d3d->GetMainWindow(), 0, true, x, y);
            platform::testing::InjectMouseButton(d3d->GetMainWindow(), 0, false, x, y);
            exitClicked = true;
        }
        return tick += 50;
    }
    int Run(const char* commandLine) {
        exitClicked = false;
        GameState::TheGameSession = GameSession{};  // one record per run, as in a real process
        std::string line = commandLine;
        return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
    }
    std::vector<std::string> Log() { return LogLines(folder.ReadFile("Tessarandel Log.html")); }
    bool DeviceWasMade() {
        for (const std::string& line : Log())
            if (line.rfind("D3DClass::CreateDevice", 0) == 0) return true;
        return false;
    }

    ScopedGameFolder folder;
    DWORD tick = 5000;
    bool exitClicked = false;
};

TEST_F(InProcessGameTest, NoModeFileAndCancelEndsWithExitCodeZero) {
    EXPECT_EQ(Run(""), 0);
    EXPECT_FALSE(DeviceWasMade());
    ExpectClosedCleanly(Log());
    EXPECT_EQ(d3d, nullptr);
}

TEST_F(InProcessGameTest, ModeFileThatChoosesNoUsableModeShowsTheDialog) {
    const std::vector<std::vector<unsigned char>> files = {
        {0, 0, 0, 0, 1, 0},     // index 0: none chosen
        {1, 0, 0},              // too short for an index
        {0xff, 0xff, 0, 0, 1},  // beyond the adapter's modes
    };
    for (const auto& bytes : files) {
        SCOPED_TRACE("file of " + std::to_string(bytes.size()) + " bytes");
        folder.WriteFile("ScreenMode.ini", bytes);
        EXPECT_EQ(Run(""), 0);
        EXPECT_FALSE(DeviceWasMade());
        ExpectClosedCleanly(Log());
    }
}

TEST_F(InProcessGameTest, CfgOnTheCommandLineShowsTheDialogInAnyCase) {
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    for (const char* line : {"cfg", "CFG", "cFg"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(line), 0);
        EXPECT_FALSE(DeviceWasMade());
    }
}

TEST_F(InProcessGameTest, StoredModeStartsWithoutTheDialog) {
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    EXPECT_EQ(Run("cfgx"), 0);  // only the whole line "cfg" asks for the dialog
    EXPECT_TRUE(DeviceWasMade());
    std::vector<std::string> lines = Log();
    ExpectLinesInOrder(lines, {"D3DClass::CreateDevice - D3D has now been fully initialised",
                               "GUIManager::~GUIManager :  1 items registered", "D3DClass::~D3DClass"});
    ExpectClosedCleanly(lines);
    EXPECT_TRUE(platform::testing::TakeMessageBoxTexts().empty());
}

// The intro starts the overture silent; shutdown gives the sound device
// and the music player back, COM ends as often as it began, and nothing is
// left for the registry's report.
TEST_F(InProcessGameTest, TheRunPlaysTheOvertureAndGivesTheAudioBack) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent unless the caller chose a driver
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    EXPECT_EQ(Run(""), 0);
    std::vector<std::string> lines = Log();
    ExpectLinesInOrder(lines, {"DirectSoundManager::DirectSoundManager :Succeeded",
                               "DirectShow::PrepareTrack : rendered 'data\\music\\overture.mus'",
                               "GameStateLoadingScreen::DestroyObjects()", "DirectShow::~DirectShow",
                               "D3DClass::~D3DClass"});
    ExpectClosedCleanly(lines);
    EXPECT_EQ(SoundManager, nullptr);
    EXPECT_EQ(DShow, nullptr);
    EXPECT_EQ(DirectSound::mActiveObject, nullptr);
    EXPECT_EQ(DirectShow::mActiveObject, nullptr);
    EXPECT_EQ(platform::testing::ComInitCount(), 0);
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());
}

// Without a stored mode the player's choice in the dialog is the mode the
// device is made in, and the dialog stores it in the file.
TEST_F(InProcessGameTest, DialogChoiceStartsTheGameInThatMode) {
    struct Case {
        UINT modeIndex;
        bool windowed;
        bool antiAliasing;
        const char* deviceSize;  // as the creation line gives it
    };
    const Case cases[] = {
        {1, false, false, "800x600"},
        {0, false, true, "640x480"},
        {0, true, false, "1024x768"},  // windowed: the desktop's mode, whatever was picked
    };
    UseThreeModes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceSize);
        std::remove("ScreenMode.ini");
        platform::testing::SetModeDialogAnswer(true, c.modeIndex, c.windowed, c.antiAliasing);
        EXPECT_EQ(Run(""), 0);
        std::vector<std::string> lines = Log();
        ExpectLinesInOrder(lines, {std::string("D3DClass::CreateDevice : About to set ") + c.deviceSize + ", F=22 Df=",
                                   "D3DClass::CreateDevice - D3D has now been fully initialised",
                                   "GUIManager::~GUIManager :  1 items registered"});
        size_t fsaa = 0;
        for (const std::string& line : lines)
            fsaa += line == "D3DClass::CreateDevice : FSAA available->enabling as requested";
        EXPECT_EQ(fsaa, c.antiAliasing ? 1u : 0u);
        ExpectClosedCleanly(lines);
        const char stored[] = {char(c.modeIndex), 0, 0, 0, char(c.windowed), char(c.antiAliasing)};
        EXPECT_EQ(folder.ReadFile("ScreenMode.ini"), std::string(stored, sizeof(stored)));
        EXPECT_TRUE(platform::testing::TakeMessageBoxTexts().empty());
    }
}

// The choice is made once: the next start reads it back and asks nothing
// (a dialog now would cancel the run before any device), unless the command
// line is "cfg"; a cancelled dialog keeps the stored choice. A choice the file
// cannot hold, the list's first mode (index 0 reads as none), is asked again.
TEST_F(InProcessGameTest, TheDialogsChoiceIsReadBackAndCfgAsksAgain) {
    UseThreeModes();
    platform::testing::SetModeDialogAnswer(true, 1, false, true);
    EXPECT_EQ(Run(""), 0);
    const std::string stored("\x01\0\0\0\0\x01", 6);
    EXPECT_EQ(folder.ReadFile("ScreenMode.ini"), stored);

    platform::testing::SetModeDialogAnswer(false, 0, false, false);
    EXPECT_EQ(Run(""), 0);
    std::vector<std::string> lines = Log();
    ExpectLinesInOrder(lines, {"D3DClass::CreateDevice : FSAA available->enabling as requested",
                               "D3DClass::CreateDevice : About to set 800x600, F=22 Df=",
                               "D3DClass::CreateDevice - D3D has now been fully initialised"});
    ExpectClosedCleanly(lines);

    EXPECT_EQ(Run("CFG"), 0);
    EXPECT_FALSE(DeviceWasMade());
    EXPECT_EQ(folder.ReadFile("ScreenMode.ini"), stored);

    platform::testing::SetModeDialogAnswer(true, 0, true, false);
    EXPECT_EQ(Run("cfg"), 0);
    EXPECT_EQ(folder.ReadFile("ScreenMode.ini"), std::string("\0\0\0\0\x01\0", 6));
    platform::testing::SetModeDialogAnswer(false, 0, false, false);
    EXPECT_EQ(Run(""), 0);
    EXPECT_FALSE(DeviceWasMade());
}

// A windowed game runs in a 640 x 512 window over the desktop-sized back
// buffer; a full-screen one keeps the monitor's area that the device took.
TEST_F(InProcessGameTest, WindowIsSixHundredFortyByFiveTwelveWhenWindowed) {
    struct Case {
        std::vector<unsigned char> file;
        LONG width, height;
    };
    const Case cases[] = {
        {kWindowedMode, 640, 512},
        {{1, 0, 0, 0, 0, 0}, 1024, 768},
    };
    UseThreeModes();
    // The frames ask the clock for the time: the window is looked at there.
    // The clock is set once, so it never outlives what it looks at.
    std::vector<RECT> seen;
    platform::testing::SetTickSource([&] {
        RECT client{};
        if (d3d && d3d->GetDevice(0) && GetClientRect(d3d->GetMainWindow(), &client)) seen.push_back(client);
        return Tick();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        folder.WriteFile("ScreenMode.ini", c.file);
        seen.clear();
        EXPECT_EQ(Run(""), 0);
        ASSERT_FALSE(seen.empty());
        for (const RECT& client : seen) {
            EXPECT_EQ(client.right - client.left, c.width);
            EXPECT_EQ(client.bottom - client.top, c.height);
        }
    }
}

TEST_F(InProcessGameTest, DeviceFailureShowsTheBoxAndExitsWithOne) {
    struct Case {
        std::vector<unsigned char> file;
        const char* text;
    };
    const Case cases[] = {
        {kWindowedMode, "Couldn't create D3D device"},
        {{1, 0, 0, 0, 1, 1}, "The Direct3D device could not be created. Try disabling Anti-aliasing"},
    };
    platform::testing::AdapterDesc adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    adapter.createDeviceFails = true;
    platform::testing::SetAdapters({adapter});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.WriteFile("ScreenMode.ini", c.file);
        EXPECT_EQ(Run(""), 1);
        std::vector<std::string> boxes = platform::testing::TakeMessageBoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.text), std::string::npos) << boxes[0];
        ExpectClosedCleanly(Log());
    }
}

// A state that fails on the loader thread ends the run through the
// "Fatal Error" box, and the run reports the failure in its exit code.
TEST_F(InProcessGameTest, FatalErrorEndsTheRunWithExitCodeOne) {
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    bool raised = false;
    platform::testing::SetTickSource([&] {
        auto* menu = dynamic_cast<GameStateMainMenu*>(CurrentState);
        if (menu && !raised && menu->Status() == GameState::Running) {
            bFatalError = true;  // as the loader thread sets it when a state fails
            raised = true;
        }
        return tick += 50;
    });
    EXPECT_EQ(Run(""), 1);
    EXPECT_TRUE(raised);
    std::vector<std::string> boxes = platform::testing::TakeMessageBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("An error occurred and Tessarandel was forced to exit"), std::string::npos) << boxes[0];
    ExpectClosedCleanly(Log());
}

TEST_F(InProcessGameTest, NoDirect3DMeansNoDeviceRatherThanAnEmptyDialog) {
    platform::testing::SetDirect3DCreateFails(true);
    EXPECT_EQ(Run(""), 1);
    std::vector<std::string> boxes = platform::testing::TakeMessageBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Couldn't create D3D device"), std::string::npos) << boxes[0];
    ExpectClosedCleanly(Log());
}

}  // namespace
