#include "game/GameShell.h"
#include "tests/game/ShellTestSupport.h"

#include "audio/DirectShow.h"
#include "audio/DirectSound.h"
#include "engine/D3DClass.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Runs the game's executable in the working directory with a headless
// environment; its exit code, or -1 when it did not end in time.
int RunExecutable(const std::vector<std::string>& arguments, int timeoutSeconds) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // The child unloads the graphics drivers before its leak report, so
        // their allocations can no longer be named or suppressed; the game's
        // own allocations are checked by the in-process runs below.
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) entry += ":detect_leaks=0";
        if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("SDL_VIDEODRIVER=offscreen");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp, argv;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = TESS_EXE_PATH;
    argv.push_back(program.data());
    std::vector<std::string> args = arguments;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(RunGameTest, ExecutableShowsTheIntroAndShutsDownCleanly) {
    ScopedGameFolder folder;
    folder.WriteFile("ScreenMode.ini", kWindowedMode);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunExecutable({}, 120), 0);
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
                                  "WinMain : no state follows game stage 1, closing",
                                  "GameStateIntroScreen::DestroyObjects()",
                                  "GameStateLoadingScreen::DestroyObjects()",
                                  "FPSCounter::~FPSCounter()",
                                  "\tRan for ",
                                  "PrimitiveRenderStack::Destroy : AOK",
                                  "DirectShow::~DirectShow",
                                  "D3DClass::~D3DClass",
                              });
    ExpectClosedCleanly(lines);
}

// The whole program in this process, with the dialog's answer and a clock
// that runs fast so the intro passes in a moment.
class InProcessGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::SetModeDialogAnswer(false, 0, false, false);
        platform::testing::SetTickSource([this] { return tick += 50; });
        platform::testing::TakeMessageBoxTexts();
    }
    void TearDown() override {
        platform::testing::ClearModeDialogAnswer();
        platform::testing::SetTickSource(nullptr);
        platform::testing::SetDirect3DCreateFails(false);
        platform::testing::ResetAdapters();
    }
    int Run(const char* commandLine) {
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
                               "WinMain : no state follows game stage 1, closing", "D3DClass::~D3DClass"});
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
                                   "WinMain : no state follows game stage 1, closing"});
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
        return tick += 50;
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

TEST_F(InProcessGameTest, NoDirect3DMeansNoDeviceRatherThanAnEmptyDialog) {
    platform::testing::SetDirect3DCreateFails(true);
    EXPECT_EQ(Run(""), 1);
    std::vector<std::string> boxes = platform::testing::TakeMessageBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Couldn't create D3D device"), std::string::npos) << boxes[0];
    ExpectClosedCleanly(Log());
}

}  // namespace
