// Commanding a generated mission through the window procedure: selecting by
// click, the order modes with their cursors and keys, building placement
// from the panel's list, production from the factory's page, squadrons, the
// mini-map and the debug chords; the world is stepped between inputs.
#include "tests/game/InGameCommandFixture.h"

#include "game/hud/MapWnd.h"
#include "game/hud/SelectedObjectDlg.h"
#include "game/hud/ThumbnailWnd.h"
#include "game/hud/SelectedBuildingDlg.h"
#include "game/hud/SelectedSquadronDlg.h"
#include "game/hud/SquadronListDlg.h"
#include "gui/GUIMultiDialog.h"
#include "gui/ScrollListWnd.h"
#include "world/RTSBuilding.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include "tests/support/PngFile.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// In mission 2 the human side's scouts stand at (19, 12) and (19, 13), its
// tanks at (19, 14) and (18, 14), its factory on 16..18 x 11..13.
constexpr unsigned int kScout = 7, kTank = 11, kOtherTank = 13, kFactory = 3, kEnemyScout = 8;

// Measured on the ground plane: the height is left out, so a slope does not count.
float Distance(RTSGameObject* object, float x, float y) {
    return std::hypot(object->Pos().x - x, object->Pos().y - y);
}

}  // namespace

// Runs through what a click can meet in turn: a unit, a building, bare ground and the panel
// itself. The page shown must follow the selection each time.
TEST_F(InGameCommandTest, AClickSelectsTheObjectUnderTheCursorAndEmptyGroundNothing) {
    ASSERT_NE(Start(), nullptr);
    ClickObject(Object(kScout));
    ASSERT_EQ(panel->selection.Get(0), Object(kScout));
    EXPECT_EQ(panel->pagesArea->activePage, ControlPanelDlg::UNIT_PAGE);
    ClickObject(Object(kFactory));
    EXPECT_EQ(panel->selection.Get(0), Object(kFactory));
    EXPECT_EQ(panel->pagesArea->activePage, ControlPanelDlg::BUILDING_PAGE);
    // Tile (24, 20) is free ground away from the base. Later tests right-click it to drop a mode
    // without touching an object.
    Click(ClientOfTile(24, 20));
    EXPECT_EQ(panel->selection.Count(), 0);
    EXPECT_EQ(panel->pagesArea->activePage, GUIMultiDialog::NO_PAGE);

    // A click the panel takes gives no world command.
    ClickObject(Object(kScout));
    Click(ClientOfWindow(panel->unitPage->typeName));
    EXPECT_EQ(panel->selection.Get(0), Object(kScout));

    // The right button during a selection press empties the selection.
    const POINT p = ClientOfWorld(Object(kTank)->Pos());
    // Click would release the left button at once and complete the selection. Here the right press
    // arrives while the left button is still down.
    platform::testing::InjectMouseButton(Window(), 0, true, p.x, p.y);
    platform::testing::InjectMouseButton(Window(), 1, true, p.x, p.y);
    Deliver();
    EXPECT_EQ(panel->selection.Count(), 0);
    EXPECT_EQ(state->mode, GameStateInGame::None);
}

// Follows one tank through the modes. A left click in Move gives an order and keeps the mode, a
// mode's key switches straight from another mode, and a right click ends it.
TEST_F(InGameCommandTest, AMoveOrderOnGroundTakesTheUnitThereAndEachModeShowsItsCursor) {
    ASSERT_NE(Start(), nullptr);
    ClickObject(Object(kTank));
    Move(ClientOfTile(24, 20));
    Key('M');
    ASSERT_EQ(state->mode, GameStateInGame::Move);
    Frame();
    EXPECT_EQ(ShownCursor(), state->moveCursor);
    Click(ClientOfTile(26, 20));
    EXPECT_EQ(state->mode, GameStateInGame::Move) << "the mode stays for further orders";
    Play(12.0f);
    // Positions are in tiles and the middle of tile (26, 20) is (26.5, 20.5). From (19.5, 14.5)
    // that is 7 across and 6 up, about 9.2 tiles, to be walked in the 12 seconds.
    EXPECT_LT(Distance(Object(kTank), 26.5f, 20.5f), 1.0f);

    Key('P');
    EXPECT_EQ(state->mode, GameStateInGame::Patrol);
    EXPECT_EQ(ShownCursor(), state->patrolCursor);
    Key('A');
    EXPECT_EQ(ShownCursor(), state->attackCursor);
    // Button 1 is the right one: it gives no order here but returns the mode to None.
    Click(ClientOfTile(24, 20), 1);
    EXPECT_EQ(state->mode, GameStateInGame::None);
    EXPECT_EQ(ShownCursor(), state->normalCursor);

    // M with a building selected changes nothing.
    ClickObject(Object(kFactory));
    Key('M');
    EXPECT_EQ(state->mode, GameStateInGame::None);
}

// Gives a first goal with a plain click and adds a second while Shift is held. The scout has to
// walk both parts, one after the other.
TEST_F(InGameCommandTest, ShiftExtendsThePathAndItsReleaseStartsIt) {
    ASSERT_NE(Start(), nullptr);
    ClickObject(Object(kScout));
    Key('M');
    Click(ClientOfTile(24, 18));
    Hold(VK_SHIFT, true);
    const POINT p = ClientOfTile(28, 18);
    // The press carries its own position, and no frame is run between it and the release of Shift.
    platform::testing::InjectMouseButton(Window(), 0, true, p.x, p.y);
    platform::testing::InjectMouseButton(Window(), 0, false, p.x, p.y);
    Deliver();
    Hold(VK_SHIFT, false);
    // Where the path ends: from there the scout may go on to engage an enemy it sees.
    auto* scout = dynamic_cast<RTSUnit*>(Object(kScout));
    // Mode 1 is the one a move order sets. The loop stops at the frame in which the scout leaves
    // it, or after about 200 frames, so that the distance is taken at the path's end and not after
    // a later chase.
    for (float t = 0; t < 20.0f && scout->GetMode() == 1; t += 0.1f) Frame(0.1f);
    EXPECT_NE(scout->GetMode(), 1);
    // The first goal, (24.5, 18.5), lies 4 tiles short of this one, so a scout that stopped there
    // would fail the limit of 1.
    EXPECT_LT(Distance(Object(kScout), 28.5f, 18.5f), 1.0f) << "walked both stretches";
}

// Sets up a short fight by hand, then has the tank win it through clicks and keys. The second half
// gives another tank a path and takes it away again with S.
TEST_F(InGameCommandTest, AttackKillsThePickedTargetAndStopEndsOnlyOwnOrders) {
    ASSERT_NE(Start(), nullptr);
    RTSGameObject* enemy = Object(kEnemyScout);
    RTSGameObject* tank = Object(kTank);
    // Bring the enemy close, weak.
    state->level->RemoveObject(enemy);
    enemy->SetArea(24, 25, 16, 17);
    enemy->SetPos(24.5f, 16.5f, 0.0f);
    state->level->AddObject(enemy);
    enemy->health = 5;
    Frame();
    ClickObject(tank);
    Key('A');
    ASSERT_EQ(state->mode, GameStateInGame::Attack);
    ClickObject(enemy);
    EXPECT_EQ(tank->GetTarget(), enemy);
    // Asks for the enemy by its id in each round, because the pointer taken above must not be
    // followed once the object is gone. The limit of 300 frames is 30 seconds of play.
    for (int i = 0; i < 300 && Object(kEnemyScout); ++i) Frame(0.1f);
    EXPECT_EQ(Object(kEnemyScout), nullptr) << "the target died";

    // S stops the own selected unit's path; it leaves another player's alone.
    Click(ClientOfTile(24, 20), 1);
    ClickObject(Object(kOtherTank));
    Key('M');
    Click(ClientOfTile(30, 24));
    Key('S');
    auto* unit = dynamic_cast<RTSUnit*>(Object(kOtherTank));
    // A null location means that no path is kept for the unit any more; the order given two lines
    // earlier had made one.
    EXPECT_EQ(state->level->pathFinder.FindPathLocation(unit), nullptr);
}

// Follows a building from its tile in the panel's list to the finished object on the map, with the
// turning in between. A second try on an occupied spot must leave the number of buildings as it
// is.
TEST_F(InGameCommandTest, ABuildingChosenFromTheListIsTurnedPlacedAndBuilt) {
    ASSERT_NE(Start(), nullptr);
    RTSHumanPlayer* human = state->humanPlayer;
    ASSERT_GT(panel->buildingList->children.size(), 1u);
    // The tile of the depot in the list: its user value is the type.
    const int depot = state->level->objectManager->GetType("Human Depot");
    GUIWindow* tile = nullptr;
    int tileId = -1;
    // The key of the child is kept along with the window, because the scrolling below compares it
    // with the list's slots.
    for (auto& [id, element] : panel->buildingList->children)
        if (element->userData == depot) {
            tile = element;
            tileId = int(id);
        }
    ASSERT_NE(tile, nullptr) << "the depot is offered";
    ScrollListWnd* list = panel->buildingList;
    // A tile past the last visible slot cannot be clicked. With 4 slots and firstVisible 0, for
    // example, ids 0 to 3 show and id 4 needs one step. The second arrow is tried when the first
    // one moved nothing, and after six rounds the assertion below decides.
    for (int i = 0; i < 6 && tileId >= list->firstVisible + list->VisibleSlots(); ++i) {
        const int before = list->firstVisible;
        Click(ClientOfWindow(&list->firstArrow));
        if (list->firstVisible == before) Click(ClientOfWindow(&list->secondArrow));
    }
    ASSERT_LT(tileId, list->firstVisible + list->VisibleSlots()) << "scrolled into view";
    Click(ClientOfWindow(tile));
    ASSERT_EQ(state->mode, GameStateInGame::PlaceBuilding);
    EXPECT_EQ(state->placementType, depot);
    Move(ClientOfTile(26, 16));
    Frame(0.1f);  // the cursor follows the mode at every fifth step
    EXPECT_EQ(ShownCursor(), state->placementCursor);
    // Draws without stepping the world, so that the picture read back shows the placement as it is
    // now. The picture is saved for looking at; no check here reads its pixels.
    RunFrameRender();
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &width, &height));
    testsupport::SavePng(testsupport::PictureFolder() + "/command-placing-depot.png", pixels, width, height);
    // Page Up adds a quarter turn and Page Down takes one away, within 0 to 3: from 0 to 1, back
    // to 0, then round to 3.
    Key(VK_PRIOR);
    EXPECT_EQ(state->placementRotation, 1);
    Key(VK_NEXT);
    Key(VK_NEXT);
    EXPECT_EQ(state->placementRotation, 3);
    const int before = human->GetNumBuildings();
    Click(ClientOfTile(26, 16));
    // Unlike a move order, a placement ends its mode with one click.
    EXPECT_EQ(state->mode, GameStateInGame::None);
    EXPECT_EQ(human->GetNumBuildings(), before + 1);
    RTSGameObject* placed = state->level->FindTileObject(26, 16);
    ASSERT_NE(placed, nullptr);
    auto* building = dynamic_cast<RTSBuilding*>(placed);
    ASSERT_NE(building, nullptr);
    // The turn chosen before the click is handed on to the building itself.
    EXPECT_EQ(building->facing_direction, 3);
    // Gives the depot at most 1200 frames of 0.1 s, two minutes of play, to be completed.
    for (int i = 0; i < 1200 && !building->IsBuildComplete(); ++i) Frame(0.1f);
    EXPECT_TRUE(building->IsBuildComplete());

    // On a taken spot the request is refused and the mode ends all the same.
    Click(ClientOfWindow(tile));
    // Tile (17, 12) is the middle of the factory, which covers 16..18 x 11..13.
    Click(ClientOfTile(17, 12));
    EXPECT_EQ(state->mode, GameStateInGame::None);
    EXPECT_EQ(human->GetNumBuildings(), before + 1);
}

// Watches two records of the same orders, the factory's queue and the player's count of waiting
// units. They have to rise and fall together, whether units are queued or cancelled.
TEST_F(InGameCommandTest, TheFactoryPageQueuesPausesCancelsAndItsUnitsComeOut) {
    ASSERT_NE(Start(), nullptr);
    RTSHumanPlayer* human = state->humanPlayer;
    // Filled to the limit so that the cost of the units does not decide the outcome.
    human->resource = human->max_resource;
    ClickObject(Object(kFactory));
    SelectedBuildingDlg* page = panel->buildingPage;
    ASSERT_EQ(panel->pagesArea->activePage, ControlPanelDlg::BUILDING_PAGE);
    ASSERT_GT(page->unitList->children.size(), 0u);
    auto* building = dynamic_cast<RTSBuilding*>(Object(kFactory));
    GUIWindow* first = page->unitList->GetChild(0);
    Click(ClientOfWindow(first));
    Click(ClientOfWindow(first));
    EXPECT_EQ(building->queue.size(), 2u);
    EXPECT_EQ(human->queued_units, 2);
    Click(ClientOfWindow(page->pauseButton));
    EXPECT_TRUE(building->paused);
    // One click empties the whole queue and also lifts the pause; a pause left over would hold up
    // the unit ordered next.
    Click(ClientOfWindow(page->cancelButton));
    EXPECT_TRUE(building->queue.empty());
    EXPECT_FALSE(building->paused);
    EXPECT_EQ(human->queued_units, 0) << "cancelled units are no longer waiting";

    // Counted after the cancelling and before the new order, so that exactly one more unit can be
    // expected.
    const int units = human->GetNumUnits();
    Click(ClientOfWindow(first));
    for (int i = 0; i < 1200 && human->GetNumUnits() == units; ++i) Frame(0.1f);
    EXPECT_EQ(human->GetNumUnits(), units + 1) << "the unit came out";
}

// Takes one squadron through its whole life from the panel. The panel keeps two selections, the
// main one and the squadron's, and the checks follow which of them a click changes.
TEST_F(InGameCommandTest, ASquadronIsMadeFilledOrderedAndDisbandedFromThePanel) {
    ASSERT_NE(Start(), nullptr);
    RTSHumanPlayer* human = state->humanPlayer;
    Click(ClientOfWindow(panel->GetChild(ControlPanelDlg::SQUADRONS_BUTTON)));
    ASSERT_EQ(panel->listsArea->activePage, ControlPanelDlg::SQUADRON_LIST);
    Click(ClientOfWindow(panel->squadronListPage->newButton));
    ASSERT_EQ(human->squadrons.size(), 1u);
    RTSSquadron* squadron = human->squadrons.begin()->second;
    EXPECT_EQ(squadron->name, "Squadron 1");
    // The new squadron is the first entry of the list; clicking it opens its page.
    Click(ClientOfWindow(panel->squadronListPage->list->GetChild(0)));
    ASSERT_TRUE(panel->squadronShown);
    EXPECT_EQ(panel->GetSelectedSquadron(), squadron);

    // Members join by click in the assignment mode; an enemy does not.
    Click(ClientOfWindow(panel->squadronPage->toggleButton));
    ASSERT_EQ(state->mode, GameStateInGame::SquadronAssign);
    EXPECT_TRUE(panel->squadronShown);
    ClickObject(Object(kScout));
    ClickObject(Object(kTank));
    EXPECT_EQ(squadron->members.size(), 2u);
    EXPECT_EQ(panel->GetSelectedSquadronData()->Count(), 2);
    EXPECT_EQ(panel->selection.Count(), 0) << "the clicks fill the squadron's selection, not the main one";
    // The same click joins or leaves depending on membership: the count goes from 2 to 1 here and
    // back to 2 with the next one.
    ClickObject(Object(kScout));
    EXPECT_EQ(squadron->members.size(), 1u) << "a second click takes it out";
    ClickObject(Object(kScout));
    // Lets the page take up the change before its thumbnails are looked at. Two members fill the
    // thumbnails 0 and 1, so number 2 must be hidden.
    Frame();
    EXPECT_TRUE(panel->squadronPage->thumbs[1]->visible);
    EXPECT_FALSE(panel->squadronPage->thumbs[2]->visible);

    // The squadron page orders the squadron.
    Click(ClientOfTile(24, 20), 1);
    Click(ClientOfWindow(panel->squadronPage->moveButton));
    ASSERT_EQ(state->mode, GameStateInGame::Move);
    Click(ClientOfTile(26, 22));
    Play(15.0f);
    // The limit is 3 tiles and not 1, since both members are sent to the same tile.
    EXPECT_LT(Distance(Object(kTank), 26.5f, 22.5f), 3.0f);
    EXPECT_LT(Distance(Object(kScout), 26.5f, 22.5f), 3.0f);

    // The unit page of a member shows the squadron again.
    Click(ClientOfTile(24, 20), 1);
    // With no mode set this is a plain selection: the tank goes into the main selection and its
    // unit page takes the place of the squadron's.
    ClickObject(Object(kTank));
    EXPECT_FALSE(panel->squadronShown);
    EXPECT_EQ(panel->selection.Count(), 1);
    EXPECT_EQ(panel->GetSelectedSquadronData()->Count(), 2) << "a click in the view leaves the squadron's selection";
    Frame();
    Click(ClientOfWindow(panel->unitPage->viewSquadronButton));
    EXPECT_TRUE(panel->squadronShown);

    Click(ClientOfWindow(panel->squadronPage->disbandButton));
    // Disbanding empties the squadron without removing it from the player's map, so the pointer
    // taken earlier can still be read. A unit in no squadron reports -1.
    EXPECT_TRUE(squadron->members.empty());
    EXPECT_EQ(human->squadrons.size(), 1u) << "the empty squadron stays filed";
    EXPECT_EQ(dynamic_cast<RTSUnit*>(Object(kTank))->GetSquadron(), -1);
}

// Presses on the middle of the mini-map and, with the button still down, moves to a second point
// before letting go. The camera has to follow both the press and the drag.
TEST_F(InGameCommandTest, AClickOrADragOnTheMiniMapMovesTheCamera) {
    ASSERT_NE(Start(), nullptr);
    MapWnd* map = panel->mapWnd;
    RECT client;
    GetClientRect(Window(), &client);
    // Turns a fraction of the mini-map, counted from its lower left corner, into client pixels.
    // GUI positions are fractions of the window with y up while client pixels run down, hence the
    // 1 - y.
    auto clientOf = [&](float fx, float fy) {
        return POINT{LONG((map->screenX + fx * map->screenWidth) * float(client.right)),
                     LONG((1.0f - (map->screenY + fy * map->screenHeight)) * float(client.bottom))};
    };
    const float size = float(state->level->mapSize);
    POINT p = clientOf(0.5f, 0.5f);
    platform::testing::InjectMouseButton(Window(), 0, true, p.x, p.y);
    Deliver();
    // Target and camera are updated by hand with no time passing, the target first, so the world
    // is not stepped before the eye is read.
    state->cameraTarget->Update(0.0f);
    state->camera->Update(0.0f);
    // Clicks fall on whole pixels, so the eye can only come near the exact tile; the limit leaves
    // 1.5 tiles for that.
    EXPECT_NEAR(state->camera->eye.x, size / 2, 1.5f);
    EXPECT_NEAR(state->camera->eye.y, size / 2, 1.5f);
    p = clientOf(0.6f, 0.4f);
    platform::testing::InjectMouseMove(Window(), p.x, p.y);
    platform::testing::InjectMouseButton(Window(), 0, false, p.x, p.y);
    Deliver();
    state->cameraTarget->Update(0.0f);
    state->camera->Update(0.0f);
    // On a map 64 tiles wide, for example, the point (0.6, 0.4) stands for tile position (38.4,
    // 25.6).
    EXPECT_NEAR(state->camera->eye.x, size * 0.6f, 1.5f);
    EXPECT_NEAR(state->camera->eye.y, size * 0.4f, 1.5f);
}

// Checks keys one by one, then keys held together, then the pause. The winning chord comes last
// because it ends the mission.
TEST_F(InGameCommandTest, CameraKeysAndTheDebugChordsDoWhatTheySay) {
    ASSERT_NE(Start(), nullptr);
    const D3DXVECTOR3 start = state->cameraTarget->Pos();
    Key(VK_RIGHT);
    Key(VK_UP);
    EXPECT_NEAR(state->cameraTarget->Pos().x, start.x + 2.0f, 1e-3f);
    EXPECT_NEAR(state->cameraTarget->Pos().y, start.y + 2.0f, 1e-3f);
    Key(VK_NEXT);
    // z points down, so Page Down's -5 takes the camera away from the ground.
    EXPECT_NEAR(state->cameraTarget->Pos().z, start.z - 5.0f, 1e-3f);

    RTSHumanPlayer* human = state->humanPlayer;
    const float resource = human->resource;
    // Hold leaves the key down, so the chord is complete with the third key. The gain has to be
    // 100 once, not once for each key.
    Hold('R', true);
    Hold('E', true);
    Hold('S', true);
    EXPECT_NEAR(human->resource, resource + 100.0f, 1e-3f);
    Hold('R', false);
    Hold('E', false);
    Hold('S', false);
    Key('Q');
    EXPECT_NEAR(human->resource, resource + 100.0f, 1e-3f) << "released keys make no chord";

    // Esc pauses the world and ends the pending command; closing the menu goes on.
    ClickObject(Object(kTank));
    Key('M');
    Key(VK_ESCAPE);
    EXPECT_EQ(state->Status(), GameState::Paused);
    EXPECT_EQ(state->mode, GameStateInGame::None);
    Key('M');
    EXPECT_EQ(state->mode, GameStateInGame::None) << "keys wait while paused";
    // Called directly instead of clicking through the menu; it puts the state back to Running,
    // which the next chord starts from.
    state->OnCloseInGameMenu();
    EXPECT_EQ(state->Status(), GameState::Running);

    Hold('W', true);
    Hold('I', true);
    Hold('N', true);
    EXPECT_EQ(state->Status(), GameState::Paused) << "the mission ended as won";
    Hold('W', false);
    Hold('I', false);
    Hold('N', false);
}

// Compares single pixels of pictures taken before and after each step. This works because camera,
// clock and world stand still between them, so a change of colour comes from what was selected,
// ordered or placed.
TEST_F(InGameCommandTest, AMissionScreenShowsThePanelTheSelectionItsPathAndAPlacement) {
    platform::testing::SetTickSource([] { return DWORD(0); });  // the dashes stand still
    ASSERT_NE(Start(), nullptr);
    RTSGameObject* tank = Object(kTank);
    for (int i = 0; i < 3; ++i) Key(VK_PRIOR);  // closer to the ground
    Frame();
    // Health equal to the type's hp makes the bar full, which is what the green checks below rely
    // on.
    tank->health = tank->GetTypeInfo()->hp;
    // Draws the present state and returns its pixels; with a name it also saves them as a picture.
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    auto shot = [&](const char* name) {
        RunFrameRender();
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &width, &height));
        if (name) testsupport::SavePng(testsupport::PictureFolder() + "/" + name + ".png", pixels, width, height);
        return pixels;
    };
    RECT client;
    GetClientRect(Window(), &client);
    // Scales client pixels to the back buffer, whose size may differ from the window's, and splits
    // the pixel into red, green and blue: 0x0020C010 gives {32, 192, 16}.
    auto at = [&](const std::vector<uint32_t>& pixels, POINT p) {
        const LONG x = p.x * LONG(ShellDisplay::kWidth) / client.right, y = p.y * LONG(ShellDisplay::kHeight) / client.bottom;
        const uint32_t v = pixels[size_t(y) * ShellDisplay::kWidth + size_t(x)];
        return std::array<int, 3>{int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
    };
    // The bare scene, taken after the camera has come down, so that later pictures can be compared
    // with it at the same pixels.
    const std::vector<uint32_t> before = shot(nullptr);
    ClickObject(tank);
    Key('M');
    // Click steps the world by zero seconds, so the tank has its order but still stands where it
    // stood in the first picture.
    Click(ClientOfTile(26, 14));
    const std::vector<uint32_t> selected = shot("command-selection-and-path");

    // The unit page's thumbnail: a full bar, green.
    const auto bar = at(selected, ClientOfWindow(panel->unitPage->thumbnail->healthBar));
    EXPECT_GT(bar[1], 200);
    EXPECT_LT(bar[0], 40);
    // Over the world: the tank's green health bar along its box's lower edge.
    const D3DXVECTOR3 p = tank->Pos();
    // 0.45 below the middle of the tank's tile lies just inside the tile's edge at 0.5.
    const auto overBar = at(selected, ClientOfWorld(D3DXVECTOR3(p.x, p.y - 0.45f, p.z)));
    const auto underBar = at(before, ClientOfWorld(D3DXVECTOR3(p.x, p.y - 0.45f, p.z)));
    // Compared with the same spot before, since the ground has some green of its own.
    EXPECT_GT(overBar[1], underBar[1] + 20) << "green over the ground";
    // The path's second dash, one tile on toward the goal, green.
    const POINT dash = ClientOfWorld(D3DXVECTOR3(20.5f, 14.5f, state->level->GetVertexHeight(19, 14)));
    EXPECT_GT(at(selected, dash)[1], at(before, dash)[1] + 10);

    // A depot being placed by the tank.
    Click(ClientOfTile(24, 20), 1);
    // Enters the mode directly with the depot's type instead of going through the panel's list.
    // The move that follows puts the cursor on the tile.
    state->SetMode(GameStateInGame::PlaceBuilding);
    state->placementType = state->level->objectManager->GetType("Human Depot");
    Move(ClientOfTile(24, 17));
    const std::vector<uint32_t> placing = shot("command-placement");
    const auto footprint = at(placing, ClientOfTile(24, 17));
    const auto ground = at(before, ClientOfTile(24, 17));
    // Green minus red tells the tint from mere brightness: lighter ground raises both channels, a
    // green footprint widens the gap.
    EXPECT_GT(footprint[1] - footprint[0], ground[1] - ground[0]) << "green: the depot may stand there";
    // A ray that meets no terrain: the footprint stays on the last tile found.
    state->rayDirection = D3DXVECTOR3(0.0f, 0.0f, -1.0f);  // straight up, away from the ground
    // The shot draws without an update and no mouse event comes in between, so the ray set above
    // is the one in use.
    const auto missed = at(shot(nullptr), ClientOfTile(24, 17));
    EXPECT_EQ(missed, footprint) << "the footprint where a click would place the depot";
    // Gives the clock back, as the replaced source would otherwise stay in force for the tests
    // that run afterwards.
    platform::testing::SetTickSource(nullptr);
}

// Selects a scout, puts an order on hold for it and kills it. Selection, page and mode all have to
// let go of it without another click.
TEST_F(InGameCommandTest, ASelectedObjectThatDiesLeavesTheSelectionAndItsPage) {
    ASSERT_NE(Start(), nullptr);
    RTSGameObject* scout = Object(kScout);
    ClickObject(scout);
    ASSERT_EQ(panel->selection.Get(0), scout);
    Key('M');
    ASSERT_EQ(state->mode, GameStateInGame::Move);
    // The damage is dealt to a place and not to an object, so the scout's own position is given;
    // with 1 health left, it cannot survive it.
    scout->health = 1;
    D3DXVECTOR3 at = scout->Pos();
    state->level->ApplyDamage(at, 500);
    // Five frames in which the dead scout is cleared away; after them it is looked up by its id,
    // not through the old pointer.
    Play(0.5f);
    EXPECT_EQ(Object(kScout), nullptr);
    EXPECT_EQ(panel->selection.Count(), 0);
    EXPECT_EQ(panel->pagesArea->activePage, GUIMultiDialog::NO_PAGE);
    EXPECT_EQ(state->mode, GameStateInGame::None) << "the order had no one left to take it";
    Frame(0.1f);  // the panel and the overlays draw without it
}

// Goes to two edges of the map and points as far out as the view allows. The picked tile must stay
// within 2 and mapSize - 3, which leaves out the two outer rows on each side.
TEST_F(InGameCommandTest, AClickAtTheMapsEdgeGivesTheThirdTileNeverAnOuterOne) {
    ASSERT_NE(Start(), nullptr);
    // The camera to the map's lower left corner, held there by its limits.
    for (int i = 0; i < 30; ++i) Key(VK_LEFT), Key(VK_DOWN);
    Frame();
    Move(ClientOfView(0.002f, 0.002f));
    EXPECT_TRUE(state->cursorOverView);
    EXPECT_EQ(state->pickedX, 2);
    EXPECT_EQ(state->pickedY, 2);
    // On a map of 64 tiles, for example, they are numbered 0 to 63 and the last one allowed is 61.
    const unsigned short last = static_cast<unsigned short>(state->level->mapSize - 3);
    for (int i = 0; i < 60; ++i) Key(VK_RIGHT);
    Frame();
    Move(ClientOfView(0.95f, 0.3f));  // the last tiles under the view's right edge
    EXPECT_EQ(state->pickedX, last);
}

// Compares the path a patrol leaves with that of a move, then checks that Shift alone starts
// nothing. The wheel comes last, as its effect depends on whether a placement is under way.
TEST_F(InGameCommandTest, APatrolOrderRepeatsItsPathAndTheWheelTurnsAPlacementOrMovesTheCamera) {
    ASSERT_NE(Start(), nullptr);
    auto* scout = dynamic_cast<RTSUnit*>(Object(kScout));
    ASSERT_NE(scout, nullptr);
    ClickObject(scout);
    Key('P');
    ASSERT_EQ(state->mode, GameStateInGame::Patrol);
    Click(ClientOfTile(26, 18));
    PathLocation* cursor = state->level->pathFinder.FindPathLocation(scout);
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->active);
    EXPECT_TRUE(cursor->repeat) << "a patrol walks its path again";
    EXPECT_EQ(scout->GetMode(), 3);
    Key('M');
    Click(ClientOfTile(24, 18));
    // Looked up again, because the new order may have replaced the location the pointer stood for.
    cursor = state->level->pathFinder.FindPathLocation(scout);
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(cursor->repeat) << "a move goes once";
    EXPECT_EQ(scout->GetMode(), 1);
    Click(ClientOfTile(24, 18), 1);

    // Shift let go with no move or patrol pending starts nothing.
    state->level->pathFinder.Cancel(scout);
    scout->SetMode(0);
    Hold(VK_SHIFT, true);
    Hold(VK_SHIFT, false);
    EXPECT_EQ(scout->GetMode(), 0);

    // The wheel over the view: the camera 5 lower or higher (z points down)...
    Move(ClientOfView(0.5f, 0.5f));
    const float z = state->cameraTarget->Pos().z;
    platform::testing::InjectMouseWheel(Window(), 1);
    Deliver();
    EXPECT_FLOAT_EQ(state->cameraTarget->Pos().z, z + 5.0f);
    platform::testing::InjectMouseWheel(Window(), -1);
    Deliver();
    EXPECT_FLOAT_EQ(state->cameraTarget->Pos().z, z);
    // ... and while a building is placed it turns the placement instead.
    state->SetMode(GameStateInGame::PlaceBuilding);
    state->placementRotation = 0;
    // Starting from 0 the turns give 1, 0, 3, 2 and 3: stepping down from 0 comes round to 3.
    const int turns[] = {1, -1, -1, -1, 1};
    const int expected[] = {1, 0, 3, 2, 3};
    for (int i = 0; i < 5; ++i) {
        platform::testing::InjectMouseWheel(Window(), turns[i]);
        Deliver();
        EXPECT_EQ(state->placementRotation, expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(state->cameraTarget->Pos().z, z) << "the camera stays while a placement turns";
}

// Checks first where a mode's cursor may appear, then which cursor belongs to which mode. The
// second part needs the cursor position that the first one leaves behind.
TEST_F(InGameCommandTest, AModesCursorShowsOnlyStrictlyInsideTheView) {
    ASSERT_NE(Start(), nullptr);
    ClickObject(Object(kTank));
    Key('M');
    ASSERT_EQ(state->mode, GameStateInGame::Move);
    struct Case {
        float u, v;
        bool inside;
    };
    // The edges 0 and 1 count as outside on both axes, while 0.001 and 0.999 are already inside.
    for (const Case& c : {Case{0.0f, 0.5f, false}, Case{1.0f, 0.5f, false}, Case{0.5f, 0.0f, false},
                          Case{0.5f, 1.0f, false}, Case{-0.1f, 0.5f, false}, Case{0.5f, 0.5f, true},
                          Case{0.001f, 0.999f, true}}) {
        // Position and refresh are set off by hand, so no mouse message can put other values in
        // between.
        state->cursorU = c.u;
        state->cursorV = c.v;
        state->SetCorrectCursor();
        EXPECT_EQ(ShownCursor(), c.inside ? state->moveCursor : state->normalCursor) << c.u << "," << c.v;
    }
    // Each mode's own cursor inside: the system's size-all one for a placement.
    const std::pair<GameStateInGame::Mode, HCURSOR> modes[] = {
        {GameStateInGame::PlaceBuilding, state->placementCursor}, {GameStateInGame::Patrol, state->patrolCursor},
        {GameStateInGame::Attack, state->attackCursor},           {GameStateInGame::Selecting, state->normalCursor},
        {GameStateInGame::SquadronAssign, state->squadronCursor}, {GameStateInGame::None, state->normalCursor}};
    // The last case above left the cursor inside, at (0.001, 0.999). SetMode has to change the
    // cursor by itself, as nothing else is called before the check.
    for (const auto& [mode, cursor] : modes) {
        state->SetMode(mode);
        EXPECT_EQ(ShownCursor(), cursor) << mode;
    }
    // System cursors are shared, so loading the same one again gives an equal handle.
    EXPECT_EQ(state->placementCursor, LoadCursor(nullptr, IDC_SIZEALL));
    // Were these two the same, the checks above could not tell a move from a patrol.
    EXPECT_NE(state->moveCursor, state->patrolCursor);
}
