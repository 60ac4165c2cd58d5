/*
 * Finds the saved games on disk and works out what to show of each and whether it can be loaded.
 * FindSavedGames lists the files, and DescribeSavedGame turns one entry into a row by reading its
 * XML through ReadSavedGameFile and formatting its date. ReadSavedGameDetails makes the decision
 * on loading, and for a running mission it also asks MissingMissionFile whether the files it
 * depends on can be opened. Failures come back as default values or as a refusal text.
 */
#include "game/frontend/SavedGameDetails.h"

#include "engine/XmlFile.h"
#include "game/SavedGameFile.h"
#include "game/hud/HudLines.h"
#include "platform/crt.h"
#include "world/RTSGameLevel.h"
#include "world/ai/RTSAIPlayerBase.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>

namespace frontend {

bool LoadGameXml(TiXmlDocument& doc, const std::string& gamePath) {
    platform::GameFile file = platform::OpenDataFile(gamePath.c_str(), "rb");
    return file && xmlfile::Load(doc, file.get(), gamePath.c_str());
}

namespace {

bool CanOpen(const std::string& gamePath) { return bool(platform::OpenDataFile(gamePath.c_str(), "rb")); }

// The in-game loader fails, and the run ends, when the map or a computer
// side's files cannot be opened: what is missing, or empty when all are there.
std::string MissingMissionFile(const TiXmlElement* root, const TiXmlElement* map) {
    // Attribute returns null when the map has no name, and a std::string must not be built from
    // null.
    const char* name = map->Attribute("name");
    const std::string mapPath = RTSGameLevel::MapFilePath(name ? name : "");
    if (!CanOpen(mapPath)) return "needs '" + mapPath + "', which cannot be opened";
    const TiXmlElement* level = root->FirstChildElement("RTSGameLevel");
    // A save without a level element, or without computer sides, skips the loop and needs only its
    // map. Otherwise the first problem found is the one reported.
    for (const TiXmlElement* side = level ? level->FirstChildElement("RTSAIPlayerBase") : nullptr; side;
         side = side->NextSiblingElement("RTSAIPlayerBase")) {
        std::string config, script;
        RTSAIPlayerBase::SavedFilePaths(side, &config, &script);
        for (const std::string& path : {config, script}) {
            if (path.empty()) return "names no file for a computer side";
            if (!CanOpen(path)) return "needs '" + path + "', which cannot be opened";
        }
    }
    return "";
}

}  // namespace

SavedGameDetails ReadSavedGameDetails(const TiXmlDocument& doc) {
    SavedGameDetails details;
    const TiXmlElement* root = doc.FirstChildElement("Tessarandel_Saved_Game");
    savedgame::CampaignData data;
    // The defaults go back untouched: "N/A" for name and value, not readable, not loadable.
    if (!root || !savedgame::ReadCampaignData(root, &data)) return details;
    details.readable = true;
    details.name = data.missionName;
    details.value = data.missionStatus;
    const TiXmlElement* state = root->FirstChildElement("GameState");
    const TiXmlElement* map = state ? state->FirstChildElement("Map") : nullptr;
    // The Map element, not the status, decides that a game time is shown; the time then replaces
    // the status set above.
    if (map) {
        double elapsed = 0.0;
        // A missing or unreadable attribute leaves elapsed at 0.0.
        map->QueryDoubleAttribute("elapsed_time", &elapsed);
        details.value = SavedGameTimeText(elapsed);
        details.inGame = true;
    }
    const bool outcome = data.missionStatus == savedgame::MissionStatusText(savedgame::Completed) ||
                         data.missionStatus == savedgame::MissionStatusText(savedgame::Failed);
    // A status of InGame without a Map is neither an outcome nor running, so it is not loadable
    // and its refusal stays empty.
    const bool running = data.missionStatus == savedgame::MissionStatusText(savedgame::InGame) && map;
    // The files are looked up only for a running mission; an outcome loads without this check.
    details.refusal = running ? MissingMissionFile(root, map) : "";
    details.loadable = outcome || (running && details.refusal.empty());
    return details;
}

SavedGameDetails ReadSavedGameFile(const std::string& gamePath) {
    TiXmlDocument doc;
    if (!LoadGameXml(doc, gamePath)) return SavedGameDetails{};
    return ReadSavedGameDetails(doc);
}

std::string SavedGameDateText(const FILETIME& lastWrite) {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    FILETIME local;
    SYSTEMTIME t;
    // The range checks guard the two table lookups below. Days count from 0 (Sunday) and months
    // from 1, so December, 12, reads kMonths[11].
    if (!FileTimeToLocalFileTime(&lastWrite, &local) || !FileTimeToSystemTime(&local, &t) || t.wDayOfWeek > 6 ||
        t.wMonth < 1 || t.wMonth > 12)
        return "N/A";
    char text[96];
    snprintf(text, sizeof(text), "%s %d %s %d at %.2d:%.2d:%.2d", kDays[t.wDayOfWeek], t.wDay, kMonths[t.wMonth - 1],
             t.wYear, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// The test is written as !(seconds > 0.0) because a NaN fails every such comparison and so is
// caught along with zero and negative times.
std::string SavedGameTimeText(double seconds) {
    // As the HUD will show it once the game is loaded (its time is a float);
    // what a float cannot hold counts as no time.
    if (!(seconds > 0.0) || seconds > 1e30) seconds = 0.0;
    return hud::GameTimeText(float(seconds));
}

std::vector<SavedGameEntry> FindSavedGames() {
    std::vector<SavedGameEntry> found;
    WIN32_FIND_DATA record;
    HANDLE search = FindFirstFile("save\\*.sav", &record);
    // An invalid handle means there is nothing to list and nothing to close.
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        // FindFirstFile has already filled the first record, so the loop handles a record before
        // it asks for the next. A folder whose name matches the pattern is passed over.
        if (!(record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            found.push_back({record.cFileName, record.ftLastWriteTime});
    } while (FindNextFile(search, &record));
    FindClose(search);
    // The folder's own order is arbitrary here; by name, as the saves are numbered.
    std::sort(found.begin(), found.end(),
              [](const SavedGameEntry& a, const SavedGameEntry& b) { return a.fileName < b.fileName; });
    return found;
}

std::string SavedGamePath(const std::string& fileName) { return "save\\" + fileName; }

// Each call opens and parses the file anew. If that fails, the row reads "N/A" under "Status:" and
// is not loadable, but still has its date, which comes from the directory entry.
SavedGameRow DescribeSavedGame(const SavedGameEntry& entry) {
    const SavedGameDetails details = ReadSavedGameFile(SavedGamePath(entry.fileName));
    return {details.name, SavedGameDateText(entry.lastWrite), details.inGame ? "Game-Time:" : "Status:",
            details.value, details.loadable};
}

}  // namespace frontend
