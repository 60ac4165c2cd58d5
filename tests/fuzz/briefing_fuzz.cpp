// Campaign files as the mission briefing reads them: the bytes become a
// campaign, and the briefing is chosen for each of its missions (and for a
// name it does not hold, and none) after "completed", "failed" and a new
// game; a briefing that offers Begin must name a start file inside the game.
#include "game/CampaignFile.h"
#include "game/frontend/BriefingChoice.h"
#include "platform/crt.h"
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
    std::vector<std::string> names = {"", "no such mission"};
    for (const TiXmlElement* mission : campaign.Missions()) names.push_back(CampaignFile::MissionName(mission));
    for (const std::string& name : names)
        for (const char* status : {"", "completed", "failed", "in-game"}) {
            const frontend::BriefingChoice choice = frontend::ChooseBriefing(campaign, name, status);
            if (choice.canBegin && !platform::IsSafeGamePath(choice.startFile.c_str())) __builtin_trap();
            if (choice.text && std::string(choice.text->Value()) != "TextScroller") __builtin_trap();
        }
    return 0;
}
