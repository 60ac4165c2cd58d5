/*
 * Builds the panel's windows once, then switches pages and refills lists as the game changes. The
 * shared state is one selection object, held here and lent by address to the pages and to the
 * bound player. A change in it comes back through OnSelectionChanged, which picks the page, and
 * Render refreshes that page before each draw. Clicks climb from the children to OnChildEvent and
 * go on as calls on the game state or as a change of page. BindToPlayer must follow the
 * constructor: until then there are no building tiles and the building list stays empty.
 */
#include "game/hud/ControlPanelDlg.h"

#include "game/GameStateInGame.h"
#include "game/hud/HudLayout.h"
#include "game/hud/MapWnd.h"
#include "game/hud/RTSGameObjectDetailWnd.h"
#include "game/hud/SelectedBuildingDlg.h"
#include "game/hud/SelectedObjectDlg.h"
#include "game/hud/SelectedSquadronDlg.h"
#include "game/hud/SquadronListDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIMultiDialog.h"
#include "gui/ScrollListWnd.h"
#include "world/RTSGameLevel.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

namespace {

GUIMultiDialog* PanelArea(GUIManager* manager) {
    auto* area = new GUIMultiDialog(manager);
    area->borderWidth = 0.001f;
    // The alpha is 0x50 of 0xFF, about 31 percent, so the area only tints what lies behind it.
    area->backgroundColour = 0x50828282;
    return area;
}

// The pages draw over the panel's own steel.
template <class Page>
Page* Transparent(Page* page) {
    page->borderStyle = GUIWindow::BORDER_NONE;
    page->backgroundColour = 0;
    return page;
}

}  // namespace

// From the bottom up, the heights stack as pages 0 to 0.44, lists 0.44 to 0.724, buttons 0.725 to
// 0.749 and the map from 0.75 to 1. Changing one of them means moving its neighbours too.
ControlPanelDlg::ControlPanelDlg(GUIManager* manager, Camera* viewCamera, RTSGameLevel* missionLevel,
                                 GameStateInGame* state)
    : GUIDialog(manager), camera(viewCamera), level(missionLevel), gameState(state) {
    SetTexture("data\\artwork\\metal002.dds");
    textureMode = TEXTURE_TILED;
    textureScaleU = textureScaleV = 4.0f;
    backgroundColour = 0xFFFFFFFF;

    mapWnd = hud::Attach(this, MAP, new MapWnd(manager, viewCamera, missionLevel), 0.0f, 0.75f, 1.0f, 0.25f);
    // The map window got its level in its constructor, which matters here: loading the picture
    // also marks the water from that level's heights.
    if (missionLevel) mapWnd->SetTexture(missionLevel->colPath.c_str());
    const char* const pictures[3] = {"data\\artwork\\showpaths.bmp", "data\\artwork\\showbselector.bmp",
                                     "data\\artwork\\showsquadrons.bmp"};
    // The ids run on from PATHS_BUTTON in the order of the pictures: i = 2 gives 103,
    // SQUADRONS_BUTTON, at x = 0.6. Reordering the pictures would swap what the buttons do.
    for (int i = 0; i < 3; ++i)
        hud::Attach(this, PATHS_BUTTON + unsigned(i), hud::PictureButton(manager, pictures[i]), 0.2f * float(i + 1),
                    0.725f, 0.2f, 0.024f);

    RTSGameObjectManager* objects = missionLevel ? missionLevel->objectManager : nullptr;
    listsArea = hud::Attach(this, LISTS_AREA, PanelArea(manager), 0.0f, 0.44f, 1.0f, 0.284f);
    // Two arrows of 0.055 leave 0.89 of the height, so exactly three tiles fit between them.
    buildingList = hud::VerticalList(manager, 0.055f, 0.89f / 3.0f);
    listsArea->InsertPage(buildingList, BUILDING_LIST);
    buildingList->UpdateButtonPositions();
    listsArea->SetActivePage(BUILDING_LIST);
    // The pages keep working on the panel's own selection through this pointer, so a change made
    // here needs no copying to them.
    squadronListPage = Transparent(new SquadronListDlg(manager, &selection, objects));
    listsArea->InsertPage(squadronListPage, SQUADRON_LIST);

    pagesArea = hud::Attach(this, PAGES_AREA, PanelArea(manager), 0.0f, 0.0f, 1.0f, 0.44f);
    unitPage = Transparent(new SelectedObjectDlg(manager, &selection));
    buildingPage = Transparent(new SelectedBuildingDlg(manager, &selection));
    squadronPage = Transparent(new SelectedSquadronDlg(manager, &selection, objects));
    pagesArea->InsertPage(unitPage, UNIT_PAGE);
    pagesArea->InsertPage(buildingPage, BUILDING_PAGE);
    pagesArea->InsertPage(squadronPage, SQUADRON_PAGE);
}

ControlPanelDlg::~ControlPanelDlg() {
    // The list holds the tiles without owning them: it lets them go first.
    if (buildingList) buildingList->Clear();
    for (RTSGameObjectDetailWnd* tile : buildingTiles) delete tile;
    buildingTiles.clear();
}

// May be called again for another player: the old tiles are dropped and rebuilt. With null the
// panel is left with no tiles and an empty list.
void ControlPanelDlg::BindToPlayer(RTSHumanPlayer* humanPlayer) {
    player = humanPlayer;
    selection.player = humanPlayer;
    // The list must forget the tiles before they are deleted, or it would be left holding dangling
    // pointers.
    buildingList->Clear();
    for (RTSGameObjectDetailWnd* tile : buildingTiles) delete tile;
    buildingTiles.clear();
    if (!humanPlayer) return;
    humanPlayer->selection = &selection;
    RTSGameObjectManager* objects = level ? level->objectManager : nullptr;
    for (int type : humanPlayer->available_buildings) {
        // A -1 ends the available types early; entries after it are ignored.
        if (type == -1) break;
        auto* tile = new RTSGameObjectDetailWnd(manager, objects);
        tile->SetType(type);
        // UpdateBuildingList reads the type back from here to test the tile's dependencies.
        tile->userData = type;
        buildingTiles.push_back(tile);
    }
    UpdateBuildingList();
}

// Rebuilds the list from the tiles kept in buildingTiles, so a type that becomes available again
// reuses its tile. It runs when the player is bound and at each notice of a building finished or
// lost.
void ControlPanelDlg::UpdateBuildingList() {
    buildingList->Clear();
    if (!player) return;
    unsigned long n = 0;
    // Numbers go only to the tiles shown: if the second of three tiles has unmet needs, the first
    // and third get 0 and 1. The false leaves ownership with buildingTiles.
    for (RTSGameObjectDetailWnd* tile : buildingTiles)
        if (player->DependenciesSatisfied(tile->userData)) buildingList->AddElement(tile, n++, false);
}

bool ControlPanelDlg::Render() {
    // Production progress and blinking change without any change of selection, so the page is
    // refreshed before each draw. With no page active the cast gives null and nothing is
    // refreshed.
    if (auto* page = dynamic_cast<SelectedObjectDlgBase*>(pagesArea->GetPage(pagesArea->activePage))) page->UpdateDisplay();
    return GUIDialog::Render();
}

// Picks the page: exactly one selected building gives the building page, any other non-empty
// selection the unit page, an empty one no page. The squadron page is never chosen here, so code
// that shows it must do so after the selection has changed.
void ControlPanelDlg::OnSelectionChanged() {
    squadronShown = false;
    if (selection.buildingCount == 1) {
        ScrollListWnd* units = buildingPage->unitList;
        // The unit choices belong to the building selected before, so they go even when the new
        // building offers none.
        units->Clear();
        pagesArea->SetActivePage(BUILDING_PAGE);
        const TypeInfo* info = selection.Get(0) ? selection.Get(0)->GetTypeInfo() : nullptr;
        if (info && player) {
            unsigned long n = 0;
            for (int type : info->constructible) {
                bool available = false;
                // A unit is offered only if the building can make it and the player may have it. A
                // building that makes types 3, 5 and 8 for a player with 5 and 8 shows two tiles,
                // numbered 0 and 1.
                for (int unit : player->available_units) available = available || unit == type;
                if (!available) continue;
                auto* tile = new RTSGameObjectDetailWnd(manager, level ? level->objectManager : nullptr);
                tile->SetType(type);
                tile->userData = type;
                // Unlike the building tiles, these are handed over to the list with true; the
                // panel keeps no pointer to them.
                units->AddElement(tile, n++, true);
            }
        }
    } else if (selection.Count() > 0) {
        pagesArea->SetActivePage(UNIT_PAGE);
    } else {
        pagesArea->SetActivePage(GUIMultiDialog::NO_PAGE);
    }
    if (auto* page = dynamic_cast<SelectedObjectDlgBase*>(pagesArea->GetPage(pagesArea->activePage))) page->UpdateDisplay();
}

void ControlPanelDlg::NotifyUnitDestroyed(RTSGameObject* object) { squadronPage->squadSel.Remove(object); }

void ControlPanelDlg::ToggleSquadronMembership(RTSGameObject* object) {
    // Buildings, null and units of other players are ignored, so only the bound player's units can
    // join the squadron.
    auto* unit = dynamic_cast<RTSUnit*>(object);
    if (unit && player && player->OwnsObject(unit)) squadronPage->ToggleUnit(unit);
}

SelectedObjectData* ControlPanelDlg::GetSelectedSquadronData() { return &squadronPage->squadSel; }

RTSSquadron* ControlPanelDlg::GetSelectedSquadron() const { return squadronPage->squadron; }

// The id says which child spoke and the code what happened; both must match. The unit and squadron
// pages share the move, patrol, stop and attack commands, while assigning belongs to the squadron
// page and viewing a squadron to the unit page.
void ControlPanelDlg::OnChildEvent(unsigned long id, int code) {
    const bool page = id == UNIT_PAGE || id == SQUADRON_PAGE;
    if (id == BUILDING_LIST && code == CHILD_LIST_SELECTION) OnBuildingListSelection();
    else if (page && code == SelectedObjectDlgBase::MOVE) OnMoveMode();
    else if (page && code == SelectedObjectDlgBase::PATROL) OnPatrolMode();
    else if (page && code == SelectedObjectDlgBase::STOP) OnStop();
    else if (page && code == SelectedObjectDlgBase::ATTACK) OnAttackMode(id);
    else if (id == SQUADRON_PAGE && code == SelectedObjectDlgBase::ASSIGN) OnSquadronAssignmentMode();
    else if (id == UNIT_PAGE && code == SelectedObjectDlgBase::VIEW_SQUADRON) OnViewUnitSquadron();
    else if (id == SQUADRON_LIST && code == CHILD_CLICKED) OnSquadronSelected();
    else if (id == PATHS_BUTTON && code == CHILD_CLICKED && gameState) gameState->showPaths = !gameState->showPaths;
    else if (id == BUILDINGS_BUTTON && code == CHILD_CLICKED) listsArea->SetActivePage(BUILDING_LIST);
    else if (id == SQUADRONS_BUTTON && code == CHILD_CLICKED) {
        listsArea->SetActivePage(SQUADRON_LIST);
        // The squadrons may have changed while the page was hidden, so it is refreshed as it comes
        // up.
        squadronListPage->UpdateDisplay();
    }
}

void ControlPanelDlg::OnBuildingListSelection() {
    // A negative selectedId means that no tile is chosen, and it must be caught before the cast to
    // unsigned below turns it into a huge index.
    if (!gameState || buildingList->selectedId < 0) return;
    const int type = buildingList->GetInt(static_cast<unsigned long>(buildingList->selectedId));
    if (type < 0) return;
    gameState->SetMode(GameStateInGame::PlaceBuilding);
    gameState->placementType = type;
    // Each choice starts unrotated, whatever turn the last placement ended with.
    gameState->placementRotation = 0;
}

void ControlPanelDlg::OnMoveMode() {
    if (gameState) gameState->EnterMoveMode();
}

void ControlPanelDlg::OnPatrolMode() {
    if (gameState) gameState->EnterPatrolMode();
}

void ControlPanelDlg::OnStop() {
    if (gameState) gameState->StopObjects();
}

void ControlPanelDlg::OnAttackMode(unsigned long sender) {
    if (!gameState) return;
    // On the squadron page the main selection is always empty: the state
    // checks the squadron's own selection there.
    if (sender == SQUADRON_PAGE || selection.IsAttackValidCommand()) gameState->EnterAttackMode();
}

void ControlPanelDlg::OnSquadronAssignmentMode() {
    // Entering the mode empties the main selection, which leaves the page:
    // the page is shown only afterwards.
    if (gameState) gameState->EnterSquadronAssignmentMode();
    pagesArea->SetActivePage(SQUADRON_PAGE);
    squadronShown = true;
}

void ControlPanelDlg::OnViewUnitSquadron() {
    // Anything but a unit in first place, or an empty selection, casts to null and leaves the page
    // as it is.
    auto* unit = dynamic_cast<RTSUnit*>(selection.Get(0));
    if (!unit || !player) return;
    // The unit carries only a key to its squadron; the player resolves it, and a unit without a
    // squadron gives null.
    if (RTSSquadron* squadron = player->GetSquadron(unit->GetSquadron())) ShowSquadron(squadron);
}

void ControlPanelDlg::OnSquadronSelected() {
    if (RTSSquadron* squadron = squadronListPage->GetSelectedSquadron()) ShowSquadron(squadron);
}

void ControlPanelDlg::ShowSquadron(RTSSquadron* squadron) {
    // This comes first because OnSelectionChanged clears squadronShown and takes the page away;
    // done later, it would undo the two lines below.
    selection.RemoveAll();
    squadronShown = true;
    pagesArea->SetActivePage(SQUADRON_PAGE);
    squadronPage->SetSquadron(squadron);
    // Ends whatever mode was pending, such as placing a building, so the next click on the map
    // does not carry it out.
    if (gameState) gameState->SetMode(GameStateInGame::None);
}
