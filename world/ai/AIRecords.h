// The computer opponent's records: a base-construction goal and an attack
// rule, as read from its script file, and the comparison both use. Word
// fields hold the number of their word in the script's word lists, or
// kNoWord when no valid word was ever read for them.
#pragma once

#include <string>

// The comparison words of the script files, by number.
enum AI_COMPARISON : int {
    AI_LESS = 0,
    AI_LESS_EQUAL = 1,
    AI_EQUAL = 2,
    AI_GREATER_EQUAL = 3,
    AI_GREATER = 4,
    AI_NOT_EQUAL = 5,
};

namespace ai_words {

// A word field that no valid word has filled: no class, no comparison, no
// target. Such a goal never holds and such a rule never fires.
inline constexpr int kNoWord = -1;

// Goal classes.
inline constexpr int kNumberOf = 0;      // "number_of"
inline constexpr int kNumberOfIdle = 1;  // "number_of_idle"
// Rule condition words.
inline constexpr int kIf = 0;             // "if"
inline constexpr int kCheckNumberOf = 0;  // "number_of"
inline constexpr int kIdleUnits = 0;      // "idle_units"
// Rule actions and targets.
inline constexpr int kLaunchAttack = 0;             // "launch_attack"
inline constexpr int kNearestBuildingLocation = 0;  // "nearest_building_location"
inline constexpr int kNearestObjectLocation = 1;    // "nearest_object_location"

}  // namespace ai_words

struct AIGoal {
    int goalClass = ai_words::kNoWord;
    // A parameter name, such as "primary_building".
    std::string type;
    AI_COMPARISON comparison = static_cast<AI_COMPARISON>(ai_words::kNoWord);
    int number = 0;
};

struct AIRuleCondition {
    int conditionClass = ai_words::kNoWord;
    int check_type = ai_words::kNoWord;
    int check_param = ai_words::kNoWord;
    AI_COMPARISON comparison = static_cast<AI_COMPARISON>(ai_words::kNoWord);
    int number = 0;
};

struct AIRule {
    AIRuleCondition condition;
    int actionClass = ai_words::kNoWord;
    // Index of the player to attack in the level's player list; -1 none.
    int player = -1;
    int target = ai_words::kNoWord;
    int num_units = 0;
};

// value compared with number; false for a comparison outside the six words.
bool GetComparisonValue(int value, AI_COMPARISON comparison, int number);
