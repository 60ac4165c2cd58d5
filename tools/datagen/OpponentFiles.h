// The computer opponent's files of each side: a configuration naming the
// side's own types by role, and a script (the same for every side, since it
// names roles, not types) with a base plan and an attack rule.
#pragma once

#include "tools/datagen/ObjectTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace datagen {

// "data\ai\robot_config.xml" and "data\ai\robot_script.xml".
std::string OpponentConfigPath(const SideInfo& side);
std::string OpponentScriptPath(const SideInfo& side);

// The roles the opponent looks up, each with the role of the side's type it
// names, in the order written.
struct OpponentParameter {
    const char* name;
    Role role;
};
inline constexpr OpponentParameter kOpponentParameters[] = {
    {"primary_building", Role::HQ}, {"mine", Role::Mine},       {"unit_construction_level1", Role::Factory},
    {"unit_level1", Role::Scout},   {"unit_level2", Role::Tank}, {"unit_level3", Role::Artillery},
};

// Idle units the opponent gathers before it attacks, and sends at once.
inline constexpr int kOpponentAttackSize = 6;

// A script that builds the same base and never attacks, for a side that
// keeps to itself.
inline constexpr const char* kPassiveScriptPath = "data\\ai\\passive_script.xml";

std::string OpponentConfigText(const SideInfo& side);
// Without attacks the rule list is empty.
std::string OpponentScriptText(bool attacks = true);

}  // namespace datagen
