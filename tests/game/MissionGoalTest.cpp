/*
 * Fixed tables of goals and player counts go through the goal rules, with no display or game
 * session behind them. A single goal is judged first, then a whole mission from its clock, success
 * goals and failure goals, and last the words that name a goal's class. Each table row holds its
 * own expected result, so a changed rule shows up as named rows rather than as one broken mission.
 */
#include "game/MissionGoal.h"

#include <gtest/gtest.h>

namespace {

using G = MissionGoal;

// The values are handed on by position, and four of them are plain ints, so counts put in the
// wrong order would still compile.
GoalPlayerCounts Player(int buildingsBuilt, int numBuildings, int unitsBuilt, int numUnits, float resource) {
    return {buildingsBuilt, numBuildings, unitsBuilt, numUnits, resource};
}

TEST(MissionGoalTest, EachClassIsMetAsItsPlayerStands) {
    // A goal's second value is an index into this list. Player 0 built nothing, so having nothing
    // left is no defeat; player 1 built 3 buildings and 5 units and has 0 left, which is. The
    // 499.9 must stay under a goal of 500, so rounding the store to an int would show.
    const std::vector<GoalPlayerCounts> players = {
        Player(0, 0, 0, 0, 0.0f),      // 0: never had anything
        Player(3, 0, 5, 0, 499.9f),    // 1: lost everything it built
        Player(1, 1, 1, 1, 500.0f),    // 2: still standing, exactly 500 stored
    };
    struct Case {
        const char* what;
        MissionGoal goal;
        bool met;
    } cases[] = {
        {"buildings of a player who never built one", {G::DestroyAllBuildings, 0, 0}, false},
        {"units of a player who never had one", {G::DestroyAllUnits, 0, 0}, false},
        {"buildings all lost", {G::DestroyAllBuildings, 1, 0}, true},
        {"units all lost", {G::DestroyAllUnits, 1, 0}, true},
        {"buildings still standing", {G::DestroyAllBuildings, 2, 0}, false},
        {"units still standing", {G::DestroyAllUnits, 2, 0}, false},
        {"buildings of an index past the list", {G::DestroyAllBuildings, 3, 0}, true},
        {"units of a negative index", {G::DestroyAllUnits, -1, 0}, true},
        {"exactly the stored amount", {G::StoredResource, 2, 500}, true},
        {"just under the stored amount", {G::StoredResource, 1, 500}, false},
        {"stored amount of no player", {G::StoredResource, 7, 0}, false},
        {"cannot_build of a player", {G::CannotBuild, 0, 0}, false},
        {"cannot_build of no player", {G::CannotBuild, 9, 0}, false},
    };
    // An index outside the list counts as a destroyed player, yet never as one who has stored
    // enough, even when the amount asked for is 0.
    for (const Case& c : cases) EXPECT_EQ(IsGoalMet(c.goal, players), c.met) << c.what;
}

TEST(MissionGoalTest, NothingIsDecidedBeforeThirtySeconds) {
    // One unit built and none left: the goal is met from the start, so only the clock can hold the
    // outcome back.
    const std::vector<GoalPlayerCounts> players = {Player(1, 0, 1, 0, 0.0f)};
    const std::vector<MissionGoal> metGoal = {{G::DestroyAllUnits, 0, 0}};
    EXPECT_EQ(JudgeMission(29.99f, metGoal, {}, players), MissionOutcome::Undecided);
    // The same met goal now stands as a failure goal, which has to wait for the clock as well.
    EXPECT_EQ(JudgeMission(29.99f, {}, metGoal, players), MissionOutcome::Undecided);
    EXPECT_EQ(JudgeMission(30.0f, metGoal, {}, players), MissionOutcome::Won);
}

TEST(MissionGoalTest, SuccessNeedsEveryGoalAndWinsOverFailure) {
    // Player 0 holds 100, which meets a goal of 50 and misses one of 1000. Player 1 had one unit
    // and lost it, so enemyGone is met.
    const std::vector<GoalPlayerCounts> players = {Player(1, 1, 1, 1, 100.0f), Player(1, 0, 1, 0, 0.0f)};
    const MissionGoal enemyGone = {G::DestroyAllUnits, 1, 0};
    const MissionGoal richEnough = {G::StoredResource, 0, 1000};
    const MissionGoal humanBroke = {G::StoredResource, 0, 50};  // met: as a failure it loses
    const MissionGoal never = {G::CannotBuild, 0, 0};
    struct Case {
        const char* what;
        std::vector<MissionGoal> success, failure;
        MissionOutcome outcome;
    } cases[] = {
        {"no success goals: won at once", {}, {humanBroke}, MissionOutcome::Won},
        {"every success goal met, a failure met too", {enemyGone}, {humanBroke}, MissionOutcome::Won},
        {"one success goal of two unmet, a failure met", {enemyGone, richEnough}, {humanBroke}, MissionOutcome::Lost},
        {"success unmet, no failure met", {richEnough}, {never}, MissionOutcome::Undecided},
        {"cannot_build as failure never ends it", {never}, {never}, MissionOutcome::Undecided},
    };
    // 40 seconds is past the 30-second wait, so the goals alone decide. An empty success list
    // counts as fully met, and success is settled before any failure goal can lose the mission.
    for (const Case& c : cases) EXPECT_EQ(JudgeMission(40.0f, c.success, c.failure, players), c.outcome) << c.what;
}

TEST(MissionGoalTest, ClassTextsAreTheCampaignFilesWords) {
    const char* texts[] = {"destroy_all_buildings", "destroy_all_units", "stored_resource", "cannot_build"};
    for (int i = 0; i < 4; ++i) {
        // Starting from -1 makes a call that returns true without writing a class fail, even for
        // the first text, whose class is 0.
        int goalClass = -1;
        EXPECT_TRUE(GoalClassFromText(texts[i], &goalClass));
        // The position in the list is the class number, so the order of the texts matters as much
        // as their spelling.
        EXPECT_EQ(goalClass, i);
    }
    int unused = 0;
    // The match is exact: other capitals, a trailing space, a number or an empty text are all
    // refused.
    for (const char* bad : {"", "Destroy_All_Units", "stored_resource ", "4"})
        EXPECT_FALSE(GoalClassFromText(bad, &unused)) << bad;
    EXPECT_FALSE(GoalClassFromText(nullptr, &unused));
}

}  // namespace
