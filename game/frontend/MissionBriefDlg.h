// The campaign state's full-screen briefing: the mission's name and its
// briefing text from the campaign file, "Begin mission", "Cancel" and the
// debug button "[8T8]SKIP MISSION" (the mission counts as completed within
// the dialog only, and the next briefing shows). After the last mission it
// shows the campaign's end message under the campaign's title, with only
// "Cancel". Showing a mission makes its start file the session's file to load.
#pragma once

#include "gui/GUIDialog.h"

#include <string>

class GameState;
class GUIButton;
class TextScroller;

class MissionBriefDlg : public GUIDialog {
public:
    enum : unsigned long { TITLE_ID = 1, LABEL_ID = 2, TEXT_ID = 3, BEGIN_ID = 100, CANCEL_ID = 101, SKIP_ID = 1000 };
    static constexpr const char* kNoMissionsText = "This campaign has no missions";

    MissionBriefDlg(GUIManager* manager, GameState* state, const std::string& campaignName,
                    const std::string& missionName, const std::string& missionStatus);
    ~MissionBriefDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    // Fills the dialog from the campaign file; a failure is logged and leaves
    // what was done before it.
    void LoadBriefing();
    void OnStart();
    void OnCancel();
    void OnSkip();

    GameState* state;
    std::string campaignName;
    std::string missionName;
    std::string missionStatus;
    GUIWindow* title;
    GUIWindow* label;
    TextScroller* text;
    GUIButton* beginButton;
    GUIButton* cancelButton;
    GUIButton* skipButton;
};
