// The in-game menu on a loaded mission: Escape opens it over the paused
// world, "Return to game" closes it, and its system page saves once per
// opening, leaves the mission or ends the run.
#include "engine/D3DClass.h"
#include "game/frontend/InGameMenuDlg.h"
#include "game/frontend/OptionMenuDlg.h"
#include "game/frontend/SystemMenuDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/GUIMultiDialog.h"
#include "platform/testing.h"
#include "tests/game/InGameFixture.h"
#include "tests/support/PngFile.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test drives the menu through injected Escape keys and clicks, then checks four places for
// the effect: the GUI's window list, the mission's status, the game session and the save folder. A
// menu pointer is good for one opening only, so after a close the tests fetch it again with
// Menu().
class InGameMenuTest : public InGameTest {
protected:
    void SetUp() override {
        InGameTest::SetUp();
        // A second apart, so two clicks at one place never make a double click.
        platform::testing::SetTickSource([tick = DWORD(0)]() mutable { return tick += 1000; });
        // A fatal failure here makes gtest skip the test body, so the tests can use mission
        // without a null check; TearDown still runs.
        ASSERT_NE(Load("data\\campaign\\mission_1.sav"), nullptr);
    }
    void TearDown() override {
        // The base class tears down first, while the test clock is still installed.
        InGameTest::TearDown();
        platform::testing::SetTickSource(nullptr);
    }
    // Press and release are both injected before the messages are dispatched, so callers can check
    // the result as soon as this returns, with no frame run.
    static void Escape() {
        platform::testing::InjectKey(d3d->GetMainWindow(), 27, true);
        platform::testing::InjectKey(d3d->GetMainWindow(), 27, false);
        DispatchMessages();
    }
    // Looks only at the last window in the list, the topmost one; null if the list is empty or
    // something else is on top.
    InGameMenuDlg* Menu() const {
        if (mission->GUI->GetWindows().empty()) return nullptr;
        return dynamic_cast<InGameMenuDlg*>(mission->GUI->GetWindows().back());
    }
    // Searches the whole list, so a second menu is counted wherever it lies.
    size_t Menus() const {
        size_t n = 0;
        for (GUIWindow* window : mission->GUI->GetWindows()) n += dynamic_cast<InGameMenuDlg*>(window) != nullptr;
        return n;
    }
    static size_t SavedGames() {
        size_t n = 0;
        // directory_iterator throws if "save" is missing or is a plain file, so both cases count
        // as 0. The exact extension match keeps campaign.s_v out of the count.
        if (fs::is_directory("save"))
            for (const auto& entry : fs::directory_iterator("save")) n += entry.path().extension() == ".sav";
        return n;
    }
};

TEST_F(InGameMenuTest, EscapeOpensTheSystemPageOverThePausedMission) {
    Escape();
    InGameMenuDlg* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(mission->Status(), GameState::Paused);
    EXPECT_EQ(mission->GUI->captureWindow, menu);
    EXPECT_TRUE(mission->GUI->modal);
    EXPECT_EQ(menu->pages->activePage, InGameMenuDlg::SYSTEM_PAGE);
    EXPECT_TRUE(menu->systemPage->visible);
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it.
    for (GUIWindow* page : {static_cast<GUIWindow*>(menu->soundPage), static_cast<GUIWindow*>(menu->graphicsPage),
                            static_cast<GUIWindow*>(menu->gameplayPage)})
        EXPECT_FALSE(page->visible);
    // The pages fill the page area, each over its own colour with its caption.
    const struct {
        GUIWindow* page;
        DWORD background;
        const char* caption;
    } pages[] = {{menu->systemPage, 0xb4aa11aa, "System options"},
                 {menu->soundPage, 0xa000ff00, "Sound options"},
                 {menu->graphicsPage, 0xa00000ff, "Graphics options"},
                 {menu->gameplayPage, 0xa0ffc800, "Gameplay options"}};
    for (const auto& p : pages) {
        EXPECT_EQ(p.page->backgroundColour, p.background);
        EXPECT_EQ(std::string(p.page->GetChild(1)->GetText()), p.caption);
        EXPECT_FLOAT_EQ(p.page->width, 1.0f);
        EXPECT_FLOAT_EQ(p.page->height, 1.0f);
    }
    EXPECT_FALSE(menu->systemPage->notice->visible);
    // In fractions of the screen: 0.3 + 0.4 / 2 = 0.5, so the menu is centred horizontally.
    EXPECT_FLOAT_EQ(menu->screenX, 0.3f);
    EXPECT_FLOAT_EQ(menu->screenWidth, 0.4f);

    Escape();  // only while Running: no second menu
    EXPECT_EQ(Menus(), 1u);

    // The back buffer holds the menu only after a frame is drawn. The picture is saved for
    // viewing, not compared.
    RenderFrame();
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &w, &h));
    EXPECT_TRUE(testsupport::SavePng(testsupport::ScreenshotPath("in-game-menu"), pixels, w, h));

    ClickCentreOf(menu->returnButton);
    EXPECT_EQ(Menus(), 0u);
    EXPECT_EQ(mission->Status(), GameState::Running);
    EXPECT_EQ(mission->GUI->captureWindow, nullptr);
    EXPECT_FALSE(mission->GUI->modal);
    // Opening again also shows that the mission, back in Running, reacts to Escape once more.
    Escape();
    EXPECT_EQ(Menus(), 1u) << "a fresh menu at each opening";
}

TEST_F(InGameMenuTest, SaveGameSavesOncePerOpening) {
    Escape();
    InGameMenuDlg* menu = Menu();
    ASSERT_NE(menu, nullptr);
    SystemMenuDlg* page = menu->systemPage;
    ClickCentreOf(page->saveButton);
    EXPECT_EQ(SavedGames(), 1u);
    EXPECT_TRUE(fs::exists("save/00000000.sav"));
    EXPECT_TRUE(page->notice->visible);
    EXPECT_EQ(std::string(page->notice->GetText()), SystemMenuDlg::kSavedText);
    EXPECT_FALSE(page->saveButton->enabled);
    EXPECT_EQ(page->saveButton->textColour, SystemMenuDlg::kGreyText);
    ClickCentreOf(page->saveButton);
    EXPECT_EQ(SavedGames(), 1u) << "the disabled button is never hit";
    EXPECT_EQ(mission->Status(), GameState::Paused);

    ClickCentreOf(menu->returnButton);
    Escape();
    // page still points into the closed menu, hence the new lookup. The new menu's button is
    // enabled again, and the second save takes the next number, 00000001, leaving the first file
    // in place.
    ClickCentreOf(Menu()->systemPage->saveButton);
    EXPECT_EQ(SavedGames(), 2u);
    EXPECT_TRUE(fs::exists("save/00000001.sav"));
}

TEST_F(InGameMenuTest, ASaveThatCannotBeWrittenSaysSoAndLeavesTheButton) {
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // save is tried. It must come before any save, as a file cannot be opened under the name of an
    // existing folder.
    std::ofstream("save") << "a file where the folder would go";
    Escape();
    SystemMenuDlg* page = Menu()->systemPage;
    ClickCentreOf(page->saveButton);
    EXPECT_TRUE(page->notice->visible);
    EXPECT_EQ(std::string(page->notice->GetText()), SystemMenuDlg::kNotSavedText);
    EXPECT_TRUE(page->saveButton->enabled);
    EXPECT_NE(page->saveButton->textColour, SystemMenuDlg::kGreyText);
}

TEST_F(InGameMenuTest, ExitMissionCountsAsFailedAndLeavesTheMenuToTheGUI) {
    Escape();
    ClickCentreOf(Menu()->systemPage->exitMissionButton);
    EXPECT_EQ(mission->Status(), GameState::Finished);
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\campaign.s_v");
    EXPECT_NE(folder.ReadFile("save/campaign.s_v").find("mission_status=\"failed\""), std::string::npos);
    EXPECT_FALSE(GameState::TheGameSession.exitRequested);
    // The click ends the mission but leaves its menu in the window list, so the menu is still
    // there for DestroyObjects to delete.
    EXPECT_EQ(Menus(), 1u);
    mission->DestroyObjects();  // the GUI deletes the menu, which must not revive the mission
    EXPECT_EQ(mission->Status(), GameState::Finished);
}

TEST_F(InGameMenuTest, ExitGameEndsTheRun) {
    Escape();
    ClickCentreOf(Menu()->systemPage->exitGameButton);
    EXPECT_EQ(mission->Status(), GameState::Finished);
    EXPECT_TRUE(GameState::TheGameSession.exitRequested);
    // The click only finishes the mission and sets the request; the window is gone once a frame
    // has acted on them.
    RunFrame();
    EXPECT_FALSE(IsWindow(d3d->GetMainWindow()));
}

}  // namespace
