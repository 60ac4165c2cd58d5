// The building page (page 1003, "Building Control"): the selected building's
// thumbnail and type name, "Build in progress" while it is raised, and for
// the player's own finished building its unit list (filled by the panel),
// the ten slots of its production queue with the front item's progress, and
// the cancel, pause and self-destruct buttons. Read tells what the page
// shows without any window; the orders act on the building directly.
#pragma once

#include "game/hud/SelectedObjectDlgBase.h"

#include <string>

class RTSBuilding;
class ScrollListWnd;
class ThumbnailWnd;

class SelectedBuildingDlg : public SelectedObjectDlgBase {
public:
    static constexpr int kQueueSlots = 10;

    struct Reading {
        RTSBuilding* building = nullptr;
        std::string typeName;
        bool owned = false;
        bool complete = false;
        // The unit list, cancel and pause: an own, finished building with something to make.
        bool production = false;
        bool selfDestruct = false;
        bool constructing = false;
        DWORD pauseColour = 0xFF808080;
        IDirect3DTexture8* slotPicture[kQueueSlots] = {};
        bool slotShown[kQueueSlots] = {};
        std::string frontProgress = "N/A";
    };
    // unitChoices: how many types the unit list offers; now: the tick count.
    static Reading Read(const SelectedObjectData* selection, int unitChoices, unsigned int adapter, DWORD now);

    SelectedBuildingDlg(GUIManager* manager, SelectedObjectData* selection);
    ~SelectedBuildingDlg() override;

    void UpdateDisplay() override;
    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    // The orders of the page's buttons on the selected building; each does
    // nothing for a building the selection's player does not own.
    void CancelProduction();
    void TogglePause();
    void Queue(int type);

    ThumbnailWnd* thumbnail;
    GUIWindow* typeName;
    GUIWindow* constructionLabel;
    GUIButton* selfDestructButton;
    GUIButton* pauseButton;
    ScrollListWnd* unitList;
    GUIWindow* slots[kQueueSlots];

private:
    // The selected building when the player owns it.
    RTSBuilding* OwnBuilding() const;
};
