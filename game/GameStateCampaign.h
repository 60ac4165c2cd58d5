// The state between missions. It learns from the session's saved-game file
// where the player stands in the campaign and shows the briefing of the
// mission to play next; "Begin mission" leads on to the in-game state,
// "Cancel" back to the main menu. A loaded saved game of a running mission
// goes straight on, through a second of fade, without a briefing. It looks
// and sounds like the main menu; the mouse works from 2 s.
#pragma once

#include "game/GameStateFrontEnd.h"

#include <string>

class GameStateCampaign : public GameStateFrontEnd {
public:
    GameStateCampaign(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs, DirectSoundManager* soundManager,
                      DirectShow* musicPlayer);
    ~GameStateCampaign() override;

    // On the loader thread: the GUI and, when a file is pending, the
    // mission details read from it; then the base step. It reads the
    // session's campaignFilePending and savedGameFile, which the menus and
    // the mission wrote before the thread was started.
    bool LoadContinue() override;
    // The briefing, unless a running mission was loaded.
    bool Begin() override;
    void ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) override;
    void Update(float dt) override;

    // The Campaign_Data of a saved game or progress file; false, with the
    // three strings left as they were, when the file or the element is
    // missing. A running mission that its file does not hold whole is not
    // taken on: its status is dropped, so the briefing shows instead.
    bool LoadMissionDetails(const std::string& fileName);

    std::string campaignName;
    std::string missionName;
    std::string missionStatus;
};
