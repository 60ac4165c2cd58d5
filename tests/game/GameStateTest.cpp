/*
 * Checks the status machine that a game state loads through, the defaults of a session, and the
 * rule that picks the stage after the current one. One table of load steps, each with the status
 * it leaves and the status it reaches, serves two tests: the first tries each step from every
 * status, the second runs the table in order on a fresh state. The stage rule is a plain function,
 * so its test feeds it stage numbers directly, including two that name no stage.
 */
#include "game/GameShell.h"
#include "game/GameState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Overrides nothing but the two empty calls, so the load steps under test are GameState's own.
struct PlainState : GameState {
    void Update(float) override {}
    void Render() override {}
};

struct Step {
    const char* name;
    std::function<bool(GameState&)> call;
    int from;  // the one status the step starts from
    int to;
};

// Row order matters: each row ends in the status the next one starts from, which lets the
// fresh-state test run the table straight through.
const Step kSteps[] = {
    {"LoadStart", [](GameState& s) { return s.LoadStart(); }, GameState::New, GameState::LoadStarted},
    {"LoadContinue", [](GameState& s) { return s.LoadContinue(); }, GameState::LoadStarted, GameState::Loaded},
    {"LoadComplete", [](GameState& s) { return s.LoadComplete(); }, GameState::Loaded, GameState::Ready},
    {"Begin", [](GameState& s) { return s.Begin(); }, GameState::Ready, GameState::Running},
};

TEST(GameStateTest, EachLoadStepMovesOnlyFromItsOwnStatus) {
    for (const Step& step : kSteps) {
        for (int status = GameState::New; status <= GameState::Finished; ++status) {
            SCOPED_TRACE(std::string(step.name) + " from status " + std::to_string(status));
            PlainState state;
            state.status = status;
            bool moved = step.call(state);
            EXPECT_EQ(moved, status == step.from);
            // A refused step must also leave the status alone, not just return false.
            EXPECT_EQ(state.Status(), status == step.from ? step.to : status);
        }
    }
}

TEST(GameStateTest, FreshStateIsNewAndProceeds) {
    PlainState state;
    EXPECT_EQ(state.Status(), GameState::New);
    EXPECT_TRUE(state.proceed);
    EXPECT_EQ(state.time, 0.0f);
    // The four steps in order take a fresh state to Running.
    for (const Step& step : kSteps) EXPECT_TRUE(step.call(state)) << step.name;
    EXPECT_EQ(state.Status(), GameState::Running);
}

TEST(GameStateTest, SessionStartsWithItsDocumentedValues) {
    GameSession session;
    EXPECT_EQ(session.musicVolume, -5000);
    EXPECT_EQ(session.adapter, 0);
    EXPECT_FALSE(session.exitRequested);
    EXPECT_FALSE(session.campaignFilePending);
    EXPECT_TRUE(session.savedGameFile.empty());
}

TEST(GameStageTest, NextStageFollowsTheStageAndTheProceedFlag) {
    struct Case {
        int current;
        bool proceed;
        bool known;
        GAMESTAGE next;
    };
    const Case cases[] = {
        {GS_NONE, true, true, GS_INTRO},
        {GS_INTRO, true, true, GS_MAINMENU},
        {GS_MAINMENU, true, true, GS_CAMPAIGN},
        {GS_CAMPAIGN, true, true, GS_INGAME},
        {GS_CAMPAIGN, false, true, GS_MAINMENU},
        {GS_INGAME, true, true, GS_CAMPAIGN},
        {GS_INGAME, false, true, GS_CAMPAIGN},
        {5, true, false, GS_NONE},
        {-1, true, false, GS_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.current) + (c.proceed ? " proceeding" : " not proceeding"));
        GAMESTAGE next = GS_NONE;
        // For 5 and -1 only the false result is checked, not what is left in next.
        EXPECT_EQ(NextGameStage(c.current, c.proceed, &next), c.known);
        if (c.known) {
            EXPECT_EQ(next, c.next);
        }
    }
}

}  // namespace
