// The real executable on a virtual X display without a window manager,
// driven as a player drives it: the screen-mode dialog by keys, the menus by
// clicks, the mission by keys. What screen it is on is read from its log.
#include "tests/game/ExecutableRun.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kLog = "Tessarandel Log.html";
constexpr const char* kRegistered = "GUIManager::Register : item registered";
constexpr const char* kLevelLoaded = "RTSGameLevel::LoadFromFile() : completed";

size_t Count(const std::vector<std::string>& lines, const std::string& start, size_t from = 0) {
    return size_t(std::count_if(lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end(),
                                [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

size_t Find(const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return i;
    return lines.size();
}

// The main menu is up once the intro has gone and the menu's dialog is registered.
bool MainMenuUp(const std::vector<std::string>& lines) {
    return Count(lines, kRegistered, Find(lines, "GameStateIntroScreen::DestroyObjects()")) > 0;
}

bool DeviceMade(const std::vector<std::string>& lines) {
    return Count(lines, "D3DClass::CreateDevice - D3D has now been fully initialised") > 0;
}

// Looks at the run about every quarter second rather than at each poll:
// a look starts xdotool and reads the whole log.
std::function<bool(double)> EveryQuarterSecond(std::function<bool()> look) {
    return [look = std::move(look), last = 0.0](double seconds) mutable {
        if (seconds - last < 0.25) return false;
        last = seconds;
        return look();
    };
}

class RunGameOnXDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.Ready()) GTEST_SKIP() << "needs Xvfb and xdotool";
        options.environment = display.GameEnvironment();
    }
    std::vector<std::string> Log() const { return LogLines(folder.ReadFile(kLog)); }
    bool DialogShown() const { return display.Xdotool({"search", "--name", "^Screen mode$"}) == 0; }
    void Click(int x, int y) const {
        display.Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }
    // Keys go where the X server sends them: to the window with the focus.
    void Keys(const std::vector<std::string>& names) const {
        std::vector<std::string> arguments = {"key"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        display.Xdotool(arguments);
    }

    VirtualXDisplay display;
    ScopedGameFolder folder;
    RunOptions options;
};

// With no stored mode the dialog comes first; confirmed by its keys, it
// gives the keyboard back, so in the mission Escape opens the in-game menu,
// whose "Return to game" then closes it. The mission's goals are first looked
// at after 30 s of its time: a dialog that comes sooner is the menu. The
// window is at (0, 0) with a 640 x 512 client area once windowed.
TEST_F(RunGameOnXDisplayTest, AfterTheModeDialogTheKeysReachTheMission) {
    enum Step { Dialog, MainMenu, Briefing, Mission, Menu, Closed } step = Dialog;
    double lastAction = 0.0, missionSince = 0.0;
    size_t registered = 0, unregistered = 0;
    options.whileRunning = [&](double seconds) {
        if (seconds - lastAction < 0.5) return false;
        lastAction = seconds;
        const std::vector<std::string> lines = Log();
        const size_t loaded = Find(lines, kLevelLoaded);
        switch (step) {
        case Dialog:
            if (DialogShown()) {
                Keys({"w", "Return"});  // windowed, in the mode the dialog starts on
                step = MainMenu;
            }
            break;
        case MainMenu:
            if (!MainMenuUp(lines)) break;
            // Once the menu takes the mouse, "Start new game" leads to the briefing.
            if (Count(lines, "GUIManager::~GUIManager") > 0) step = Briefing;
            else Click(320, 192);
            break;
        case Briefing:
            if (loaded < lines.size()) step = Mission;
            else Click(248, 447);  // "Begin mission"
            break;
        case Mission: {
            // The mission's panel is registered while it loads; Escape is answered once it runs,
            // and the mission's clock starts no sooner than the panel is there.
            const size_t now = Count(lines, kRegistered, loaded);
            if (now < 4) break;
            if (missionSince == 0.0) missionSince = seconds;
            if (registered != 0 && now > registered) {
                step = Menu;
                unregistered = Count(lines, "GUIManager::UnRegister : item unregistered", loaded);
                Click(320, 378);  // "Return to game"
                break;
            }
            if (seconds - missionSince > 20.0) return true;
            registered = now;
            Keys({"Escape"});
            lastAction = seconds + 1.5;  // a while to answer before the next press
            break;
        }
        case Menu:
            if (Count(lines, "GUIManager::UnRegister : item unregistered", loaded) > unregistered) {
                step = Closed;
                return true;
            }
            if (seconds - missionSince > 25.0) return true;
            Click(320, 378);
            break;
        case Closed: break;
        }
        return false;
    };
    const int code = RunExecutable({}, 240, options);

    EXPECT_EQ(step, Closed) << "stopped at step " << step << " (3: Escape opened no menu)";
    EXPECT_EQ(code, 0);
    const std::vector<std::string> lines = Log();
    ExpectLinesInOrder(lines, {"D3DClass::CreateDevice - D3D has now been fully initialised", kLevelLoaded,
                               "D3DClass::~D3DClass"});
    ExpectClosedCleanly(lines);
}

// The choice is made once: the next start goes to the intro without the
// dialog, and the command line "cfg" brings it back (Escape cancels it there,
// which ends the run before any device and keeps the stored choice).
TEST_F(RunGameOnXDisplayTest, TheDialogsChoiceIsKeptAndCfgBringsTheDialogBack) {
    bool dialogSeen = false;
    options.whileRunning = EveryQuarterSecond([&] {
        if (DialogShown()) {
            dialogSeen = true;
            Keys({"w", "Return"});
        }
        return MainMenuUp(Log());
    });
    ASSERT_EQ(RunExecutable({}, 120, options), 0);
    EXPECT_TRUE(dialogSeen);
    // The last of 640 x 480, 800 x 600 and 1024 x 768 in 16 and 32 bits, windowed.
    const std::string stored("\x05\0\0\0\x01\0", 6);
    EXPECT_EQ(folder.ReadFile("ScreenMode.ini"), stored);

    dialogSeen = false;
    options.whileRunning = EveryQuarterSecond([&] {
        dialogSeen |= DialogShown();
        return MainMenuUp(Log());
    });
    EXPECT_EQ(RunExecutable({}, 120, options), 0);
    EXPECT_FALSE(dialogSeen);
    EXPECT_TRUE(DeviceMade(Log()));
    ExpectClosedCleanly(Log());

    dialogSeen = false;
    options.whileRunning = EveryQuarterSecond([&] {
        if (DialogShown()) {
            dialogSeen = true;
            Keys({"Escape"});
        }
        return false;
    });
    EXPECT_EQ(RunExecutable({"cfg"}, 120, options), 0);
    EXPECT_TRUE(dialogSeen);
    EXPECT_FALSE(DeviceMade(Log()));
    ExpectClosedCleanly(Log());
    EXPECT_EQ(folder.ReadFile("ScreenMode.ini"), stored);
}

}  // namespace
