// The computer opponent's script file, read as the opponent reads it (the
// goals, then the rules from the same file); then what was read is
// evaluated as the thinking evaluates it.
#include "tests/fuzz/XmlInput.h"
#include "world/ai/AIFiles.h"

#include <vector>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    fuzzsupport::WriteInput("data\\ai\\fuzz_script.xml", data, size);
    std::vector<AIGoal> goals;
    std::vector<AIRule> rules;
    int held = 0;
    if (ai_files::LoadGoals("data\\ai\\fuzz_script.xml", goals))
        for (const AIGoal& goal : goals) held += GetComparisonValue(3, goal.comparison, goal.number);
    if (ai_files::LoadRules("data\\ai\\fuzz_script.xml", rules))
        for (const AIRule& rule : rules)
            held += GetComparisonValue(rule.num_units, rule.condition.comparison, rule.condition.number) +
                    (rule.player >= 0);
    return held < 0 ? 1 : 0;
}
