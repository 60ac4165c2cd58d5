// Reading campaign files and the goals of their missions.
#include "game/CampaignFile.h"

#include "engine/Logger.h"
#include "engine/XmlFile.h"
#include "platform/crt.h"

#include <cstring>
#include <tinyxml.h>

namespace {

constexpr const char* kCampaignFolder = "data\\campaign\\";

// A null element and a missing attribute both come back as empty text, so callers can't tell the
// two apart.
std::string Attribute(const TiXmlElement* element, const char* name) {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// An absent or non-numeric attribute leaves the initial 0 in place, because the query's result
// code is ignored. Unlike Attribute, this needs an element that is not null.
int IntAttribute(const TiXmlElement* element, const char* name) {
    int value = 0;
    element->QueryIntAttribute(name, &value);
    return value;
}

// One Goal element into the lists; false (logged) for an unknown class or type.
bool ReadGoal(const TiXmlElement* element, std::vector<MissionGoal>* success, std::vector<MissionGoal>* failure) {
    MissionGoal goal;
    const char* classText = element->Attribute("class");
    if (!GoalClassFromText(classText, &goal.goalClass)) {
        // The empty text stands in for a missing attribute because a null pointer must not reach a
        // %s format.
        Logger::OutputLineF("GameStateInGame::LoadMissionGoals() : ERROR unknown goal class '%s'",
                            classText ? classText : "");
        return false;
    }
    goal.player = IntAttribute(element, "player");
    goal.amount = IntAttribute(element, "amount");
    const char* type = element->Attribute("type");
    if (type && strcmp(type, "success") == 0) {
        // The goal is stored only once both its class and type are known, so a rejected element
        // adds nothing to either list.
        success->push_back(goal);
    } else if (type && strcmp(type, "failure") == 0) {
        failure->push_back(goal);
    } else {
        Logger::OutputLineF("GameStateInGame::LoadMissionGoals() : ERROR unknown goal type '%s'", type ? type : "");
        return false;
    }
    return true;
}

}  // namespace

// Defined here and not in the header, where TiXmlDocument is only declared: unique_ptr needs the
// complete type to delete it. The document exists from the start, so Root gives null before any
// Load.
CampaignFile::CampaignFile() : doc(std::make_unique<TiXmlDocument>()) {}
CampaignFile::~CampaignFile() = default;

// For example, the name "north" gives data\campaign\north.xml.
std::string CampaignFile::PathOf(const std::string& campaignName) { return kCampaignFolder + campaignName + ".xml"; }

bool CampaignFile::Load(const std::string& campaignName) {
    path = PathOf(campaignName);
    // A fresh document replaces the old one, so element pointers taken before this call dangle
    // afterwards, even if the load then fails. The path is already set, so the caller can name the
    // file in its log.
    doc = std::make_unique<TiXmlDocument>();
    platform::GameFile file = platform::OpenDataFile(path.c_str(), "rb");
    return file && xmlfile::Load(*doc, file.get(), path.c_str());
}

const TiXmlElement* CampaignFile::Root() const { return doc->FirstChildElement("Tessarandel_Campaign"); }

// The pointers are borrowed from the document and last until the next Load or the end of this
// object. Without a root element the list is empty.
std::vector<const TiXmlElement*> CampaignFile::Missions() const {
    std::vector<const TiXmlElement*> missions;
    if (const TiXmlElement* root = Root())
        for (const TiXmlElement* m = root->FirstChildElement("Campaign_Mission"); m;
             m = m->NextSiblingElement("Campaign_Mission"))
            missions.push_back(m);
    return missions;
}

const TiXmlElement* CampaignFile::FindMission(const std::string& missionName) const {
    for (const TiXmlElement* mission : Missions()) {
        const char* name = mission->Attribute("name");
        // A mission without a name attribute is skipped, since comparing a string with a null
        // pointer is undefined.
        if (name && missionName == name) return mission;
    }
    return nullptr;
}

const TiXmlElement* CampaignFile::EndMessage() const {
    const TiXmlElement* root = Root();
    return root ? root->FirstChildElement("Campaign_End_Message") : nullptr;
}

std::string CampaignFile::MissionName(const TiXmlElement* mission) { return Attribute(mission, "name"); }
std::string CampaignFile::MissionFile(const TiXmlElement* mission) { return Attribute(mission, "file"); }

bool LoadMissionGoals(const std::string& campaignName, const std::string& missionName,
                      std::vector<MissionGoal>* success, std::vector<MissionGoal>* failure) {
    if (campaignName.empty() || missionName.empty()) {
        Logger::OutputLine("GameStateInGame::LoadMissionGoals() : ERROR the saved game names no campaign or mission");
        return false;
    }
    // The document lives only as long as this local, so the goals must be copied out as values and
    // no element pointer may leave the function.
    CampaignFile campaign;
    if (!campaign.Load(campaignName)) {
        Logger::OutputLineF("GameStateInGame::LoadMissionGoals(%s) : ERROR opening file", campaign.Path().c_str());
        return false;
    }
    if (!campaign.Root()) {
        Logger::OutputLine("GameStateInGame::LoadMissionGoals() : ERROR no Tessarandel_Campaign element");
        return false;
    }
    const TiXmlElement* mission = campaign.FindMission(missionName);
    if (!mission) {
        Logger::OutputLineF("GameStateInGame::LoadMissionGoals() : ERROR couldn't find mission '%s'",
                            missionName.c_str());
        return false;
    }
    // A mission without Goal elements succeeds and leaves both lists as they were. The lists are
    // appended to, not cleared, so the caller must empty them before a second load.
    for (const TiXmlElement* goal = mission->FirstChildElement("Goal"); goal; goal = goal->NextSiblingElement("Goal"))
        if (!ReadGoal(goal, success, failure)) return false;
    return true;
}
