// A mission's goals and how they are judged. A goal names a player by its
// index in the mission's player list; the judge sees each player through the
// few counts a goal asks about, so it needs no world to be tested.
#pragma once

#include <vector>

struct MissionGoal {
    enum Class : int {
        DestroyAllBuildings = 0,
        DestroyAllUnits = 1,
        StoredResource = 2,
        CannotBuild = 3,
    };
    int goalClass = DestroyAllBuildings;
    int player = 0;
    int amount = 0;  // only stored_resource uses it
};

// What a goal may ask of a player at the moment of judging.
struct GoalPlayerCounts {
    int buildingsBuilt = 0;  // ever placed
    int numBuildings = 0;    // owned now, mines included
    int unitsBuilt = 0;
    int numUnits = 0;
    float resource = 0.0f;  // stored
};

// The class of a goal's "class" text; false for any other text (or none).
bool GoalClassFromText(const char* text, int* goalClass);

// Whether the goal is met; an index outside the list names no player.
bool IsGoalMet(const MissionGoal& goal, const std::vector<GoalPlayerCounts>& players);
// The number of goals of the list that are met.
int CountMetGoals(const std::vector<MissionGoal>& goals, const std::vector<GoalPlayerCounts>& players);

enum class MissionOutcome { Undecided, Won, Lost };

// Nothing is decided before 30 s of game time. Then the mission is won when
// every success goal is met (so at once when it has none), else lost when any
// failure goal is met: success wins over failure in the same check.
MissionOutcome JudgeMission(float gameTime, const std::vector<MissionGoal>& success,
                            const std::vector<MissionGoal>& failure, const std::vector<GoalPlayerCounts>& players);
