// The comparison of goals and rules.
#include "world/ai/AIRecords.h"

bool GetComparisonValue(int value, AI_COMPARISON comparison, int number) {
    switch (comparison) {
        case AI_LESS: return value < number;
        case AI_LESS_EQUAL: return value <= number;
        case AI_EQUAL: return value == number;
        case AI_GREATER_EQUAL: return value >= number;
        case AI_GREATER: return value > number;
        case AI_NOT_EQUAL: return value != number;
    }
    // A kNoWord comparison (-1) matches no case and lands here, so ParseBuildingGoals treats its
    // goal as unmet and ParseGameRules passes over its rule.
    return false;
}
