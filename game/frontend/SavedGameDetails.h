// What the load dialog shows of a saved game, read apart from its widgets:
// the files "save\*.sav" in name order, each file's date from its last-write
// time, and from its header the mission's name with either the game time of
// a running mission or the mission's status.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

class TiXmlDocument;

namespace frontend {

// Reads a game path through the game's file door into the document; false
// when it cannot be opened or parsed.
bool LoadGameXml(TiXmlDocument& doc, const std::string& gamePath);

struct SavedGameDetails {
    std::string name = "N/A";   // the mission's name
    std::string value = "N/A";  // the game time, or the mission status
    bool inGame = false;        // value is a game time
    bool readable = false;      // a saved game with its Campaign_Data
    // The campaign state or the in-game state can take it on: an outcome
    // ("completed", "failed"), or a running mission whose map and computer
    // sides' files can be opened.
    bool loadable = false;
    // Why a running mission cannot be taken on although its header is whole:
    // a file it needs that cannot be opened. Empty otherwise.
    std::string refusal;
};
SavedGameDetails ReadSavedGameDetails(const TiXmlDocument& doc);
SavedGameDetails ReadSavedGameFile(const std::string& gamePath);

// "Thursday 17 December 2026 at 09:05:03" in local time; "N/A" for a time
// that has no date.
std::string SavedGameDateText(const FILETIME& lastWrite);
// "HH:MM:SS.t" of the seconds, truncated to hundredths, as the HUD shows the
// game time; a time that is not a number, is negative or is beyond any
// game's length counts as 0.
std::string SavedGameTimeText(double seconds);

struct SavedGameEntry {
    std::string fileName;  // in the save folder
    FILETIME lastWrite;
};
// The files of "save\*.sav" (no folders), by name; none when the folder is missing.
std::vector<SavedGameEntry> FindSavedGames();

// One row of the list, as the details panel shows it too.
struct SavedGameRow {
    std::string name, date, label, value;
    bool loadable = false;
};
SavedGameRow DescribeSavedGame(const SavedGameEntry& entry);
// "save\" + the name.
std::string SavedGamePath(const std::string& fileName);

}  // namespace frontend
