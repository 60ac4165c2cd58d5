// A campaign file, "data\campaign\" + name + ".xml": the missions in order of
// play, each with its briefing, its mission start file and its goals, and the
// message shown after the last one. Elements are found by name; the first of
// two missions of one name is the one both the briefing and the goals take.
#pragma once

#include "game/MissionGoal.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

class CampaignFile {
public:
    CampaignFile();
    ~CampaignFile();
    CampaignFile(const CampaignFile&) = delete;
    CampaignFile& operator=(const CampaignFile&) = delete;

    // The file of a campaign name.
    static std::string PathOf(const std::string& campaignName);

    // Reads the campaign's file through the game's data door, so a name that
    // would lead out of the game's folders opens nothing. False when the file
    // cannot be opened or parsed; the caller logs in its own words.
    bool Load(const std::string& campaignName);

    const std::string& Path() const { return path; }
    // The first Tessarandel_Campaign element; null when there is none.
    const TiXmlElement* Root() const;
    // The Campaign_Mission elements in order of play.
    std::vector<const TiXmlElement*> Missions() const;
    // The first mission whose name is this one; null when none is.
    const TiXmlElement* FindMission(const std::string& missionName) const;
    const TiXmlElement* EndMessage() const;

    // A mission's attributes; an absent one reads as empty text.
    static std::string MissionName(const TiXmlElement* mission);
    static std::string MissionFile(const TiXmlElement* mission);

private:
    std::unique_ptr<TiXmlDocument> doc;
    std::string path;
};

// The in-game state's loading of a mission's goals from its campaign: false,
// with a log line, for an empty name, a file that cannot be read, a file with
// no campaign, a mission it does not hold, and a goal of unknown class or
// type. Goals read before an error stay in the lists.
bool LoadMissionGoals(const std::string& campaignName, const std::string& missionName,
                      std::vector<MissionGoal>* success, std::vector<MissionGoal>* failure);
