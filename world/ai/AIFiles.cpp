// Reading the computer opponent's configuration and script files.
#include "world/ai/AIFiles.h"

#include "engine/Logger.h"
#include "engine/XmlFile.h"
#include "platform/crt.h"

#include <tinyxml.h>

#include <cstring>

namespace ai_files {

namespace {

// One entry of a vocabulary: the spelling used in the files and the number the code stores for it.
// Spellings are matched exactly, including case.
struct Word {
    const char* text;
    int value;
};

constexpr Word kComparisons[] = {{"less", AI_LESS},       {"less_equal", AI_LESS_EQUAL},
                                 {"equal", AI_EQUAL},     {"greater_equal", AI_GREATER_EQUAL},
                                 {"greater", AI_GREATER}, {"not_equal", AI_NOT_EQUAL}};
constexpr Word kGoalClasses[] = {{"number_of", ai_words::kNumberOf}, {"number_of_idle", ai_words::kNumberOfIdle}};
constexpr Word kConditionClasses[] = {{"if", ai_words::kIf}};
constexpr Word kCheckTypes[] = {{"number_of", ai_words::kCheckNumberOf}};
constexpr Word kCheckParams[] = {{"idle_units", ai_words::kIdleUnits}};
constexpr Word kActionClasses[] = {{"launch_attack", ai_words::kLaunchAttack}};
constexpr Word kTargets[] = {{"nearest_building_location", ai_words::kNearestBuildingLocation},
                             {"nearest_object_location", ai_words::kNearestObjectLocation}};

// Where a record's fields are logged from: the reader, the element and its
// number in the file.
struct Place {
    // Held as plain pointers, which suits the string literals passed by the loaders; a Place must
    // not outlive the text it points to.
    const char* reader;
    const char* element;
    int index;
};

// Only reports. The field keeps its value because the callers leave it alone, so this must be
// called on the paths that assign nothing.
void LogKept(const Place& at, const char* attribute) {
    Logger::OutputLineF("RTSAIPlayerBase::%s : WARNING - %s %d has no valid '%s'; it keeps the previous value",
                        at.reader, at.element, at.index, attribute);
}

// Sets *field from a word attribute; a missing or unknown word keeps it.
template <size_t N>
void ReadWord(const TiXmlElement* element, const char* attribute, const Word (&words)[N], int* field,
              const Place& at) {
    if (const char* text = element->Attribute(attribute)) {
        for (const Word& word : words) {
            if (std::strcmp(text, word.text) == 0) {
                *field = word.value;
                // Leaves the whole function on a match, so the log line below is reached both for
                // a missing attribute and for a word that is not in the table.
                return;
            }
        }
    }
    LogKept(at, attribute);
}

void ReadComparison(const TiXmlElement* element, AI_COMPARISON* field, const Place& at) {
    // ReadWord writes through an int pointer, so the enum takes a detour through this copy.
    // Starting from the present value means that an unknown word writes the same comparison back.
    int value = *field;
    ReadWord(element, "comparison", kComparisons, &value, at);
    *field = static_cast<AI_COMPARISON>(value);
}

// Sets *field from an integer attribute; a missing or non-integer one keeps it.
void ReadInt(const TiXmlElement* element, const char* attribute, int* field, const Place& at) {
    // Has no initial value, and is read only after the query reports success.
    int value;
    if (element->QueryIntAttribute(attribute, &value) == TIXML_SUCCESS)
        *field = value;
    else
        LogKept(at, attribute);
}

// The file's document-level element listName; null (logged) when the file
// cannot be read, or with missingLine when it has no such element.
const TiXmlElement* LoadList(TiXmlDocument& doc, const std::string& path, const char* reader,
                             const char* listName, const char* missingLine) {
    // The test for a missing file comes first, so the parser is never handed one that did not
    // open. Both failures share one log line.
    platform::GameFile file = platform::OpenDataFile(path.c_str(), "rb");
    if (!file || !xmlfile::Load(doc, file.get(), path.c_str())) {
        Logger::OutputLineF("RTSAIPlayerBase::%s : ERROR. Cannot load '%s'", reader, path.c_str());
        return nullptr;
    }
    // The returned element belongs to doc, which is why each loader declares the document itself
    // and keeps it until its loop has finished.
    const TiXmlElement* list = doc.FirstChildElement(listName);
    if (!list) Logger::OutputLine(missingLine);
    return list;
}

// The elements of the given name among the children of list, in document order.
template <typename Visit>
void ForEachElement(const TiXmlElement* list, const char* name, Visit visit) {
    // Walks direct children only. Comments and text between the elements are nodes too; ToElement
    // gives null for them and they are passed over.
    for (const TiXmlNode* child = list->FirstChild(); child; child = child->NextSibling()) {
        const TiXmlElement* element = child->ToElement();
        if (element && std::strcmp(element->Value(), name) == 0) visit(element);
    }
}

}  // namespace

// Adds to the map it is given, so a name already there from an earlier call keeps its value too. A
// list without any Parameter still counts as success; false means that the file or its list
// element was not found, and then the map is unchanged.
bool LoadParameters(const std::string& path, Parameters& parameters) {
    TiXmlDocument doc;
    const TiXmlElement* list =
        LoadList(doc, path, "LoadParameters", "Tessarandel_AI_Config_Parameters",
                 "RTSAIPlayerBase::LoadParameters : ERROR. Cannot find Tessarandel_AI_Config_Parameters element");
    if (!list) return false;
    ForEachElement(list, "Parameter", [&](const TiXmlElement* parameter) {
        const char* name = parameter->Attribute("name");
        // A missing attribute comes back as null, from which no std::string may be built, hence
        // the fallbacks below.
        const char* value = parameter->Attribute("value");
        // emplace keeps the first value of a repeated name.
        parameters.emplace(name ? name : "", value ? value : "");
    });
    return true;
}

// Appends to goals without clearing it, and leaves it untouched when it returns false.
bool LoadGoals(const std::string& path, std::vector<AIGoal>& goals) {
    TiXmlDocument doc;
    const TiXmlElement* list =
        LoadList(doc, path, "LoadGoals", "Tessarandel_Base_Construction_AI_Goals",
                 "RTSAIPlayerBase::LoadGoals : ERROR. No Tessarandel_Base_Construction_AI_Goals element");
    if (!list) return false;
    // Lives outside the loop on purpose of the keep rule: each goal starts from the fields of the
    // one before. If goal 0 has number 5 and goal 1 has no valid number, goal 1 is stored with 5
    // and a warning is logged.
    AIGoal working;
    int index = 0;
    ForEachElement(list, "Goal", [&](const TiXmlElement* goal) {
        // Counts from 0 and only over Goal elements, so the number in a warning is the goal's
        // place among goals, not among all nodes.
        const Place at{"LoadGoals", "Goal", index++};
        ReadWord(goal, "class", kGoalClasses, &working.goalClass, at);
        const char* type = goal->Attribute("type");
        // The exception to the keep rule: a goal without a type gets an empty one, not the
        // previous goal's, and nothing is logged.
        working.type = type ? type : "";
        ReadInt(goal, "number", &working.number, at);
        ReadComparison(goal, &working.comparison, at);
        goals.push_back(working);
    });
    return true;
}

bool LoadRules(const std::string& path, std::vector<AIRule>& rules) {
    TiXmlDocument doc;
    const TiXmlElement* list = LoadList(doc, path, "LoadRules", "Tessarandel_Game_Rules",
                                        "RTSAIPlayerBase::LoadRules : ERROR. No Tessarandel_Game_Rules element");
    if (!list) return false;
    // Carried from rule to rule as in LoadGoals, so the order of the rules in the file matters
    // wherever a field is left out.
    AIRule working;
    int index = 0;
    ForEachElement(list, "Rule", [&](const TiXmlElement* rule) {
        const Place at{"LoadRules", "Rule", index++};
        // Only the first Condition of a rule is read. Without one, the whole condition of the
        // previous rule stays in force, reported by a single warning instead of one for each
        // field.
        if (const TiXmlElement* condition = rule->FirstChildElement("Condition")) {
            AIRuleCondition& c = working.condition;
            ReadWord(condition, "class", kConditionClasses, &c.conditionClass, at);
            ReadWord(condition, "check_type", kCheckTypes, &c.check_type, at);
            ReadWord(condition, "check_param", kCheckParams, &c.check_param, at);
            ReadComparison(condition, &c.comparison, at);
            ReadInt(condition, "number", &c.number, at);
        } else {
            LogKept(at, "Condition");
        }
        // Handled apart from the condition, so a rule may bring a new condition and still inherit
        // the previous rule's action, or the reverse.
        if (const TiXmlElement* action = rule->FirstChildElement("Action")) {
            ReadWord(action, "class", kActionClasses, &working.actionClass, at);
            ReadWord(action, "target", kTargets, &working.target, at);
            ReadInt(action, "player", &working.player, at);
            ReadInt(action, "num_units", &working.num_units, at);
        } else {
            LogKept(at, "Action");
        }
        // Stores a copy, so later changes to working do not reach rules already in the list.
        rules.push_back(working);
    });
    return true;
}

// Returns a copy, and an empty string for an unknown name. A caller cannot tell that from a
// parameter stored without a value.
std::string GetParameterVal(const Parameters& parameters, const std::string& name) {
    auto it = parameters.find(name);
    return it == parameters.end() ? std::string() : it->second;
}

}  // namespace ai_files
