// The campaign of the data set: three missions of rising difficulty on the
// generated maps, each with its briefing, its goals and its mission start
// file, and a closing message. One table serves the campaign file and the
// start files, so the names they share cannot drift apart.
#pragma once

#include "tools/datagen/DataSet.h"

#include <string>
#include <vector>

namespace datagen {

inline constexpr const char* kCampaignName = "campaign";  // "data\campaign\campaign.xml"
inline constexpr const char* kCampaignTitle = "The Energium Wars";

struct CampaignGoal {
    const char* goalClass;  // "destroy_all_buildings", ...
    int player;
    int amount;
    const char* type;  // "success" or "failure"
};

// A side of a mission: its side number (1 Human, 2 Robot, 3 Pirate, 4
// Zombie), the map start it holds, and whether a computer opponent drives it.
struct MissionSide {
    int side;
    int start;  // index into the map's starts
    bool computer;
    bool attacks;    // a computer side that sends its units out
    int extraTanks;  // ready at the start beyond the usual two scouts and two tanks
    int resource;    // Energium stored at the start, at most what the base holds
    // The HQ, a mine and a factory with its units; else the HQ and two scouts alone.
    bool fullBase = true;
};

struct CampaignMission {
    const char* name;
    const char* file;  // relative to "data\campaign\"
    const char* map;   // a generated map
    // One line each (the briefing squeezes a line wider than itself); empty ones part them.
    std::vector<const char*> briefing;
    std::vector<CampaignGoal> goals;
    std::vector<MissionSide> sides;  // the human side first
};

const std::vector<CampaignMission>& CampaignMissions();
std::vector<const char*> CampaignEndMessage();

// The campaign file's text.
std::string CampaignFileText();

}  // namespace datagen
