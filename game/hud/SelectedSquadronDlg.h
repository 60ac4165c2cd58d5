// The squadron page (page 1006, "Manage Squadron"): the members of one
// squadron in ten thumbnails, filled two by two from the bottom row up, and
// the buttons that send the squadron's move, attack, stop and patrol orders
// to the panel, switch to adding and taking out members, and disband it.
// Its own selection, without panel or player, holds the members shown; the
// in-game state commands it while the page is shown.
#pragma once

#include "game/hud/SelectedObjectData.h"
#include "game/hud/SelectedObjectDlgBase.h"

class RTSGameObjectManager;
class RTSSquadron;
class RTSUnit;
class ThumbnailWnd;

class SelectedSquadronDlg : public SelectedObjectDlgBase {
public:
    static constexpr int kThumbnails = 10;

    SelectedSquadronDlg(GUIManager* manager, SelectedObjectData* mainSelection, RTSGameObjectManager* objects);
    ~SelectedSquadronDlg() override;

    // Shows the squadron; its selection becomes the members that still exist.
    void SetSquadron(RTSSquadron* squadron);
    void UpdateDisplay() override;
    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;
    // Adds the human player's unit to the squadron or takes it out, in both
    // the squadron and the page's selection; another player's unit is left.
    void ToggleUnit(RTSUnit* unit);

    ThumbnailWnd* thumbs[kThumbnails];
    GUIButton* disbandButton;
    GUIButton* moveButton;
    GUIButton* attackButton;
    GUIButton* patrolButton;
    GUIButton* toggleButton;
    RTSSquadron* squadron = nullptr;
    SelectedObjectData squadSel{10, nullptr, nullptr};
    RTSGameObjectManager* objectManager;
};
