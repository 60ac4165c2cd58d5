// Goal classes and the judge of a mission's outcome.
#include "game/MissionGoal.h"

#include <cstring>

namespace {

// The position in this table is the goal class, so the order must match MissionGoal::Class.
constexpr const char* kClassTexts[] = {"destroy_all_buildings", "destroy_all_units", "stored_resource",
                                       "cannot_build"};
constexpr float kFirstJudgement = 30.0f;  // seconds of game time

}  // namespace

// The match is exact, case included; on false the output is left untouched.
bool GoalClassFromText(const char* text, int* goalClass) {
    if (!text) return false;
    for (int i = 0; i < int(std::size(kClassTexts)); ++i)
        if (strcmp(text, kClassTexts[i]) == 0) {
            *goalClass = i;
            return true;
        }
    return false;
}

bool IsGoalMet(const MissionGoal& goal, const std::vector<GoalPlayerCounts>& players) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    const bool exists = goal.player >= 0 && size_t(goal.player) < players.size();
    const GoalPlayerCounts* p = exists ? &players[size_t(goal.player)] : nullptr;
    switch (goal.goalClass) {
    // A player who is not in the list counts as destroyed. One who is must have built something
    // first, so a player yet to place a building does not meet the goal.
    case MissionGoal::DestroyAllBuildings: return !p || (p->buildingsBuilt >= 1 && p->numBuildings == 0);
    case MissionGoal::DestroyAllUnits: return !p || (p->unitsBuilt >= 1 && p->numUnits == 0);
    case MissionGoal::StoredResource: return p && p->resource >= float(goal.amount);
    default: return false;  // cannot_build is never met
    }
}

int CountMetGoals(const std::vector<MissionGoal>& goals, const std::vector<GoalPlayerCounts>& players) {
    int met = 0;
    for (const MissionGoal& goal : goals)
        if (IsGoalMet(goal, players)) ++met;
    return met;
}

MissionOutcome JudgeMission(float gameTime, const std::vector<MissionGoal>& success,
                            const std::vector<MissionGoal>& failure, const std::vector<GoalPlayerCounts>& players) {
    if (gameTime < kFirstJudgement) return MissionOutcome::Undecided;
    // With an empty list 0 equals 0, a win. A cannot_build goal among the success goals rules a
    // win out, as it never counts as met.
    if (CountMetGoals(success, players) == int(success.size())) return MissionOutcome::Won;
    if (CountMetGoals(failure, players) > 0) return MissionOutcome::Lost;
    return MissionOutcome::Undecided;
}
