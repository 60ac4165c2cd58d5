// The main menu: its fades of picture, music and cursor, the picture it
// draws, and each button's road, clicked through the window procedure.
#include "game/GameStateCampaign.h"
#include "game/GameStateLoadingScreen.h"
#include "game/GameStateMainMenu.h"
#include "game/frontend/LoadDlg.h"
#include "game/frontend/MainMenuDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace {

using frontendtest::FrontEndTest;

// Button centres in GUI coordinates.
constexpr float kNewGameY = 0.625f, kLoadY = 0.525f, kExitY = 0.325f;

TEST(FrontEndScreenTest, FontHeightFollowsTheBackBuffer) {
    const struct {
        float w, h;
        unsigned long height;
    } cases[] = {{1024, 768, 12}, {1280, 1024, 16}, {640, 480, 8}, {320, 256, 4}, {0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(GameStateFrontEnd::FontHeight(c.w, c.h), c.height) << c.w << "x" << c.h;
}

TEST(FrontEndScreenTest, BlackComesOffOverTwoSecondsAndBackOverTheSecondOfClosing) {
    const struct {
        float time, fade;
        bool closing;
        int alpha;
    } cases[] = {{0.0f, 0.0f, false, 255}, {1.0f, 0.0f, false, 127}, {1.5f, 0.0f, false, 63},
                 {2.0f, 0.0f, false, 0},   {9.0f, 0.0f, false, 0},   {3.0f, 0.0f, true, 0},
                 {3.0f, 0.5f, true, 127},  {3.0f, 1.2f, true, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(GameStateFrontEnd::FadeAlpha(c.time, c.fade, c.closing), c.alpha)
            << c.time << " " << c.fade << " " << c.closing;
}

class MainMenuTest : public FrontEndTest {
protected:
    GameStateMainMenu* Menu() { return Make<GameStateMainMenu>(); }
};

TEST_F(MainMenuTest, MusicComesInOverASecondAndTheCursorShowsFromOneAndAQuarter) {
    GameStateMainMenu* menu = Menu();
    EXPECT_FALSE(CursorShown());
    menu->Update(0.5f);
    EXPECT_EQ(player->Volume(), -1500 - 5000);
    menu->Update(0.5f);
    EXPECT_EQ(player->Volume(), -1500);
    menu->Update(0.25f);  // shown or hidden by the time before the update: 1.0
    EXPECT_FALSE(CursorShown());
    menu->Update(0.1f);  // 1.25
    EXPECT_TRUE(CursorShown());
    Run(menu, 5.0f);
    EXPECT_TRUE(CursorShown()) << "a setting, not a count that runs up";
    ShowCursor(FALSE);
    EXPECT_FALSE(CursorShown());
    ShowCursor(TRUE);
}

TEST_F(MainMenuTest, ThePictureComesOutOfBlack) {
    GameStateMainMenu* menu = Menu();
    Draw();
    SavePicture("main-menu-at-0s");
    EXPECT_EQ(Brightness(At(0.5f, kNewGameY)), 0);
    EXPECT_EQ(Brightness(At(0.05f, 0.05f)), 0);

    Run(menu, 1.0f);
    Draw();
    const int half = Brightness(At(0.05f, 0.05f));

    Run(menu, 1.5f);
    Draw();
    SavePicture("main-menu");
    const int full = Brightness(At(0.05f, 0.05f));
    EXPECT_GT(full, 150) << "the metal";
    EXPECT_NEAR(half, full / 2, full / 8 + 3);

    // The buttons green, their panel grey, the title picture in its place.
    for (float y : {kNewGameY, kLoadY, kExitY}) {
        const auto c = At(0.42f, y);
        EXPECT_GT(c[1], c[0] + 40) << y;
        EXPECT_GT(c[1], c[2] + 40) << y;
    }
    const auto panel = At(0.5f, 0.44f);  // the empty fourth place
    EXPECT_NEAR(panel[0], panel[1], 12);
    EXPECT_NEAR(panel[1], panel[2], 12);
    EXPECT_NE(At(0.5f, 0.9f), At(0.05f, 0.9f)) << "the splash over the metal";
}

TEST_F(MainMenuTest, ClicksReachTheButtonsOnlyFromOneSecondOn) {
    GameStateMainMenu* menu = Menu();
    Run(menu, 0.9f);
    Click(0.5f, kNewGameY);
    EXPECT_EQ(menu->Status(), GameState::Running);
    Run(menu, 0.2f);
    GameState::TheGameSession.savedGameFile = "save\\00000003.sav";
    GameState::TheGameSession.campaignFilePending = true;
    Click(0.5f, kNewGameY);
    EXPECT_EQ(menu->Status(), GameState::Closing);
    EXPECT_TRUE(menu->proceed);
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "");
    EXPECT_FALSE(GameState::TheGameSession.campaignFilePending);

    // Closing: further clicks reach nothing; the picture (all there as
    // Closing begins) and the music go in a second.
    Draw();
    const int shown = Brightness(At(0.05f, 0.05f));
    Click(0.5f, kExitY);
    EXPECT_FALSE(GameState::TheGameSession.exitRequested);
    menu->Update(0.5f);
    EXPECT_EQ(player->Volume(), -1500 - 5000);
    Draw();
    EXPECT_NEAR(Brightness(At(0.05f, 0.05f)), shown / 2, shown / 8 + 3);
    menu->Update(0.5f);
    EXPECT_EQ(menu->Status(), GameState::Closing) << "finished once past the second";
    menu->Update(0.05f);
    EXPECT_EQ(menu->Status(), GameState::Finished);
}

// Each button's road through the main loop once the fade is over.
TEST_F(MainMenuTest, NewGameLeadsToTheCampaignAndExitEndsTheRun) {
    LoadState = new GameStateLoadingScreen(keys, d3d, PRS, nullptr, player);  // shutdown deletes it
    TakeThroughLoadSteps(LoadState);
    for (bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "Exit game" : "Start new game");
        GameState::TheGameSession.exitRequested = false;
        auto* menu = new GameStateMainMenu(keys, d3d, PRS, nullptr, player);
        TakeThroughLoadSteps(menu);
        CurrentState = menu;
        GS = GS_MAINMENU;
        Run(menu, 1.5f);
        Click(0.5f, exit ? kExitY : kNewGameY);
        EXPECT_EQ(GameState::TheGameSession.exitRequested, exit);
        Run(menu, 1.1f);
        ASSERT_EQ(menu->Status(), GameState::Finished);
        RunFrame();
        if (exit) {
            EXPECT_FALSE(IsWindow(d3d->GetMainWindow()));
            CurrentState = nullptr;
            delete menu;
            return;
        }
        // The finished menu is deleted; the campaign state loads behind the loading screen.
        EXPECT_EQ(GS, GS_CAMPAIGN);
        EXPECT_NE(dynamic_cast<GameStateCampaign*>(NewState), nullptr);
        EXPECT_EQ(CurrentState, LoadState);
        JoinLoaderThread();
        delete NewState;
        NewState = nullptr;
        CurrentState = nullptr;
    }
}

TEST_F(MainMenuTest, TheLoadDialogIsModalOverTheMenuUntilCancelled) {
    GameStateMainMenu* menu = Menu();
    Run(menu, 1.5f);
    Click(0.5f, kLoadY);
    ASSERT_EQ(menu->GUI->GetWindows().size(), 2u);
    auto* load = dynamic_cast<LoadDlg*>(menu->GUI->GetWindows().back());
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(menu->GUI->captureWindow, load);
    EXPECT_TRUE(menu->GUI->modal);
    EXPECT_TRUE(log.Has("MainMenuDlg::OnLoad"));
    Draw();
    SavePicture("main-menu-load-dialog");

    Click(0.5f, kExitY);  // under the dialog's lower edge, on the menu's button
    EXPECT_FALSE(GameState::TheGameSession.exitRequested) << "swallowed by the modal dialog";
    EXPECT_EQ(menu->Status(), GameState::Running);

    // A press on Cancel, then the release: the dialog goes and leaves the manager clean.
    Click(0.3f + 0.4f * 0.725f, 0.2f + 0.65f * 0.0625f);
    ASSERT_EQ(menu->GUI->GetWindows().size(), 1u);
    EXPECT_EQ(menu->GUI->captureWindow, nullptr);
    EXPECT_FALSE(menu->GUI->modal);

    // The menu's buttons work again, by the manager's list order; the
    // dialog opened again is modal again.
    Click(0.5f, kLoadY);
    ASSERT_EQ(menu->GUI->GetWindows().size(), 2u);
    EXPECT_EQ(menu->GUI->captureWindow, menu->GUI->GetWindows().back());
    EXPECT_TRUE(menu->GUI->modal);
    delete menu->GUI->GetWindows().back();
    EXPECT_EQ(menu->GUI->captureWindow, nullptr);

    // Not modal any more, a press makes the button the capture window; the
    // dialog deleted meanwhile takes the capture with it.
    InjectButton(true, 0.5f, kExitY);
    auto* dialog = dynamic_cast<MainMenuDlg*>(menu->GUI->GetWindows().front());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(menu->GUI->captureWindow, static_cast<GUIWindow*>(dialog->exitButton));
    InjectButton(false, 0.5f, kExitY);
    EXPECT_TRUE(GameState::TheGameSession.exitRequested);
    EXPECT_EQ(menu->Status(), GameState::Closing);
    EXPECT_EQ(menu->GUI->captureWindow, nullptr);

    GameState::TheGameSession.exitRequested = false;
    menu->status = GameState::Running;
    InjectButton(true, 0.5f, kExitY);
    ASSERT_EQ(menu->GUI->captureWindow, static_cast<GUIWindow*>(dialog->exitButton));
    delete dialog;
    EXPECT_EQ(menu->GUI->captureWindow, nullptr);
    EXPECT_FALSE(menu->GUI->modal);
    EXPECT_TRUE(menu->GUI->GetWindows().empty());
    InjectButton(false, 0.5f, kExitY);  // the release finds nobody
    EXPECT_FALSE(GameState::TheGameSession.exitRequested);
}

}  // namespace
