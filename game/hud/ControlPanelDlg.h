// The in-game control panel at the right of the screen: the mini-map, the
// paths, building-list and squadron-list buttons, a lists area (the building
// types that may be placed now, or the squadrons) and a pages area that
// shows the page for the current selection (unit, building or squadron). It
// owns the main selection, hears the human player's notices of finished and
// lost buildings and lost units, and turns every click on its children into
// a command of the in-game state or a change of page.
#pragma once

#include "game/hud/SelectedObjectData.h"
#include "gui/GUIDialog.h"
#include "world/ControlPanelLink.h"

#include <vector>

class Camera;
class GameStateInGame;
class GUIButton;
class GUIMultiDialog;
class MapWnd;
class RTSGameLevel;
class RTSGameObjectDetailWnd;
class RTSHumanPlayer;
class RTSSquadron;
class ScrollListWnd;
class SelectedBuildingDlg;
class SelectedObjectDlg;
class SelectedSquadronDlg;
class SquadronListDlg;

class ControlPanelDlg : public GUIDialog, public SelectedObjectData::Panel, public ControlPanelLink {
public:
    // Child ids: the windows of the panel and the pages of its two areas.
    enum : unsigned long {
        PATHS_BUTTON = 101,
        BUILDINGS_BUTTON = 102,
        SQUADRONS_BUTTON = 103,
        BUILDING_LIST = 1000,
        MAP = 1001,
        UNIT_PAGE = 1002,
        BUILDING_PAGE = 1003,
        SQUADRON_LIST = 1005,
        SQUADRON_PAGE = 1006,
        PAGES_AREA = 1007,
        LISTS_AREA = 1008,
    };

    ControlPanelDlg(GUIManager* manager, Camera* camera, RTSGameLevel* level, GameStateInGame* gameState);
    ~ControlPanelDlg() override;

    // The human player commands through the panel: its selection, its
    // building tiles and the player's link to the selection.
    void BindToPlayer(RTSHumanPlayer* humanPlayer);
    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;
    // Refreshes the page shown, then draws.
    bool Render() override;

    void OnSelectionChanged() override;
    void NotifyBuildingCreated() override { UpdateBuildingList(); }
    void NotifyBuildingDestroyed() override { UpdateBuildingList(); }
    // The squadron page's selection lets the unit go, shown or not, so it
    // never keeps a pointer to a dead unit.
    void NotifyUnitDestroyed(RTSGameObject* object) override;
    // The building types whose needs the player meets, in tile order.
    void UpdateBuildingList();
    // An own unit joins or leaves the squadron shown.
    void ToggleSquadronMembership(RTSGameObject* object);
    SelectedObjectData* GetSelectedSquadronData();
    RTSSquadron* GetSelectedSquadron() const;

    void OnBuildingListSelection();
    void OnMoveMode();
    void OnPatrolMode();
    void OnStop();
    void OnAttackMode(unsigned long sender);
    void OnSquadronAssignmentMode();
    void OnViewUnitSquadron();
    void OnSquadronSelected();
    // Empties the main selection, then shows the squadron on its page.
    void ShowSquadron(RTSSquadron* squadron);

    MapWnd* mapWnd = nullptr;
    SelectedObjectData selection{10, this, nullptr};
    std::vector<RTSGameObjectDetailWnd*> buildingTiles;
    SelectedObjectDlg* unitPage = nullptr;
    SquadronListDlg* squadronListPage = nullptr;
    SelectedBuildingDlg* buildingPage = nullptr;
    SelectedSquadronDlg* squadronPage = nullptr;
    GUIMultiDialog* pagesArea = nullptr;
    GUIMultiDialog* listsArea = nullptr;
    ScrollListWnd* buildingList = nullptr;
    Camera* camera;
    RTSGameLevel* level;
    GameStateInGame* gameState;
    RTSHumanPlayer* player = nullptr;
    bool squadronShown = false;
};
