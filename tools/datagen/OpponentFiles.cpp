// Writes the computer opponent's configuration and script of every side.
//
// The plan: the HQ stands at the start; a mine, then a factory; then more
// mines, scouts from the HQ and tanks from the factory until enough stand
// idle, when the rule sends them against the first player's nearest
// building. The plan's
// unit goals count idle units, so production resumes after each attack.
#include "tools/datagen/DataSet.h"
#include "tools/datagen/OpponentFiles.h"

#include <tinyxml.h>

namespace datagen {

namespace {

std::string Print(TiXmlDocument& doc) {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    doc.Accept(&printer);
    return printer.Str();
}

TiXmlElement* Child(TiXmlNode* parent, const char* name) {
    auto* child = new TiXmlElement(name);
    parent->LinkEndChild(child);
    return child;
}

struct PlanGoal {
    const char* goalClass;
    const char* type;
    const char* comparison;
    int number;
};
// In priority order: the first that does not hold is worked on.
constexpr PlanGoal kPlan[] = {
    {"number_of", "primary_building", "greater_equal", 1},
    {"number_of", "mine", "greater_equal", 1},
    {"number_of", "unit_construction_level1", "greater_equal", 1},
    // The first mine takes the location nearest the start, often on the
    // field's edge: more mines reach into it.
    {"number_of", "mine", "greater_equal", 2},
    {"number_of_idle", "unit_level1", "greater_equal", 2},
    {"number_of", "mine", "greater_equal", 3},
    {"number_of_idle", "unit_level2", "greater_equal", kOpponentAttackSize - 2},
};

bool GenerateOpponentFiles(const Output& out) {
    bool ok = true;
    for (const SideInfo& side : kSides) {
        ok &= out.WriteText(OpponentConfigPath(side), OpponentConfigText(side));
        ok &= out.WriteText(OpponentScriptPath(side), OpponentScriptText());
    }
    return ok && out.WriteText(kPassiveScriptPath, OpponentScriptText(false));
}

}  // namespace

std::string OpponentConfigPath(const SideInfo& side) { return std::string("data\\ai\\") + side.key + "_config.xml"; }
std::string OpponentScriptPath(const SideInfo& side) { return std::string("data\\ai\\") + side.key + "_script.xml"; }

std::string OpponentConfigText(const SideInfo& side) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    const std::string comment = std::string(" ") + side.name + " computer opponent: its types by role ";
    doc.LinkEndChild(new TiXmlComment(comment.c_str()));
    TiXmlElement* list = Child(&doc, "Tessarandel_AI_Config_Parameters");
    for (const OpponentParameter& p : kOpponentParameters) {
        TiXmlElement* e = Child(list, "Parameter");
        e->SetAttribute("name", p.name);
        e->SetAttribute("value", TypeName(side, RoleOf(p.role)).c_str());
    }
    return Print(doc);
}

std::string OpponentScriptText(bool attacks) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* goals = Child(&doc, "Tessarandel_Base_Construction_AI_Goals");
    for (const PlanGoal& g : kPlan) {
        TiXmlElement* e = Child(goals, "Goal");
        e->SetAttribute("class", g.goalClass);
        e->SetAttribute("type", g.type);
        e->SetAttribute("number", g.number);
        e->SetAttribute("comparison", g.comparison);
    }
    TiXmlElement* rules = Child(&doc, "Tessarandel_Game_Rules");
    if (!attacks) return Print(doc);
    TiXmlElement* rule = Child(rules, "Rule");
    TiXmlElement* condition = Child(rule, "Condition");
    condition->SetAttribute("class", "if");
    condition->SetAttribute("check_type", "number_of");
    condition->SetAttribute("check_param", "idle_units");
    condition->SetAttribute("comparison", "greater_equal");
    condition->SetAttribute("number", kOpponentAttackSize);
    TiXmlElement* action = Child(rule, "Action");
    action->SetAttribute("class", "launch_attack");
    action->SetAttribute("target", "nearest_building_location");
    action->SetAttribute("player", 0);
    action->SetAttribute("num_units", kOpponentAttackSize);
    return Print(doc);
}

DATAGEN_GENERATOR("opponents", GenerateOpponentFiles);

}  // namespace datagen
