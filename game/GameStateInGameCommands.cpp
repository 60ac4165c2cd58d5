// The in-game state's commands: entering the order modes, the orders a
// mouse message gives over the 3D view, the keys, and the menu and exit
// operations the dialogs call.
#include "game/GameStateInGame.h"

#include "game/frontend/DialogBuilder.h"
#include "game/frontend/InGameMenuDlg.h"
#include "game/hud/ControlPanelDlg.h"
#include "game/hud/SelectedObjectData.h"

#include "engine/Camera.h"
#include "gui/GUIManager.h"
#include "world/RTSGameLevel.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"

#include <algorithm>

namespace {

// Held now: the bit for "pressed since the last call" does not count.
bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

}  // namespace

// A missing panel counts as not being on the page, so a true result also proves that controlPanel
// is set. The order code relies on that.
bool GameStateInGame::OnSquadronPage() const { return controlPanel && controlPanel->squadronShown; }

SelectedObjectData* GameStateInGame::ActiveSelection() const {
    if (!controlPanel) return nullptr;
    // The main selection is a member of the panel, so this pointer must not outlive the panel. Ask
    // again for each use instead of keeping it, since the shown page can change in between.
    return OnSquadronPage() ? controlPanel->GetSelectedSquadronData() : &controlPanel->selection;
}

void GameStateInGame::EnterMoveMode() {
    if (!controlPanel) return;
    // On the squadron page one member is enough; on the main page the selection itself judges
    // whether it can move. When the test fails the mode stays as it was, so a command already
    // pending is not dropped.
    if (OnSquadronPage() ? ActiveSelection()->Count() > 0 : controlPanel->selection.IsMoveValidCommand())
        SetMode(Move);
}

void GameStateInGame::EnterPatrolMode() {
    if (!controlPanel) return;
    // Patrol shares the move test, because a patrol is a move path that OrderPath also sets to
    // repeat.
    if (OnSquadronPage() ? ActiveSelection()->Count() > 0 : controlPanel->selection.IsMoveValidCommand())
        SetMode(Patrol);
}

void GameStateInGame::EnterAttackMode() {
    if (!controlPanel) return;
    if (OnSquadronPage() ? ActiveSelection()->Count() > 0 : controlPanel->selection.IsAttackValidCommand())
        SetMode(Attack);
}

// There is no test of the selection here: the squadron's members are picked by clicks after the
// mode is entered, so starting with nothing selected is fine.
void GameStateInGame::EnterSquadronAssignmentMode() { SetMode(SquadronAssign); }

void GameStateInGame::StopObjects() {
    SelectedObjectData* selection = ActiveSelection();
    if (!selection || !level) return;
    for (int i = 0; i < selection->Count(); ++i) {
        RTSGameObject* object = selection->Get(i);
        // A click selects anything, but only the player's own objects obey.
        if (!object || !humanPlayer || !humanPlayer->OwnsObject(object)) continue;
        // Only units have a path to cancel and a mode to reset. Other owned objects just lose
        // their target below.
        if (auto* unit = dynamic_cast<RTSUnit*>(object)) {
            level->pathFinder.Cancel(unit);
            unit->SetMode(0);
        }
        object->SetTarget(nullptr);
    }
}

void GameStateInGame::OnLaunchInGameMenu() {
    // Only while Running: a second menu never stacks on the first.
    if (Status() != Running || !GUI) return;
    InGameMenuDlg* menu = new InGameMenuDlg(GUI, this);
    frontend::Place(menu, {0.3f, 0.2f, 0.4f, 0.6f});
    GUI->Register(menu);
    SetMode(None);
    SetCursor(normalCursor);
    // Paused stops the world steps and the keys, as Update and both key handlers return early
    // unless the state is Running.
    status.store(Paused, std::memory_order_release);
}

void GameStateInGame::OnCloseInGameMenu() {
    int paused = Paused;
    // The exchange succeeds only from Paused. If the state is already Finished or ReloadRequested
    // when the menu closes, it stays so and is not set running again.
    status.compare_exchange_strong(paused, Running);
    SetCorrectCursor();
}

void GameStateInGame::OnExitGame() {
    status.store(Finished, std::memory_order_release);
    TheGameSession.exitRequested = true;
}

void GameStateInGame::OnMainMenu() {
    status.store(Finished, std::memory_order_release);
    // The result is not looked at: the state is Finished whether or not the progress file could be
    // written.
    SaveCampaignState(false);
}

// Nothing is reloaded here. The status is only the request, and Update stops stepping the world
// once it is set.
void GameStateInGame::OnRestart() { status.store(ReloadRequested, std::memory_order_release); }

void GameStateInGame::ProcessKeyDown(uint16_t key) {
    if (Status() != Running) return;
    // The chords test the keys held now, not the key that arrived, so the order of pressing does
    // not matter. While R, E and S stay down, each further key-down message adds another 100.
    if (Down('W') && Down('I') && Down('N')) MissionWon(true);
    else if (Down('D') && Down('I') && Down('E')) MissionWon(false);
    else if (Down('R') && Down('E') && Down('S') && humanPlayer) humanPlayer->ResourceMined(100);
    if (!cameraTarget || !camera) return;
    switch (key & 0xFF) {
    case VK_PRIOR:
        // Smaller z is higher above the ground, so +5 lowers the camera target and the -5 of Page
        // Down raises it.
        if (mode == PlaceBuilding) placementRotation = (placementRotation + 1) % 4;
        else cameraTarget->Move(0.0f, 0.0f, 5.0f);
        break;
    case VK_NEXT:
        // The rotation runs from 0 to 3. Adding 3 steps back by one without going negative: from 0
        // it gives (0 + 3) % 4 = 3, from 2 it gives 5 % 4 = 1.
        if (mode == PlaceBuilding) placementRotation = (placementRotation + 3) % 4;
        else cameraTarget->Move(0.0f, 0.0f, -5.0f);
        break;
    case VK_LEFT: cameraTarget->LocalMove(-2.0f, 0.0f, 0.0f); break;
    case VK_UP: cameraTarget->LocalMove(0.0f, 2.0f, 0.0f); break;
    case VK_RIGHT: cameraTarget->LocalMove(2.0f, 0.0f, 0.0f); break;
    case VK_DOWN: cameraTarget->LocalMove(0.0f, -2.0f, 0.0f); break;
    default: break;
    }
    // The target is updated first because the camera follows it. No limits are applied here;
    // ClampCamera pulls the target back in the next running Update.
    cameraTarget->Update(0.0f);
    camera->Update(0.0f);
}

void GameStateInGame::ProcessKeyUp(uint16_t key) {
    if (Status() != Running) return;
    switch (key & 0xFF) {
    case VK_SHIFT:
        if ((mode != Move && mode != Patrol) || !level || !controlPanel) break;
        if (OnSquadronPage()) {
            if (RTSSquadron* squadron = controlPanel->GetSelectedSquadron()) level->pathFinder.Activate(squadron);
            break;
        }
        for (int i = 0; i < controlPanel->selection.Count(); ++i)
            if (auto* unit = dynamic_cast<RTSUnit*>(controlPanel->selection.Get(i))) {
                level->pathFinder.Activate(unit);
                unit->SetMode(1);
            }
        break;
    case VK_ESCAPE: OnLaunchInGameMenu(); break;
    case 'A': EnterAttackMode(); break;
    case 'M': EnterMoveMode(); break;
    case 'P': EnterPatrolMode(); break;
    case 'S': StopObjects(); break;
    default: break;
    }
}

// Uses level and controlPanel without a test, so the caller must have checked both:
// ProcessMouseEvent returns early without a level, and CommandAt tests the panel. The mode must
// still be Move or Patrol, since it is read here to tell the two apart.
void GameStateInGame::OrderPath(bool extend, unsigned short x, unsigned short y) {
    PathFinder& paths = level->pathFinder;
    const bool patrol = mode == Patrol;
    if (OnSquadronPage()) {
        RTSSquadron* squadron = controlPanel->GetSelectedSquadron();
        if (!squadron) return;
        // With Shift held the point is only added to the path. Neither Activate nor SetMode is
        // called, so that several points can be queued; ProcessKeyUp activates the path when Shift
        // is released.
        if (extend) {
            paths.ExtendPath(squadron, x, y);
        } else {
            paths.GeneratePath(squadron, x, y);
            paths.Activate(squadron);
            // The modes given with orders are 1 for a move and 3 for a patrol; OrderAttack gives 4
            // with a target and 5 for an advance to a tile.
            squadron->SetMode(patrol ? 3 : 1);
        }
        // Called for extended and new paths alike. A plain move passes false, which turns off a
        // repeat that an earlier patrol order set.
        paths.Repeat(squadron, patrol);
        return;
    }
    for (int i = 0; i < controlPanel->selection.Count(); ++i) {
        auto* unit = dynamic_cast<RTSUnit*>(controlPanel->selection.Get(i));
        if (!unit) continue;
        if (extend) {
            paths.ExtendPath(unit, x, y);
        } else {
            paths.GeneratePath(unit, x, y);
            paths.Activate(unit);
            unit->SetMode(patrol ? 3 : 1);
        }
        paths.Repeat(unit, patrol);
    }
}

// With an object under the cursor the order is a target and no path is made here; with none it is
// a path to the tile. Like OrderPath, it needs level and controlPanel to be set.
void GameStateInGame::OrderAttack(RTSGameObject* picked, unsigned short x, unsigned short y) {
    PathFinder& paths = level->pathFinder;
    if (OnSquadronPage()) {
        RTSSquadron* squadron = controlPanel->GetSelectedSquadron();
        if (!squadron) return;
        if (picked) {
            squadron->SetMode(4);
            squadron->SetTarget(picked);
        } else {
            paths.GeneratePath(squadron, x, y);
            paths.Activate(squadron);
            squadron->SetMode(5);
        }
        return;
    }
    for (int i = 0; i < controlPanel->selection.Count(); ++i) {
        auto* unit = dynamic_cast<RTSUnit*>(controlPanel->selection.Get(i));
        if (!unit) continue;
        if (picked) {
            // A unit never targets itself.
            if (picked == unit) continue;
            unit->SetMode(4);
            unit->SetTarget(picked);
        } else {
            paths.GeneratePath(unit, x, y);
            paths.Activate(unit);
            unit->SetMode(5);
        }
    }
}

void GameStateInGame::CommandAt(unsigned int message, unsigned long wParam, unsigned short x, unsigned short y,
                                RTSGameObject* picked) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // A press starts a selection only when no command is pending. The release below then reads
        // the mode, so a click made in Move mode gives an order and leaves the selection alone.
        if (mode == None) SetMode(Selecting);
        break;
    case WM_LBUTTONUP:
        if (mode == Selecting) {
            if (controlPanel) controlPanel->selection.Set(picked);
            SetMode(None);
        } else if (mode == PlaceBuilding) {
            // The request uses the rotation that RenderOverlays draws the footprint with. The mode
            // ends after one click, whatever becomes of the request.
            if (humanPlayer) humanPlayer->RequestBeginBuild(placementType, x, y, placementRotation);
            SetMode(None);
        } else if ((mode == Move || mode == Patrol) && controlPanel) {
            // The order modes are not left after the click, so further clicks give further orders
            // until a right press or another command ends the mode.
            OrderPath((wParam & MK_SHIFT) != 0, x, y);
        } else if (mode == Attack && controlPanel) {
            OrderAttack(picked, x, y);
        } else if (mode == SquadronAssign && picked && controlPanel) {
            controlPanel->ToggleSquadronMembership(picked);
        }
        break;
    case WM_RBUTTONDOWN:
        if (mode == Selecting && controlPanel) controlPanel->selection.Set(nullptr);
        // Cancels only the pending command; orders already given to the objects go on.
        mode = None;
        SetCursor(normalCursor);
        break;
    case WM_MOUSEWHEEL: {
        // Only the sign of the wheel movement counts, not its size. The steps equal those of Page
        // Up and Page Down.
        const bool up = GET_WHEEL_DELTA_WPARAM(wParam) > 0;
        if (mode == PlaceBuilding) placementRotation = (placementRotation + (up ? 1 : 3)) % 4;
        else if (cameraTarget) cameraTarget->Move(0.0f, 0.0f, up ? 5.0f : -5.0f);
        break;
    }
    default: break;
    }
}
