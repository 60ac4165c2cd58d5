// Campaign files: the bytes become a campaign, whose missions are listed and
// whose every mission's goals are loaded as the in-game state loads them.
#include "game/CampaignFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::create_directories("data/campaign");
    std::ofstream("data/campaign/fuzzed.xml", std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));

    CampaignFile campaign;
    if (!campaign.Load("fuzzed")) return 0;
    int goals = 0;
    for (const TiXmlElement* mission : campaign.Missions()) {
        const std::string name = CampaignFile::MissionName(mission);
        const TiXmlElement* found = campaign.FindMission(name);
        if (found && CampaignFile::MissionFile(found).size() > 4096) return 0;
        std::vector<MissionGoal> success, failure;
        if (!LoadMissionGoals("fuzzed", name, &success, &failure)) continue;
        goals += int(success.size() + failure.size());
        const std::vector<GoalPlayerCounts> players(2);
        JudgeMission(31.0f, success, failure, players);
    }
    (void)campaign.EndMessage();
    return goals >= 0 ? 0 : 1;
}
