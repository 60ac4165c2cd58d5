// Naming, starting and safely writing saved games and the progress file.
#include "game/SavedGameFile.h"

#include "engine/Logger.h"
#include "platform/crt.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tinyxml.h>

namespace fs = std::filesystem;

namespace savedgame {

namespace {

// The number of a saved game's file name ("00000042.sav", the extension in
// any case, as the game's file search matches it); false for other names.
bool SaveNumberOf(const std::string& name, unsigned int* number) {
    // Eight digits and a four-character extension; eight digits reach at most 99999999, which fits
    // the unsigned number.
    if (name.size() != 12) return false;
    unsigned int n = 0;
    for (int i = 0; i < 8; ++i) {
        // The cast matters because isdigit is undefined for negative char values.
        if (!isdigit((unsigned char)name[i])) return false;
        n = n * 10 + unsigned(name[i] - '0');
    }
    const std::string ext = name.substr(8);
    if (ext.size() != 4 || ext[0] != '.' || tolower(ext[1]) != 's' || tolower(ext[2]) != 'a' ||
        tolower(ext[3]) != 'v')
        return false;
    *number = n;
    return true;
}

}  // namespace

const char* MissionStatusText(int status) {
    switch (status) {
    case InGame: return "in-game";
    case Completed: return "completed";
    case Failed: return "failed";
    default: return nullptr;
    }
}

bool NextSavedGameName(std::string* name) {
    // One listing of the folder instead of a search per number, so that even
    // a folder holding every number costs one pass.
    std::set<unsigned int> taken;
    std::error_code error;
    // The error_code forms keep a failed listing from throwing; the error ends the loop and is
    // examined after it.
    for (fs::directory_iterator it(platform::ResolveGamePath(kSaveFolder), error), end; !error && it != end;
         it.increment(error)) {
        unsigned int n;
        // Files with other names, such as campaign.s_v, take no number.
        if (SaveNumberOf(it->path().filename().string(), &n)) taken.insert(n);
    }
    // A folder that cannot be listed may hold any number: a guessed one
    // would replace a saved game. Only a folder not there yet is empty.
    if (error && error != std::errc::no_such_file_or_directory) {
        Logger::OutputLineF("GameStateInGame::OnSave : **ERROR** couldn't list the saved games (%s)",
                            error.message().c_str());
        return false;
    }
    unsigned int n = 0;
    if (!FirstFreeNumber(taken, kSaveNumbers, &n)) {
        Logger::OutputLine("GameStateInGame::OnSave : **ERROR** every saved-game number is taken");
        return false;
    }
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "save\\%08u.sav", n);
    *name = buffer;
    return true;
}

// The set is sorted and free of duplicates, so the first element that differs from the running
// count marks the gap. With {0, 1, 3} the count stops at 2; an empty set gives 0.
bool FirstFreeNumber(const std::set<unsigned int>& taken, unsigned int limit, unsigned int* number) {
    unsigned int n = 0;
    for (unsigned int t : taken) {
        if (t != n) break;
        ++n;
    }
    if (n >= limit) return false;
    *number = n;
    return true;
}

bool MakeSaveFolder() {
    const fs::path folder = platform::ResolveGamePath(kSaveFolder);
    std::error_code error;
    // Tested first because create_directory returns false, without an error, for a folder that
    // already exists.
    if (fs::is_directory(folder, error)) return true;
    if (fs::create_directory(folder, error)) return true;
    Logger::OutputLineF("SavedGame : **ERROR** couldn't make the folder '%s' (%s)", kSaveFolder,
                        error.message().c_str());
    return false;
}

// The target is touched only by the final rename, so a failure at any earlier step leaves the old
// file whole. The save folder must already exist.
bool WriteDocumentReplacing(const TiXmlDocument& doc, const std::string& gamePath) {
    const std::string temporary = gamePath + ".tmp";
    FILE* file = platform::OpenGameFile(temporary.c_str(), "wb");
    if (!file) {
        Logger::OutputLineF("SavedGame : **ERROR** couldn't write '%s'", temporary.c_str());
        return false;
    }
    bool written = doc.SaveFile(file);
    // The flush stands before "written" in the test so that it runs even after a failed save. The
    // result stays false once any step has failed.
    written = platform::FlushGameFile(file) && !ferror(file) && written;
    // Closing comes first in the test for the same reason, and the file must be closed before it
    // is renamed or removed. A failed close also counts as a failed write.
    written = fclose(file) == 0 && written;
    const fs::path from = platform::ResolveGamePath(temporary.c_str());
    std::error_code error;
    if (written) {
        // The rename replaces an existing target in one step.
        fs::rename(from, platform::ResolveGamePath(gamePath.c_str()), error);
        if (!error) return true;
        Logger::OutputLineF("SavedGame : **ERROR** couldn't replace '%s' (%s)", gamePath.c_str(),
                            error.message().c_str());
    } else {
        Logger::OutputLineF("SavedGame : **ERROR** writing '%s' failed", temporary.c_str());
    }
    // Reached after either kind of failure; the result of the removal itself is ignored.
    fs::remove(from, error);
    return false;
}

TiXmlElement* StartDocument(TiXmlDocument* doc, const std::string& campaignName, const std::string& missionName,
                            int status) {
    // LinkEndChild hands each node to its parent, so nothing here is deleted by hand and the
    // returned root lives only as long as the document.
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("Tessarandel_Saved_Game");
    doc->LinkEndChild(root);
    TiXmlElement* campaign = new TiXmlElement("Campaign_Data");
    campaign->SetAttribute("campaign_name", campaignName.c_str());
    campaign->SetAttribute("mission_name", missionName.c_str());
    const char* text = MissionStatusText(status);
    // An unknown status is written as empty text, since MissionStatusText gives null for it.
    campaign->SetAttribute("mission_status", text ? text : "");
    root->LinkEndChild(campaign);
    return root;
}

bool ReadCampaignData(const TiXmlElement* root, CampaignData* data) {
    const TiXmlElement* campaign = root ? root->FirstChildElement("Campaign_Data") : nullptr;
    // On false the caller's data keeps its old values.
    if (!campaign) return false;
    auto text = [&](const char* name) {
        const char* value = campaign->Attribute(name);
        // Attribute gives null when the attribute is absent, and a std::string must not be built
        // from null.
        return std::string(value ? value : "");
    };
    data->campaignName = text("campaign_name");
    data->missionName = text("mission_name");
    data->missionStatus = text("mission_status");
    return true;
}

bool SaveCampaignProgress(const std::string& campaignName, const std::string& missionName, bool completed) {
    TiXmlDocument doc;
    StartDocument(&doc, campaignName, missionName, completed ? Completed : Failed);
    // The folder must be there before the temporary file can be opened, and the document is not
    // written if making it fails. Each call replaces the previous outcome.
    if (MakeSaveFolder() && WriteDocumentReplacing(doc, kCampaignProgressFile)) return true;
    Logger::OutputLineF("GameStateInGame::SaveCampaignState : **ERROR** couldn't save '%s'", kCampaignProgressFile);
    return false;
}

}  // namespace savedgame
