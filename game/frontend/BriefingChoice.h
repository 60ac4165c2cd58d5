// Which briefing the campaign file gives for where the player stands, apart
// from the dialog that shows it: after "completed" the mission that follows
// the named one (the first when the name is not found), the campaign's end
// message after the last; otherwise the named mission again (the first for
// an empty name). A mission whose start file would leave the game's folders
// or is not named cannot be begun.
#pragma once

#include <string>

class CampaignFile;
class TiXmlElement;

namespace frontend {

struct BriefingChoice {
    enum Kind { Nothing, Mission, EndMessage };
    Kind kind = Nothing;
    // The dialog's mission name from now on ("completed" moves it on).
    std::string missionName;
    // The mission label's text, the title's for the end message.
    std::string label;
    std::string title;
    // The mission start file; set once a mission to brief was found and its
    // file is one the in-game state can open. Begin is offered only then.
    std::string startFile;
    bool canBegin = false;
    // The TextScroller element to show; null when there is none.
    const TiXmlElement* text = nullptr;
    // The log line of a failure; empty when all was found.
    std::string failure;
    // The campaign holds no mission at all, which the dialog says.
    bool noMissions = false;
};

BriefingChoice ChooseBriefing(const CampaignFile& campaign, const std::string& missionName,
                              const std::string& missionStatus);

}  // namespace frontend
