// The unit page (page 1002, "Unit control"): the first selected object's
// thumbnail and type name, and for the player's own unit the move, stop,
// patrol, attack, self-destruct and view-squadron buttons. Read tells what
// the page shows without any window.
#pragma once

#include "game/hud/SelectedObjectDlgBase.h"

#include <string>

class RTSUnit;
class ThumbnailWnd;

class SelectedObjectDlg : public SelectedObjectDlgBase {
public:
    struct Reading {
        RTSUnit* unit = nullptr;
        std::string typeName;
        bool owned = false;
        bool viewSquadron = false;
        bool selfDestruct = false;
    };
    static Reading Read(const SelectedObjectData* selection);

    SelectedObjectDlg(GUIManager* manager, SelectedObjectData* selection);
    ~SelectedObjectDlg() override;

    void UpdateDisplay() override;
    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    ThumbnailWnd* thumbnail;
    GUIWindow* typeName;
    GUIButton* moveButton;
    GUIButton* attackButton;
    GUIButton* selfDestructButton;
    GUIButton* patrolButton;
    GUIButton* viewSquadronButton;
};
