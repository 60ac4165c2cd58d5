// What the panel's windows show and what their clicks order, read without a
// device: thumbnails, the unit and building pages, the squadron pages and the
// panel's routing between its lists, pages and the in-game state.
#include "game/GameStateInGame.h"
#include "game/hud/ControlPanelDlg.h"
#include "game/hud/RTSGameObjectDetailWnd.h"
#include "game/hud/SelectedBuildingDlg.h"
#include "game/hud/SelectedObjectDlg.h"
#include "game/hud/SelectedSquadronDlg.h"
#include "game/hud/SquadronListDlg.h"
#include "game/hud/ThumbnailWnd.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/GUIMultiDialog.h"
#include "gui/ScrollListWnd.h"
#include "tests/world/world_fixture.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include <gtest/gtest.h>

#include <climits>

using namespace worldtest;

namespace {

// Supplies a selection that the pages read by address, and the ids of four types whose TypeInfo
// the tests change to set up a case. Pages are made inside each test, so they are gone before the
// selection and the gui they point to.
class Pages : public WorldTest {
protected:
    // The ids are looked up by name once the base has set up the manager; -1 stands for no type
    // until then.
    void SetUp() override {
        WorldTest::SetUp();
        gunner = manager->GetType("Gunner");
        dummy = manager->GetType("Dummy");
        depot = manager->GetType("Depot");
        bomber = manager->GetType("Bomber");
    }
    // Place puts the object on the map; the notice afterwards lets the owner count it among its
    // own, which the lists and the ownership checks rely on.
    RTSGameObject* Own(const char* type, int x, int y, RTSPlayer* owner) {
        RTSGameObject* object = Place(type, x, y, owner);
        owner->NotifyOwnGameObjectCreated(object);
        return object;
    }

    GUIManager gui{"Arial", 12, 1};
    // Room for ten objects, no panel to tell and no player yet. A test sets selection.player to
    // say whose eyes the pages look through.
    SelectedObjectData selection{10, nullptr, nullptr};
    int gunner = -1, dummy = -1, depot = -1, bomber = -1;
};

}  // namespace

TEST_F(Pages, AThumbnailShowsHealthAsABarThatTurnsFromGreenToRed) {
    RTSGameObject* unit = Own("Gunner", 4, 4, Red());
    TypeInfo* info = manager->GetInfo(gunner);
    struct Case {
        int health, hp;
        const char* text;
        float bar;
        int red, green;
    };
    // The bar is 0.8 high at full health and shrinks with the share: 30/40 gives 0.6. Above half,
    // green stays at 255 and red is 255 * 2 * (1 - share), 127 at three quarters. Below half, red
    // stays at 255 and green is 255 * 2 * share, 127 at one quarter. Both are full at exactly
    // half. Negative health reads as 0 and a type with no hit points counts as having 1. Too much
    // health stays in the text, but the bar stops at its full height.
    for (const Case& c : {Case{30, 40, "30/40", 0.6f, 127, 255}, Case{10, 40, "10/40", 0.2f, 255, 127},
                          Case{20, 40, "20/40", 0.4f, 255, 255}, Case{-5, 40, "0/40", 0.0f, 255, 0},
                          Case{50, 0, "50/1", 0.8f, 0, 255}, Case{90, 40, "90/40", 0.8f, 0, 255}}) {
        info->hp = c.hp;
        unit->health = c.health;
        const ThumbnailWnd::Reading r = ThumbnailWnd::Read(unit, 0);
        EXPECT_EQ(r.text, c.text);
        EXPECT_NEAR(r.barHeight, c.bar, 1e-5f) << c.text;
        EXPECT_EQ(r.barColour, 0xFF000000u | DWORD(c.red) << 16 | DWORD(c.green) << 8) << c.text;
    }
    const ThumbnailWnd::Reading none = ThumbnailWnd::Read(nullptr, 0);
    EXPECT_TRUE(none.text.empty());
    EXPECT_EQ(none.picture, nullptr);
    EXPECT_EQ(none.barHeight, 0.0f);
    // The full health comes from the type, so without a known type there is no share to show. The
    // type is restored below before the window reads the object.
    unit->type = -1;
    EXPECT_TRUE(ThumbnailWnd::Read(unit, 0).text.empty()) << "an object of no known type shows nothing";

    // The window follows its object at every refresh.
    ThumbnailWnd thumbnail(&gui);
    unit->type = gunner;
    info->hp = 40;
    unit->health = 10;
    // Setting the object alone changes nothing on screen; UpdateControl takes the new reading and
    // passes it to the text and the bar.
    thumbnail.object = unit;
    thumbnail.UpdateControl();
    EXPECT_STREQ(thumbnail.textWindow->GetText(), "10/40");
    EXPECT_NEAR(thumbnail.healthBar->height, 0.2f, 1e-5f);
}

TEST_F(Pages, ATypeTileShowsItsNameAndToughness) {
    RTSGameObjectDetailWnd tile(&gui, manager);
    tile.SetType(depot);
    EXPECT_STREQ(tile.nameLabel->GetText(), "Depot");
    EXPECT_STREQ(tile.toughnessLabel->GetText(), "Toughness: 5000");
    // An empty name must replace the label's old text, or the tile would go on saying "Depot". The
    // toughness does not depend on the name.
    manager->GetInfo(depot)->name.clear();
    tile.SetType(depot);
    EXPECT_STREQ(tile.nameLabel->GetText(), "");
    EXPECT_STREQ(tile.toughnessLabel->GetText(), "Toughness: 5000");
    // An id outside the known types must clear what the previous type left in the label.
    tile.SetType(99);
    EXPECT_STREQ(tile.toughnessLabel->GetText(), "");
}

TEST_F(Pages, TheUnitPageOffersItsButtonsOnlyForTheOwnUnit) {
    selection.player = Red();
    RTSGameObject* own = Own("Gunner", 4, 4, Red());
    RTSGameObject* bomb = Own("Bomber", 6, 4, Red());
    RTSGameObject* theirs = Own("Gunner", 8, 4, Blue());
    selection.Set(theirs);
    SelectedObjectDlg::Reading r = SelectedObjectDlg::Read(&selection);
    EXPECT_EQ(r.typeName, "Gunner");
    // Another player's unit still shows its type, but none of the flags that bring up buttons.
    EXPECT_FALSE(r.owned || r.viewSquadron || r.selfDestruct);
    selection.Set(own);
    r = SelectedObjectDlg::Read(&selection);
    EXPECT_TRUE(r.owned);
    EXPECT_FALSE(r.viewSquadron) << "in no squadron";
    EXPECT_FALSE(r.selfDestruct) << "its type may not blow up";
    RTSSquadron* squadron = Red()->NewSquadron("A");
    // The squadron takes an RTSUnit, and the page then finds the membership at its next Read
    // without being told.
    squadron->AddUnit(dynamic_cast<RTSUnit*>(own));
    EXPECT_TRUE(SelectedObjectDlg::Read(&selection).viewSquadron);
    selection.Set(bomb);
    // The bomber's type allows self-destruct, unlike the gunner's above, so ownership and type are
    // both needed for the button.
    EXPECT_TRUE(SelectedObjectDlg::Read(&selection).selfDestruct);

    // The page's self-destruct never blows up another player's unit.
    SelectedObjectDlg page(&gui, &selection);
    // Now the gunner type may blow up too, which leaves ownership as the one thing that can stop
    // the click on the other player's gunner.
    manager->GetInfo(gunner)->self_destruct = true;
    selection.Set(theirs);
    page.UpdateDisplay();
    EXPECT_FALSE(page.moveButton->visible);
    // The event is sent straight to the page, as if the hidden button were clicked, so the handler
    // has to check the owner itself. 104 is the self-destruct button's id.
    page.OnChildEvent(104, GUIWindow::CHILD_CLICKED);
    EXPECT_FALSE(theirs->IsSelfDestructRequested());
    selection.Set(bomb);
    page.OnChildEvent(104, GUIWindow::CHILD_CLICKED);
    EXPECT_TRUE(bomb->IsSelfDestructRequested());
    selection.Set(nullptr);
    page.UpdateDisplay();  // nothing selected: nothing to read
}

TEST_F(Pages, TheBuildingPageShowsTheQueueAndTheFrontItemsProgress) {
    selection.player = Red();
    auto* building = dynamic_cast<RTSBuilding*>(Own("Depot", 10, 10, Red()));
    TypeInfo* info = manager->GetInfo(depot);
    // The building accepts into its queue only types listed here, so the list has to be filled
    // before the three orders.
    info->constructible = {gunner, dummy};
    selection.Set(building);
    ASSERT_TRUE(Red()->AddToQueue(building, gunner));
    ASSERT_TRUE(Red()->AddToQueue(building, dummy));
    ASSERT_TRUE(Red()->AddToQueue(building, gunner));
    manager->GetInfo(gunner)->buildtime = 40;
    // The front item is a gunner with a build time of 40, so a progress of 10 gives 10 * 100 / 40
    // = 25%.
    building->queue.front().progress = 10;
    // The second argument is how many types the player can have made here, as the later call with
    // 0 shows; the last is the clock that drives the blinking.
    SelectedBuildingDlg::Reading r = SelectedBuildingDlg::Read(&selection, 2, 0, 0);
    EXPECT_TRUE(r.owned && r.complete && r.production);
    EXPECT_FALSE(r.constructing);
    EXPECT_EQ(r.frontProgress, "25%");
    // One slot is shown per queued item, counted from the front, and the slots past the queue's
    // end stay hidden.
    for (int i = 0; i < SelectedBuildingDlg::kQueueSlots; ++i) EXPECT_EQ(r.slotShown[i], i < 3) << i;
    EXPECT_EQ(r.pauseColour, 0xFF808080u);
    building->paused = true;
    // While the building is paused the button changes between green and yellow with the clock;
    // while it works the button is a steady grey.
    EXPECT_EQ(SelectedBuildingDlg::Read(&selection, 2, 0, 1200).pauseColour, 0xFF00FF00u);
    EXPECT_EQ(SelectedBuildingDlg::Read(&selection, 2, 0, 1700).pauseColour, 0xFFFFFF00u);
    // A saved game's progress far past the build time: its hundredfold
    // stays a whole number instead of overflowing into a negative share.
    building->queue.front().progress = 30000000;
    // 30000000 * 100 is 3000000000, more than a 32-bit int holds, so the product needs a wider
    // type before it is divided by 40. The share is not capped at 100%.
    EXPECT_EQ(SelectedBuildingDlg::Read(&selection, 2, 0, 0).frontProgress, "75000000%");
    building->queue.front().progress = 10;
    // Zero would be the divisor, so the page has to test for it before working out the share.
    manager->GetInfo(gunner)->buildtime = 0;
    EXPECT_EQ(SelectedBuildingDlg::Read(&selection, 2, 0, 0).frontProgress, "N/A") << "no build time: no share";
    EXPECT_FALSE(SelectedBuildingDlg::Read(&selection, 0, 0, 0).production) << "nothing to make";

    // Under construction: the label, and nothing of production.
    building->hpbuilt = 1;
    r = SelectedBuildingDlg::Read(&selection, 2, 0, 0);
    EXPECT_TRUE(r.constructing);
    EXPECT_FALSE(r.production);
    for (bool shown : r.slotShown) EXPECT_FALSE(shown);
    // Another player's building: no production either.
    building->hpbuilt = info->hp;
    // The building stays Red's; only the player looking at it changes.
    selection.player = Blue();
    EXPECT_FALSE(SelectedBuildingDlg::Read(&selection, 2, 0, 0).production);
}

TEST_F(Pages, CancelEmptiesTheQueueAndTheWaitingCountPauseNeedsAQueue) {
    selection.player = Red();
    auto* building = dynamic_cast<RTSBuilding*>(Own("Depot", 10, 10, Red()));
    manager->GetInfo(depot)->constructible = {gunner};
    manager->GetInfo(depot)->self_destruct = true;
    SelectedBuildingDlg page(&gui, &selection);
    selection.Set(building);
    // Pausing needs something to pause. Otherwise the flag would be left set on an idle building
    // and hold up the next order.
    page.TogglePause();
    EXPECT_FALSE(building->paused) << "nothing queued";
    page.Queue(gunner);
    page.Queue(gunner);
    // The depot is missing from its own list of constructible types, so the order is dropped and
    // the queue stays at two.
    page.Queue(depot);  // not made here
    EXPECT_EQ(building->queue.size(), 2u);
    // Taken after both orders were counted, so cancelling has to bring it down by exactly two.
    const int waiting = Red()->queued_units;
    page.TogglePause();
    EXPECT_TRUE(building->paused);
    // 103 is the cancel button's id. Cancelling also lifts the pause, since the queue it applied
    // to is gone.
    page.OnChildEvent(103, GUIWindow::CHILD_CLICKED);
    EXPECT_TRUE(building->queue.empty());
    EXPECT_FALSE(building->paused);
    EXPECT_EQ(Red()->queued_units, waiting - 2);
    // A waiting count read at the bottom of the range stays there.
    page.Queue(gunner);
    page.Queue(gunner);
    // Taking two from INT_MIN + 1 would pass the end of the range, which is undefined for a signed
    // int. The count has to stop at INT_MIN instead.
    Red()->queued_units = INT_MIN + 1;
    page.OnChildEvent(103, GUIWindow::CHILD_CLICKED);
    EXPECT_EQ(Red()->queued_units, INT_MIN);

    // Another player's building obeys none of it.
    auto* theirs = dynamic_cast<RTSBuilding*>(Own("Depot", 20, 20, Blue()));
    // This is also a depot, whose type makes gunners and may self-destruct, so only its owner can
    // be the reason for refusing.
    selection.Set(theirs);
    page.Queue(gunner);
    page.OnChildEvent(104, GUIWindow::CHILD_CLICKED);
    EXPECT_TRUE(theirs->queue.empty());
    EXPECT_FALSE(theirs->IsSelfDestructRequested());
    selection.Set(building);
    page.OnChildEvent(104, GUIWindow::CHILD_CLICKED);
    EXPECT_TRUE(building->IsSelfDestructRequested());
}

TEST_F(Pages, TheSquadronPageHoldsOnlyMembersThatAreUnitsAndShowsTenAtMost) {
    selection.player = Red();
    // The page keeps its own selection, squadSel, of object pointers beside the squadron's set of
    // member ids. SetSquadron fills the one from the other, and most checks below compare the two.
    SelectedSquadronDlg page(&gui, &selection, manager);
    RTSSquadron* squadron = Red()->NewSquadron("Bravo");
    // Its first member another side's unit, whose loss the player never hears of.
    RTSGameObject* stranger = Own("Gunner", 60, 60, Blue());
    // Put straight into the set, past any check that AddUnit makes, to stand for what a saved game
    // may carry.
    squadron->members.insert(stranger->id);
    std::vector<RTSGameObject*> units;
    for (int i = 0; i < 12; ++i) units.push_back(Own("Gunner", 2 + 2 * i, 30, Red()));
    // A saved squadron may name twelve members, one gone and one a building.
    for (RTSGameObject* unit : units) squadron->members.insert(unit->id);
    squadron->members.insert(9999);
    squadron->members.insert(Own("Depot", 40, 40, Red())->id);
    page.SetSquadron(squadron);
    // Fifteen ids are named: the stranger, twelve own units, one missing object and one building.
    // Three of them are dropped, and the twelve left are cut to the selection's room of ten.
    EXPECT_EQ(page.squadSel.Count(), 10);
    // FindObject returns the count when the object is not held, since no held object has that
    // index.
    EXPECT_EQ(page.squadSel.FindObject(stranger), page.squadSel.Count()) << "another side's unit is not held";

    // Nine own members and the stranger fill the squadron: an own unit
    // toggled in joins neither the squadron nor the page's selection.
    squadron->members.clear();
    squadron->members.insert(stranger->id);
    for (int i = 0; i < 9; ++i) squadron->members.insert(units[size_t(i)]->id);
    page.SetSquadron(squadron);
    ASSERT_EQ(page.squadSel.Count(), 9);
    // The selection holds nine and would have room, but the squadron holds ten ids. The page must
    // go by what the squadron accepted, or the two would drift apart.
    page.ToggleUnit(dynamic_cast<RTSUnit*>(units[10]));
    EXPECT_EQ(squadron->members.size(), 10u);
    EXPECT_EQ(page.squadSel.Count(), 9) << "the selection holds only what the squadron holds";
    EXPECT_STREQ(page.title->GetText(), "Bravo");
    page.UpdateDisplay();
    for (int i = 0; i < SelectedSquadronDlg::kThumbnails; ++i) EXPECT_TRUE(page.thumbs[i]->visible) << i;

    squadron->members.clear();
    // The set was changed without the page's knowledge, so the squadron is set again to refill
    // squadSel.
    page.SetSquadron(squadron);
    ASSERT_EQ(page.squadSel.Count(), 0);
    auto* enemy = dynamic_cast<RTSUnit*>(Own("Gunner", 50, 50, Blue()));
    // An enemy unit is refused even though the squadron is empty and has room.
    page.ToggleUnit(enemy);
    EXPECT_TRUE(squadron->members.empty());
    page.ToggleUnit(dynamic_cast<RTSUnit*>(units[0]));
    page.ToggleUnit(dynamic_cast<RTSUnit*>(units[1]));
    EXPECT_EQ(squadron->members.size(), 2u);
    EXPECT_EQ(page.squadSel.Count(), 2);
    page.UpdateDisplay();
    EXPECT_TRUE(page.thumbs[1]->visible);
    EXPECT_FALSE(page.thumbs[2]->visible);
    // 107 is the disband button's id. It empties the squadron and the page's selection but leaves
    // the squadron filed with its player, so a pointer to it can still be looked up by id.
    page.OnChildEvent(107, GUIWindow::CHILD_CLICKED);
    EXPECT_TRUE(squadron->members.empty());
    EXPECT_EQ(page.squadSel.Count(), 0);
    EXPECT_EQ(Red()->GetSquadron(squadron->id), squadron) << "disbanded, still filed";
}

TEST_F(Pages, ANewSquadronNeverTakesTheIdOfAFiledOne) {
    SquadronListDlg list(&gui, &selection, manager);
    // Without a player there is nobody to file the squadron with, so the call returns null and
    // makes nothing.
    EXPECT_EQ(list.NewSquadron(), nullptr) << "no player yet";
    selection.player = Red();
    RTSSquadron* filed = Red()->NewSquadron("Old");
    // Makes the counter point at an id in use. Filing a second squadron under it would collide
    // with the first, so the next free id has to be found.
    Red()->next_squadron_id = filed->id;  // as a saved game may carry it
    RTSSquadron* made = list.NewSquadron();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->id, filed->id);
    // The name is built from the id the squadron really got, not from the counter before the
    // search.
    EXPECT_EQ(made->name, "Squadron " + std::to_string(made->id));
    EXPECT_EQ(Red()->GetSquadron(filed->id), filed);
    ASSERT_EQ(list.list->children.size(), 2u);
    EXPECT_STREQ(list.list->GetChild(0)->GetText(), "Old");
    EXPECT_EQ(list.GetSelectedSquadron(), nullptr);
    // A row's id is its place in the list, not the squadron's id: 0 is "Old" and 1 is the new one.
    // GetSelectedSquadron translates the place and returns null when it matches no row.
    list.list->selectedId = 1;
    EXPECT_EQ(list.GetSelectedSquadron(), made);
    list.list->selectedId = 7;
    EXPECT_EQ(list.GetSelectedSquadron(), nullptr) << "an id the list does not hold";

    // A counter at the top of the range, its id filed: the count starts
    // again at the first free id and the name says the id it got.
    RTSSquadron* top = Red()->NewSquadron("Top");
    // Files the squadron again under INT_MAX. The old key goes first, while top->id still names
    // it, and the id is changed before the new entry, so that key and id agree.
    Red()->squadrons.erase(top->id);
    top->id = INT_MAX;
    Red()->squadrons.emplace(INT_MAX, top);
    Red()->next_squadron_id = INT_MAX;
    RTSSquadron* wrapped = list.NewSquadron();
    ASSERT_NE(wrapped, nullptr);
    // Counting on from INT_MAX would overflow, so the search starts over from 1, the lowest id
    // accepted here.
    EXPECT_GE(wrapped->id, 1);
    EXPECT_NE(wrapped->id, INT_MAX);
    EXPECT_EQ(wrapped->name, "Squadron " + std::to_string(wrapped->id));
    EXPECT_EQ(Red()->GetSquadron(INT_MAX), top);
}

TEST_F(Pages, ThePanelShowsThePageOfTheSelectionAndRoutesItsOrders) {
    auto* human = new RTSHumanPlayer(1, level.get());
    level->RegisterPlayer(human, false);
    // The second depot lies behind the -1 and must not be read, so one tile is made and not two.
    human->available_buildings = {depot, -1, depot};
    human->available_units = {dummy, bomber};
    // The order here differs from type order on purpose, and the gunner is not among the player's
    // available units. The page's list must therefore be sorted, and must leave the gunner out.
    manager->GetInfo(depot)->constructible = {bomber, gunner, dummy};
    bool keys[256] = {};
    GameStateInGame state(keys, nullptr, nullptr, nullptr, nullptr, nullptr);
    {
        ControlPanelDlg panel(&gui, nullptr, level.get(), &state);
        // Panel and state point at each other: the panel sets the state's mode, and the state
        // reaches the panel through this pointer.
        state.controlPanel = &panel;
        // Hands the player the address of the panel's selection and builds the lists from what the
        // player may have.
        panel.BindToPlayer(human);
        EXPECT_EQ(human->selection, &panel.selection);
        EXPECT_EQ(panel.buildingTiles.size(), 1u) << "the list ends at -1";
        EXPECT_EQ(panel.buildingList->children.size(), 1u);

        // One building: its page, with the types it makes that the player may have, in type order.
        RTSGameObject* building = Own("Depot", 10, 10, human);
        // Setting the selection is enough to change the page, because the selection tells the
        // panel of each change and the panel picks the page from what is held.
        panel.selection.Set(building);
        EXPECT_EQ(panel.pagesArea->activePage, ControlPanelDlg::BUILDING_PAGE);
        ScrollListWnd* units = panel.buildingPage->unitList;
        ASSERT_EQ(units->children.size(), 2u);
        EXPECT_EQ(units->GetInt(0), dummy);
        EXPECT_EQ(units->GetInt(1), bomber);
        RTSGameObject* unit = Own("Gunner", 4, 4, human);
        panel.selection.Set(unit);
        EXPECT_EQ(panel.pagesArea->activePage, ControlPanelDlg::UNIT_PAGE);
        // An empty selection takes the page away; the unit page must not stay up with nothing to
        // show.
        panel.selection.Set(nullptr);
        EXPECT_EQ(panel.pagesArea->activePage, GUIMultiDialog::NO_PAGE);

        // The building list puts the state into placement with the type.
        panel.buildingList->selectedId = 0;
        panel.OnChildEvent(ControlPanelDlg::BUILDING_LIST, GUIWindow::CHILD_LIST_SELECTION);
        EXPECT_EQ(state.mode, GameStateInGame::PlaceBuilding);
        EXPECT_EQ(state.placementType, depot);
        EXPECT_EQ(state.placementRotation, 0);

        // A squadron shown: its page takes the orders, attack too.
        RTSSquadron* squadron = human->NewSquadron("S");
        squadron->AddUnit(dynamic_cast<RTSUnit*>(unit));
        panel.ShowSquadron(squadron);
        EXPECT_TRUE(panel.squadronShown);
        EXPECT_EQ(panel.pagesArea->activePage, ControlPanelDlg::SQUADRON_PAGE);
        // The placement begun above ends when the squadron is shown, so the next click on the map
        // does not put down a depot.
        EXPECT_EQ(state.mode, GameStateInGame::None);
        // The attack order reaches the panel under the id of the page it comes from, and is
        // checked against the squadron's units here, not against the main selection.
        panel.OnChildEvent(ControlPanelDlg::SQUADRON_PAGE, SelectedObjectDlgBase::ATTACK);
        EXPECT_EQ(state.mode, GameStateInGame::Attack);
        // A unit that dies leaves the squadron page's selection.
        panel.NotifyUnitDestroyed(unit);
        EXPECT_EQ(panel.GetSelectedSquadronData()->Count(), 0);

        // The unit page's attack with a selection that may not attack changes nothing.
        state.SetMode(GameStateInGame::None);
        // Selecting a unit takes the squadron page's place. The gunner belongs to Blue, so the
        // attack check fails and the mode stays as it was set just before.
        panel.selection.Set(Own("Gunner", 6, 6, Blue()));
        EXPECT_FALSE(panel.squadronShown);
        panel.OnChildEvent(ControlPanelDlg::UNIT_PAGE, SelectedObjectDlgBase::ATTACK);
        EXPECT_EQ(state.mode, GameStateInGame::None);

        // The paths switch flips.
        const bool paths = state.showPaths;
        panel.OnChildEvent(ControlPanelDlg::PATHS_BUTTON, GUIWindow::CHILD_CLICKED);
        EXPECT_NE(state.showPaths, paths);
        // The panel is destroyed at the end of this block, before the state and the player. Both
        // pointers are cleared so that neither is left with a dead panel or selection.
        state.controlPanel = nullptr;
        human->selection = nullptr;
    }
}

TEST_F(Pages, TheBuildingListOffersWhatThePlayersFinishedObjectsAllow) {
    auto* human = new RTSHumanPlayer(1, level.get());
    level->RegisterPlayer(human, false);
    // The dummy needs a finished depot of the player's. The list goes by type id and dependencies,
    // so a unit type can serve as an entry.
    manager->GetInfo(dummy)->dependencies = {depot};
    human->available_buildings = {gunner, dummy};
    ControlPanelDlg panel(&gui, nullptr, level.get(), nullptr);
    // Lets the player's notices of finished and lost buildings reach the panel, which rebuilds its
    // list on each.
    human->controlPanel = &panel;
    panel.BindToPlayer(human);
    ASSERT_EQ(panel.buildingList->children.size(), 1u);
    EXPECT_EQ(panel.buildingList->GetInt(0), gunner);
    RTSGameObject* needed = Own("Depot", 8, 8, human);
    // Tells the panel to rebuild now that a depot is owned. The object passed may be null, since
    // the list is worked out from what the player owns.
    human->NotifyBuildComplete(nullptr);
    ASSERT_EQ(panel.buildingList->children.size(), 2u);
    EXPECT_EQ(panel.buildingList->GetInt(1), dummy) << "ids are places in the list";
    // With its only depot gone the player no longer meets the dummy's dependency, so the entry has
    // to disappear again.
    level->NotifyGameObjectDestroyed(needed);
    EXPECT_EQ(panel.buildingList->children.size(), 1u) << "the loss is counted before the list is rebuilt";
    // The panel dies at the end of the test while the player lives on with the level, so both
    // links are cut first.
    human->controlPanel = nullptr;
    human->selection = nullptr;
}
