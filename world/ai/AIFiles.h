// The computer opponent's two files. The configuration file names object
// types by role ("primary_building", "mine", "unit_level1" ...); the script
// file holds the base-construction goals in priority order and the attack
// rules. Paths come from saved games, so they are opened only through the
// game's file door, which keeps them inside the game's folders.
//
// Records are filled in one working record reused from one Goal (or Rule)
// to the next: a word outside the lists, a missing integer or a missing
// Condition or Action keeps what the previous record of the file had, and
// the first record starts from the defaults of AIRecords.h. Each such field
// is logged.
#pragma once

#include "world/ai/AIRecords.h"

#include <map>
#include <string>
#include <vector>

namespace ai_files {

using Parameters = std::map<std::string, std::string>;

// Appends the file's Parameter entries; a name already present keeps its
// first value. False (logged) when the file cannot be read or has no
// Tessarandel_AI_Config_Parameters element.
bool LoadParameters(const std::string& path, Parameters& parameters);
// Appends the Goal records of Tessarandel_Base_Construction_AI_Goals.
bool LoadGoals(const std::string& path, std::vector<AIGoal>& goals);
// Appends the Rule records of Tessarandel_Game_Rules.
bool LoadRules(const std::string& path, std::vector<AIRule>& rules);

// The value for the name, or an empty string.
std::string GetParameterVal(const Parameters& parameters, const std::string& name);

}  // namespace ai_files
