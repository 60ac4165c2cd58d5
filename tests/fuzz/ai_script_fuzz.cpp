// Fuzzes the computer opponent's script readers (goals, then rules from the
// same file, as the opponent reads it), then evaluates what they read.
#include "world/ai/AIFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers take a game path: a relative name in the working directory.
    const char* path = "ai_script_fuzz_input.xml";
    if (FILE* file = std::fopen(path, "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::vector<AIGoal> goals;
    std::vector<AIRule> rules;
    int held = 0;
    if (ai_files::LoadGoals(path, goals))
        for (const AIGoal& goal : goals) held += GetComparisonValue(3, goal.comparison, goal.number);
    if (ai_files::LoadRules(path, rules))
        for (const AIRule& rule : rules)
            held += GetComparisonValue(rule.num_units, rule.condition.comparison, rule.condition.number) +
                    (rule.player >= 0);
    if (held < 0) std::puts("");
    std::remove(path);
    return 0;
}
