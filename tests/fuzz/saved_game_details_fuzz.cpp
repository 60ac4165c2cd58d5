// Saved games as the load dialog and the campaign state read their header:
// the bytes become a file of the save folder, which is listed, described as
// a row (mission, date, game time or status) and read for its mission
// details as the campaign state reads a chosen save or the progress file.
#include "game/GameStateCampaign.h"
#include "game/frontend/SavedGameDetails.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/XmlInput.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    fuzzsupport::WriteInput("save\\00000000.sav", data, size);
    for (const frontend::SavedGameEntry& entry : frontend::FindSavedGames()) {
        const frontend::SavedGameRow row = frontend::DescribeSavedGame(entry);
        if (row.label != "Game-Time:" && row.label != "Status:") __builtin_trap();
        if (row.date.empty()) __builtin_trap();
    }
    static bool keys[256];
    GameStateCampaign campaign(keys, nullptr, nullptr, nullptr, nullptr);
    if (campaign.LoadMissionDetails("save\\00000000.sav") && campaign.missionStatus == "in-game" &&
        !frontend::ReadSavedGameFile("save\\00000000.sav").loadable)
        __builtin_trap();  // a running mission without its map would end the run
    return 0;
}
