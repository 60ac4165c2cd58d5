// The squadron list (page 1005 of the panel's lists area, "Your squadrons"):
// the human player's squadrons by name in id order, and a button that makes
// a new, empty one. Choosing a squadron reports (1005, 1) to the panel,
// which shows it. Entries carry their squadron's id, by which the player
// finds it again.
#pragma once

#include "game/hud/SelectedObjectDlgBase.h"

class RTSGameObjectManager;
class RTSSquadron;
class ScrollListWnd;

class SquadronListDlg : public SelectedObjectDlgBase {
public:
    SquadronListDlg(GUIManager* manager, SelectedObjectData* mainSelection, RTSGameObjectManager* objects);
    ~SquadronListDlg() override;

    void UpdateDisplay() override;
    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;
    // The chosen entry's squadron; null when none is chosen or it has gone.
    RTSSquadron* GetSelectedSquadron() const;
    // A new squadron named by its id, filed with the player and listed.
    RTSSquadron* NewSquadron();

    ScrollListWnd* list;
    GUIButton* newButton;
    RTSGameObjectManager* objectManager;
};
