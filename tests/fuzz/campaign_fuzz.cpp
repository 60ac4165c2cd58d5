// Campaign files: the bytes become a campaign, whose missions are listed and
// whose every mission's goals are loaded as the in-game state loads them,
// then judged once.
#include "game/CampaignFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/XmlInput.h"

#include <tinyxml.h>

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    fuzzsupport::WriteInput("data\\campaign\\fuzzed.xml", data, size);
    CampaignFile campaign;
    if (!campaign.Load("fuzzed")) return 0;
    for (const TiXmlElement* mission : campaign.Missions()) {
        const std::string name = CampaignFile::MissionName(mission);
        (void)CampaignFile::MissionFile(campaign.FindMission(name));
        std::vector<MissionGoal> success, failure;
        if (!LoadMissionGoals("fuzzed", name, &success, &failure)) continue;
        const std::vector<GoalPlayerCounts> players(2);
        JudgeMission(31.0f, success, failure, players);
    }
    (void)campaign.EndMessage();
    return 0;
}
