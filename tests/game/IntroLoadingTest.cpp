/*
 * Drives the intro and the loading screen without a main loop or any drawing: the tests set a
 * status or take the load steps, pass in frame times by hand and read back time and status. The
 * intro is checked for its two-second limit and its escape key. The loading screen is checked for
 * its clock and for the position and colour of its moving block, which are worked out from a time
 * or a step alone.
 */
#include "game/GameStateIntroScreen.h"
#include "game/GameStateLoadingScreen.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the screen. The four arguments after keys can be null because no test here
// renders.
GameStateIntroScreen* MakeIntro() { return new GameStateIntroScreen(keys, nullptr, nullptr, nullptr, nullptr); }

// The first two updates add up to 1.99 seconds, just short of the end; the third would make 2.49.
TEST(IntroScreenTest, RunsTwoSecondsThenFinishes) {
    std::unique_ptr<GameStateIntroScreen> intro(MakeIntro());
    intro->status = GameState::Running;
    intro->Update(1.0f);
    EXPECT_FLOAT_EQ(intro->time, 1.0f);
    intro->Update(0.99f);
    EXPECT_EQ(intro->Status(), GameState::Running);
    intro->Update(0.5f);  // overshoots: held at two seconds
    EXPECT_FLOAT_EQ(intro->time, 2.0f);
    EXPECT_EQ(intro->Status(), GameState::Finished);
    intro->Update(1.0f);  // finished: time stands still
    EXPECT_FLOAT_EQ(intro->time, 2.0f);
}

TEST(IntroScreenTest, TimeAdvancesOnlyWhileRunningOrClosing) {
    for (int status = GameState::New; status <= GameState::Finished; ++status) {
        SCOPED_TRACE("status " + std::to_string(status));
        std::unique_ptr<GameStateIntroScreen> intro(MakeIntro());
        intro->status = status;
        intro->Update(0.25f);
        bool moves = status == GameState::Running || status == GameState::Closing;
        EXPECT_FLOAT_EQ(intro->time, moves ? 0.25f : 0.0f);
        // A quarter second is far from the two-second limit, so even a running intro must keep its
        // status.
        EXPECT_EQ(intro->Status(), status);
    }
}

TEST(IntroScreenTest, EscapeSkipsOnlyWhileRunning) {
    for (int status = GameState::New; status <= GameState::Finished; ++status) {
        SCOPED_TRACE("status " + std::to_string(status));
        std::unique_ptr<GameStateIntroScreen> intro(MakeIntro());
        intro->status = status;
        // Another key goes first, to show that it does not skip the intro even while it runs.
        intro->ProcessKeyDown(VK_RETURN);
        EXPECT_EQ(intro->Status(), status);
        intro->ProcessKeyDown(VK_ESCAPE);
        EXPECT_EQ(intro->Status(), status == GameState::Running ? GameState::Finished : status);
    }
}

TEST(IntroScreenTest, LoadStepsAndBeginTakeItToRunning) {
    std::unique_ptr<GameStateIntroScreen> intro(MakeIntro());
    EXPECT_TRUE(intro->LoadStart());
    EXPECT_TRUE(intro->LoadContinue());
    EXPECT_TRUE(intro->LoadComplete());
    EXPECT_TRUE(intro->Begin());
    EXPECT_EQ(intro->Status(), GameState::Running);
    // A second Begin is refused, as the state has already left Ready.
    EXPECT_FALSE(intro->Begin());
}

TEST(LoadingScreenTest, BlockStepsTwelveTimesASecondAcrossTwentyPlaces) {
    struct Case {
        float time;
        unsigned int step;
        uint32_t colour;
    };
    // The step is the whole part of time * 12, modulo 20: 20.5 / 12 seconds gives 20, which wraps
    // to 0, and 6000 seconds give 72000, again 0. The half steps keep float rounding away from a
    // step's edge.
    const Case cases[] = {
        {0.0f, 0, 0xff00fa00},     // green at the left
        {0.5f, 6, 0xff96fa00},     // red 150, green 250
        {10.5f / 12, 10, 0xfffafa00},  // yellow in the middle
        {11.5f / 12, 11, 0xfffac800},
        {19.5f / 12, 19, 0xfffa0000},  // red at the right
        {20.5f / 12, 0, 0xff00fa00},   // and round again
        // An hour and a half on this screen: no overflow of the step count.
        {6000.0f, 0, 0xff00fa00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time));
        EXPECT_EQ(GameStateLoadingScreen::BlockStep(c.time), c.step);
        EXPECT_EQ(GameStateLoadingScreen::BlockColour(c.step), c.colour);
    }
}

TEST(LoadingScreenTest, TimeGrowsWhileRunning) {
    GameStateLoadingScreen screen(keys, nullptr, nullptr, nullptr, nullptr);
    screen.Update(1.0f);
    EXPECT_FLOAT_EQ(screen.time, 0.0f);  // not yet running
    screen.LoadStart();
    screen.LoadContinue();
    screen.LoadComplete();
    screen.Begin();
    screen.Update(0.25f);
    screen.Update(0.25f);
    EXPECT_FLOAT_EQ(screen.time, 0.5f);
}

}  // namespace
