// The files of saved games and of campaign progress: their names in "save\",
// the document's root and its Campaign_Data, and writing that never leaves a
// file half-written (a save goes to a temporary file beside its target and
// replaces the target only once it is complete).
#pragma once

#include <set>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace savedgame {

constexpr const char* kSaveFolder = "save";
constexpr const char* kCampaignProgressFile = "save\\campaign.s_v";
// Eight decimal digits number the saved games.
constexpr unsigned int kSaveNumbers = 100000000;

enum MissionStatus : int { InGame = 0, Completed = 1, Failed = 2 };

// "in-game", "completed" or "failed"; null for another value.
const char* MissionStatusText(int status);

// The first "save\NNNNNNNN.sav" for which no file exists. False (logged)
// when every number is taken or the folder cannot be listed.
bool NextSavedGameName(std::string* name);
// The smallest number below the limit that is not taken; false when there is none.
bool FirstFreeNumber(const std::set<unsigned int>& taken, unsigned int limit, unsigned int* number);

// Makes the save folder when it is missing; false (logged) when it cannot.
bool MakeSaveFolder();

// Writes the document to a temporary file in the target's folder, then
// renames it over the target. False (logged with the reason) when any step
// fails; the target then is as it was and no temporary file is left.
bool WriteDocumentReplacing(const TiXmlDocument& doc, const std::string& gamePath);

// Starts a saved game: the declaration, the root Tessarandel_Saved_Game and
// its Campaign_Data. Returns the root.
TiXmlElement* StartDocument(TiXmlDocument* doc, const std::string& campaignName, const std::string& missionName,
                            int status);

struct CampaignData {
    std::string campaignName;
    std::string missionName;
    std::string missionStatus;
};
// The root's Campaign_Data (absent attributes read as empty text); false
// when the root has none.
bool ReadCampaignData(const TiXmlElement* root, CampaignData* data);

// Writes "save\campaign.s_v" with the mission's outcome; false (logged) when
// it could not be written.
bool SaveCampaignProgress(const std::string& campaignName, const std::string& missionName, bool completed);

}  // namespace savedgame
