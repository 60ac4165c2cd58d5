/*
 * Turns a campaign's XML tree plus the player's mission name and status into one BriefingChoice.
 * ChooseBriefing settles which mission index applies, then ChooseMission or ChooseEndMessage fills
 * the result through a pointer. Trouble is reported in the failure string, and whatever was filled
 * before it stays filled. The text pointer refers to an element of the tree, not a copy, so it
 * must not be used after that tree is gone.
 */
#include "game/frontend/BriefingChoice.h"

#include "game/CampaignFile.h"
#include "platform/crt.h"

#include <tinyxml.h>

#include <vector>

namespace frontend {

namespace {

constexpr const char* kCampaignFolder = "data\\campaign\\";

const TiXmlElement* FirstTextScroller(const TiXmlElement* parent) {
    // A null parent passes through as null, so a campaign with no end message and one without a
    // TextScroller take the same failure path.
    return parent ? parent->FirstChildElement("TextScroller") : nullptr;
}

void ChooseEndMessage(const CampaignFile& campaign, BriefingChoice* choice) {
    const TiXmlElement* text = FirstTextScroller(campaign.EndMessage());
    if (!text) {
        choice->failure = "MissionBriefDlg::LoadCampaign : ERROR no TextScroller element";
        return;
    }
    const char* name = campaign.Root()->Attribute("name");
    choice->kind = BriefingChoice::EndMessage;
    choice->label.clear();
    // Attribute gives null for a missing attribute, which a std::string must not be assigned from.
    choice->title = name ? name : "";
    choice->text = text;
}

void ChooseMission(const TiXmlElement* mission, BriefingChoice* choice) {
    choice->kind = BriefingChoice::Mission;
    choice->label = CampaignFile::MissionName(mission);
    const std::string file = CampaignFile::MissionFile(mission);
    // The emptiness test below looks at the bare file name, because this path holds at least the
    // folder. A refused path stays in startFile, so canBegin is what tells whether it may be used.
    choice->startFile = kCampaignFolder + file;
    // A start file the in-game state cannot open would end the run there.
    if (file.empty() || !platform::IsSafeGamePath(choice->startFile.c_str())) {
        choice->failure = "MissionBriefDlg::LoadCampaign : ERROR the mission names no start file inside the game";
        return;
    }
    // Set before the briefing is looked up: a mission without briefing text reports a failure yet
    // can still be begun.
    choice->canBegin = true;
    const TiXmlElement* briefing = mission->FirstChildElement("Briefing");
    if (!briefing) {
        choice->failure = "MissionBriefDlg::LoadCampaign : ERROR no Briefing element";
        return;
    }
    choice->text = FirstTextScroller(briefing);
    if (!choice->text) choice->failure = "MissionBriefDlg::LoadCampaign : ERROR no TextScroller element";
}

}  // namespace

BriefingChoice ChooseBriefing(const CampaignFile& campaign, const std::string& missionName,
                              const std::string& missionStatus) {
    BriefingChoice choice;
    choice.missionName = missionName;
    if (!campaign.Root()) {
        choice.failure = "MissionBriefDlg::LoadCampaign : ERROR no Tessarandel_Campaign element";
        return choice;
    }
    const std::vector<const TiXmlElement*> missions = campaign.Missions();
    choice.noMissions = missions.empty();
    size_t current = missions.size();  // none found
    if (missionName.empty()) {
        if (!missions.empty()) current = 0;
    } else {
        // The second condition ends the search at the first match, so among duplicate names the
        // earliest mission counts.
        for (size_t i = 0; i < missions.size() && current == missions.size(); ++i)
            if (const char* name = missions[i]->Attribute("name"); name && missionName == name) current = i;
    }

    if (missionStatus == "completed") {
        // With three missions, index 0 leads to 1, index 2 gives 3 and so the end message, and an
        // unknown name (index 3) starts at 0. An empty campaign also gives 0, which is not below
        // its size of 0, and ends at the end message.
        const size_t next = current == missions.size() ? 0 : current + 1;
        if (next >= missions.size()) {
            ChooseEndMessage(campaign, &choice);
            return choice;
        }
        choice.missionName = CampaignFile::MissionName(missions[next]);
        ChooseMission(missions[next], &choice);
        return choice;
    }
    if (current == missions.size()) {
        choice.failure = "MissionBriefDlg::LoadCampaign : ERROR no Campaign_Mission element";
        return choice;
    }
    ChooseMission(missions[current], &choice);
    return choice;
}

}  // namespace frontend
