// The computer opponent's configuration and script files: what a good file
// gives, the sticky working record, where broken files stop, and the files
// of the data set.
#include "tests/support/LogCapture.h"
#include "world/RTSGameObjectManager.h"
#include "world/ai/AIFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Files go to a folder under the working directory and are named by
// relative paths, as the saved games name them.
class AIFilesTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories("ai-files"); }

    static std::string Write(const std::string& name, const std::string& text) {
        std::string path = "ai-files/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    LogCapture log{"ai-files-log.txt"};
};

const char* const kConfig = R"(<?xml version="1.0" ?>
<Tessarandel_AI_Config_Parameters>
    <Parameter name="primary_building" value="Robot HQ" />
    <Parameter name="mine" value="Robot Mine" />
    <Other name="mine" value="ignored" />
    <Parameter name="primary_building" value="second value" />
    <Parameter name="no_value" />
    <Parameter value="no name" />
</Tessarandel_AI_Config_Parameters>
)";

TEST_F(AIFilesTest, ConfigurationKeepsTheFirstValueOfARepeatedNameAndReadsMissingAttributesAsEmpty) {
    ai_files::Parameters parameters;
    ASSERT_TRUE(ai_files::LoadParameters(Write("config.xml", kConfig), parameters));
    EXPECT_EQ(ai_files::GetParameterVal(parameters, "primary_building"), "Robot HQ");
    EXPECT_EQ(ai_files::GetParameterVal(parameters, "mine"), "Robot Mine");
    EXPECT_EQ(ai_files::GetParameterVal(parameters, "no_value"), "");
    EXPECT_EQ(ai_files::GetParameterVal(parameters, ""), "no name");
    EXPECT_EQ(ai_files::GetParameterVal(parameters, "unit_level1"), "");
    EXPECT_EQ(parameters.size(), 4u);
}

// Rules before goals; the second goal misspells its comparison and leaves
// out its number, the third has no type; the second rule lacks its Action.
const char* const kScript = R"(<?xml version="1.0" ?>
<Tessarandel_Game_Rules>
    <Rule>
        <Condition class="if" check_type="number_of" check_param="idle_units" comparison="greater_equal" number="5" />
        <Action class="launch_attack" target="nearest_object_location" player="0" num_units="3" />
    </Rule>
    <Rule>
        <Condition class="if" check_type="number_of" check_param="idle_units" comparison="less" number="2" />
    </Rule>
    <NotARule />
</Tessarandel_Game_Rules>
<Tessarandel_Base_Construction_AI_Goals>
    <Goal class="number_of" type="primary_building" number="1" comparison="greater_equal" />
    Goal
    <Goal class="number_of_idle" type="unit_level1" comparison="Greater" />
    <Goal class="words" number="4" comparison="not_equal" />
</Tessarandel_Base_Construction_AI_Goals>
)";

TEST_F(AIFilesTest, ScriptRecordsKeepThePreviousRecordsFieldsWhereAWordOrNumberIsMissing) {
    const std::string path = Write("script.xml", kScript);
    std::vector<AIGoal> goals;
    ASSERT_TRUE(ai_files::LoadGoals(path, goals));
    ASSERT_EQ(goals.size(), 3u);
    EXPECT_EQ(goals[0].goalClass, ai_words::kNumberOf);
    EXPECT_EQ(goals[0].type, "primary_building");
    EXPECT_EQ(goals[0].comparison, AI_GREATER_EQUAL);
    EXPECT_EQ(goals[0].number, 1);
    // Words are matched exactly: "Greater" is no word, so the comparison stays.
    EXPECT_EQ(goals[1].goalClass, ai_words::kNumberOfIdle);
    EXPECT_EQ(goals[1].type, "unit_level1");
    EXPECT_EQ(goals[1].comparison, AI_GREATER_EQUAL);
    EXPECT_EQ(goals[1].number, 1);
    EXPECT_EQ(goals[2].goalClass, ai_words::kNumberOfIdle);
    EXPECT_EQ(goals[2].type, "");
    EXPECT_EQ(goals[2].comparison, AI_NOT_EQUAL);
    EXPECT_EQ(goals[2].number, 4);
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadGoals : WARNING - Goal 1 has no valid 'comparison'; it keeps the "
                        "previous value"));

    std::vector<AIRule> rules;
    ASSERT_TRUE(ai_files::LoadRules(path, rules));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].condition.conditionClass, ai_words::kIf);
    EXPECT_EQ(rules[0].condition.check_type, ai_words::kCheckNumberOf);
    EXPECT_EQ(rules[0].condition.check_param, ai_words::kIdleUnits);
    EXPECT_EQ(rules[0].condition.comparison, AI_GREATER_EQUAL);
    EXPECT_EQ(rules[0].condition.number, 5);
    EXPECT_EQ(rules[0].actionClass, ai_words::kLaunchAttack);
    EXPECT_EQ(rules[0].target, ai_words::kNearestObjectLocation);
    EXPECT_EQ(rules[0].player, 0);
    EXPECT_EQ(rules[0].num_units, 3);
    EXPECT_EQ(rules[1].condition.comparison, AI_LESS);
    EXPECT_EQ(rules[1].condition.number, 2);
    EXPECT_EQ(rules[1].target, ai_words::kNearestObjectLocation);
    EXPECT_EQ(rules[1].num_units, 3);
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadRules : WARNING - Rule 1 has no valid 'Action'; it keeps the previous "
                        "value"));
}

TEST_F(AIFilesTest, FirstRecordsWithNothingToInheritStartFromRecordsThatNeverHoldOrFire) {
    const std::string path = Write("first.xml", R"(
<Tessarandel_Base_Construction_AI_Goals>
    <Goal class="numberof" type="mine" number="x" comparison="lesser" />
</Tessarandel_Base_Construction_AI_Goals>
<Tessarandel_Game_Rules>
    <Rule />
    <Rule><Condition class="when" number="3" /><Action player="two" /></Rule>
</Tessarandel_Game_Rules>
)");
    std::vector<AIGoal> goals;
    ASSERT_TRUE(ai_files::LoadGoals(path, goals));
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].goalClass, ai_words::kNoWord);
    EXPECT_EQ(goals[0].comparison, ai_words::kNoWord);
    EXPECT_EQ(goals[0].number, 0);
    EXPECT_FALSE(GetComparisonValue(0, goals[0].comparison, goals[0].number));

    std::vector<AIRule> rules;
    ASSERT_TRUE(ai_files::LoadRules(path, rules));
    ASSERT_EQ(rules.size(), 2u);
    for (const AIRule& rule : rules) {
        EXPECT_EQ(rule.condition.check_type, ai_words::kNoWord);
        EXPECT_EQ(rule.condition.comparison, ai_words::kNoWord);
        EXPECT_EQ(rule.actionClass, ai_words::kNoWord);
        EXPECT_EQ(rule.target, ai_words::kNoWord);
        EXPECT_EQ(rule.player, -1);
        EXPECT_EQ(rule.num_units, 0);
    }
    EXPECT_EQ(rules[0].condition.number, 0);
    EXPECT_EQ(rules[1].condition.number, 3);
    EXPECT_EQ(log.Count("RTSAIPlayerBase::LoadGoals : WARNING - Goal 0"), 3u);
    EXPECT_EQ(log.Count("RTSAIPlayerBase::LoadRules : WARNING - Rule 0"), 2u);
}

TEST_F(AIFilesTest, ComparisonsHoldByTheirWordAndNeverOutsideTheSix) {
    struct Case {
        int comparison;
        bool below, same, above;  // 1, 2 and 3 compared with 2
    };
    const Case cases[] = {{AI_LESS, true, false, false},         {AI_LESS_EQUAL, true, true, false},
                          {AI_EQUAL, false, true, false},        {AI_GREATER_EQUAL, false, true, true},
                          {AI_GREATER, false, false, true},      {AI_NOT_EQUAL, true, false, true},
                          {ai_words::kNoWord, false, false, false}, {6, false, false, false}};
    for (const Case& c : cases) {
        auto comparison = static_cast<AI_COMPARISON>(c.comparison);
        EXPECT_EQ(GetComparisonValue(1, comparison, 2), c.below) << c.comparison;
        EXPECT_EQ(GetComparisonValue(2, comparison, 2), c.same) << c.comparison;
        EXPECT_EQ(GetComparisonValue(3, comparison, 2), c.above) << c.comparison;
    }
}

TEST_F(AIFilesTest, BrokenFilesFailWithTheirReadersLine) {
    const std::string goalsOnly = Write("goals-only.xml", "<Tessarandel_Base_Construction_AI_Goals />");
    const std::string rulesOnly = Write("rules-only.xml", "<Tessarandel_Game_Rules><Rule /></Tessarandel_Game_Rules>");
    const std::string broken = Write("broken.xml", "<Tessarandel_Game_Rules><Rule>");
    const std::string nested = Write("nested.xml", "<Tessarandel_AI_Config_Parameters><a><b></b></a>"
                                                   "</Tessarandel_AI_Config_Parameters>");
    fs::path absolute = fs::absolute(goalsOnly);

    ai_files::Parameters parameters;
    std::vector<AIGoal> goals;
    std::vector<AIRule> rules;
    EXPECT_FALSE(ai_files::LoadParameters(goalsOnly, parameters));
    EXPECT_TRUE(log.Has(
        "RTSAIPlayerBase::LoadParameters : ERROR. Cannot find Tessarandel_AI_Config_Parameters element"));
    EXPECT_FALSE(ai_files::LoadParameters("ai-files/missing.xml", parameters));
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadParameters : ERROR. Cannot load 'ai-files/missing.xml'"));
    EXPECT_FALSE(ai_files::LoadParameters("", parameters));
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadParameters : ERROR. Cannot load ''"));
    // A file without entries is no error.
    EXPECT_TRUE(ai_files::LoadParameters(nested, parameters));
    EXPECT_TRUE(parameters.empty());

    EXPECT_FALSE(ai_files::LoadGoals(rulesOnly, goals));
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadGoals : ERROR. No Tessarandel_Base_Construction_AI_Goals element"));
    EXPECT_FALSE(ai_files::LoadGoals(broken, goals));
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadGoals : ERROR. Cannot load '" + broken + "'"));
    EXPECT_TRUE(ai_files::LoadGoals(goalsOnly, goals));
    EXPECT_TRUE(goals.empty());

    EXPECT_FALSE(ai_files::LoadRules(goalsOnly, rules));
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadRules : ERROR. No Tessarandel_Game_Rules element"));
    EXPECT_FALSE(ai_files::LoadRules(broken, rules));
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadRules : ERROR. Cannot load '" + broken + "'"));
    EXPECT_TRUE(rules.empty());

    // Paths from a saved game stay inside the game's folders.
    for (const std::string& outside : std::vector<std::string>{absolute.string(), "ai-files/../ai-files/goals-only.xml",
                                       std::string("..\\") + fs::current_path().filename().string() +
                                           "\\ai-files\\goals-only.xml"}) {
        EXPECT_FALSE(ai_files::LoadGoals(outside, goals)) << outside;
        EXPECT_TRUE(log.Has("RTSAIPlayerBase::LoadGoals : ERROR. Cannot load '" + outside + "'")) << outside;
    }
    EXPECT_TRUE(ai_files::LoadGoals("ai-files\\GOALS-only.xml", goals)) << "backslashes and letter case as the game";
}

// The data set's opponent of each side names its own side's types.
TEST(AIDataSetFiles, EverySidesConfigurationNamesItsOwnTypesAndItsScriptReadsWithoutWarnings) {
    const fs::path home = fs::current_path();
    fs::current_path(TESS_DATA_SET_DIR);
    LogCapture log{(home / "ai-dataset-log.txt").string()};
    struct Side {
        const char* key;
        int number;
    };
    for (const Side side : {Side{"robot", 2}, Side{"human", 1}, Side{"pirate", 3}, Side{"zombie", 4}}) {
        SCOPED_TRACE(side.key);
        RTSGameObjectManager manager(nullptr, 0, nullptr, nullptr);
        manager.LoadUnitDefinitions((std::string("data\\") + side.key + "_unit_data.xml").c_str());
        ASSERT_GT(manager.GetNumTypes(), 0);

        ai_files::Parameters parameters;
        ASSERT_TRUE(ai_files::LoadParameters(std::string("data\\ai\\") + side.key + "_config.xml", parameters));
        for (const char* name : {"primary_building", "mine", "unit_construction_level1", "unit_level1",
                                 "unit_level2", "unit_level3"}) {
            const int type = manager.GetType(ai_files::GetParameterVal(parameters, name).c_str());
            ASSERT_GE(type, 0) << name;
            EXPECT_EQ(manager.GetInfo(type)->side, side.number) << name;
        }
        EXPECT_TRUE(manager.GetInfo(manager.GetType(ai_files::GetParameterVal(parameters, "mine").c_str()))->is_mine);
        // Each unit level is produced by a type of the plan.
        for (const char* level : {"unit_level1", "unit_level2"}) {
            const int constructor =
                manager.GetConstructorType(manager.GetType(ai_files::GetParameterVal(parameters, level).c_str()));
            const std::string name = manager.GetInfo(constructor)->name;
            EXPECT_TRUE(name == ai_files::GetParameterVal(parameters, "primary_building") ||
                        name == ai_files::GetParameterVal(parameters, "unit_construction_level1"))
                << level;
        }

        std::vector<AIGoal> goals;
        std::vector<AIRule> rules;
        const std::string script = std::string("data\\ai\\") + side.key + "_script.xml";
        ASSERT_TRUE(ai_files::LoadGoals(script, goals));
        ASSERT_TRUE(ai_files::LoadRules(script, rules));
        ASSERT_GE(goals.size(), 3u);
        EXPECT_EQ(goals[0].type, "primary_building");
        EXPECT_EQ(goals[1].type, "mine");
        EXPECT_EQ(goals[2].type, "unit_construction_level1");
        for (const AIGoal& goal : goals) EXPECT_FALSE(ai_files::GetParameterVal(parameters, goal.type).empty());
        ASSERT_FALSE(rules.empty());
        EXPECT_EQ(rules[0].actionClass, ai_words::kLaunchAttack);
        EXPECT_EQ(rules[0].player, 0);
        EXPECT_GT(rules[0].num_units, 0);
    }
    EXPECT_EQ(log.Count("WARNING"), 0u);
    fs::current_path(home);
}

}  // namespace
