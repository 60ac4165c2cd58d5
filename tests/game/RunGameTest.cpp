#include "game/GameShell.h"
#include "game/GameStateMainMenu.h"
#include "tests/game/ShellTestSupport.h"

#include "audio/DirectShow.h"
#include "audio/DirectSound.h"
#include "engine/D3DClass.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

const std::vector<unsigned char> kWindowedMode = {1, 0, 0, 0, 1, 0};

// Each expected line appears, in this order, as the start of a log line.
void ExpectLinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want;
        ++at;
    }
}

// The log ends with the registry's report of nothing left and the closing banner.
void ExpectClosedCleanly(const std::vector<std::string>& lines) {
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "*****************Opened a log file*****************");
    EXPECT_EQ(lines[lines.size() - 2], "MemLogger::Report - 0 elements stored");
    EXPECT_EQ(lines.back(), "*******************Closing log file...");
}

// The environment of this process with the entries given replacing those of
// the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // The child unloads the graphics drivers before its leak report, so
        // their allocations can no longer be named or suppressed; the game's
        // own allocations are checked by the in-process runs below.
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) entry += ":detect_leaks=0";
        bool replaced = false;
        for (const std::string& e2 : entries) replaced |= entry.rfind(e2.substr(0, e2.find('=') + 1), 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), entries.begin(), entries.end());
    return environment;
}

// Starts a program found on the path; its id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<std::string> args = arguments, env = environment;
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

bool OnPath(const char* program) {
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

struct RunOptions {
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    // Asked to end (SIGTERM, which quits as the window's destruction does) once that long has passed.
    double stopAfterSeconds = 0.0;
    // Called about every 20 ms while the program runs, with the seconds since it started.
    std::function<void(double)> whileRunning;
};

// Runs the game's executable in the working directory; its exit code, or -1
// when it did not end in time.
int RunExecutable(const std::vector<std::string>& arguments, int timeoutSeconds, const RunOptions& options = {}) {
    std::vector<std::string> argv = {TESS_EXE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = Spawn(argv, EnvironmentWith(options.environment));
    if (pid < 0) return -2;
    const auto started = std::chrono::steady_clock::now();
    auto deadline = started + std::chrono::seconds(timeoutSeconds);
    bool stopSent = false;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (options.stopAfterSeconds > 0.0 && !stopSent && seconds > options.stopAfterSeconds) {
            kill(pid, SIGTERM);
            stopSent = true;
        }
        if (options.whileRunning) options.whileRunning(seconds);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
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
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ScopedGameFolder folder;
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    const int number = 90 + int(getpid() % 400);
    const std::string display = ":" + std::to_string(number);
    const pid_t server = Spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                               EnvironmentWith({}));
    ASSERT_GT(server, 0);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    RunOptions options;
    options.environment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    double lastClick = 0.0;
    int clicks = 0;
    options.whileRunning = [&](double seconds) {
        // The window stands at (0, 0) with a 640 x 512 client area; "Exit game"
        // is centred at 0.5 across and 0.325 up. Clicks before the menu takes
        // the mouse reach nothing.
        if (seconds < 3.0 || seconds - lastClick < 0.8) return;
        lastClick = seconds;
        ++clicks;
        const pid_t click = Spawn({"xdotool", "mousemove", "320", "345", "click", "1"},
                                  EnvironmentWith({"DISPLAY=" + display}));
        int ignored;
        if (click > 0) waitpid(click, &ignored, 0);
    };
    const int code = RunExecutable({}, 90, options);
    kill(server, SIGTERM);
    int ignored;
    waitpid(server, &ignored, 0);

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
// device is made in; the choice is not written back to the file.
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
    platform::testing::AdapterDesc adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    platform::testing::SetAdapters({adapter});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceSize);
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
        EXPECT_TRUE(folder.ReadFile("ScreenMode.ini").empty());
        EXPECT_TRUE(platform::testing::TakeMessageBoxTexts().empty());
    }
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
    platform::testing::AdapterDesc adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    platform::testing::SetAdapters({adapter});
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
