// The in-game state's frame: the cursor, edge scrolling and the camera's
// limits, the fixed world steps, and the drawing of the world and the HUD.
#include "game/GameStateInGame.h"

#include "game/CameraLimits.h"
#include "game/MusicFade.h"
#include "game/RTSGameView.h"
#include "game/WorldClock.h"
#include "game/hud/HudLines.h"

#include "engine/Camera.h"
#include "audio/DirectShow.h"
#include "engine/D3DClass.h"
#include "engine/FPSCounter.h"
#include "engine/Logger.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"
#include "particles/cParticleEngine.h"
#include "world/RTSGameLevel.h"
#include "world/RTSHumanPlayer.h"
#include "game/hud/ControlPanelDlg.h"

#include <algorithm>

namespace {

constexpr float kScrollSpeed = 15.0f;  // tiles a second
constexpr float kEdge = 0.01f;         // of the window

}  // namespace

// Works out the cursor's place in the window and in the 3D view, offers the message to the GUI,
// and passes it to CommandAt only when the GUI did not take it and the cursor is over the view.
void GameStateInGame::ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) {
    const int s = Status();
    // Paused is let through because the menu and the mission-end dialogs are worked with the mouse
    // while the mission stands still.
    if (s != Running && s != Paused) return;
    HWND window = device ? device->GetMainWindow() : nullptr;
    RECT client{0, 0, 0, 0};
    if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0 || !view) return;
    const float cw = float(client.right), ch = float(client.bottom);
    const float x = float(LOWORD(lParam)), y = float(HIWORD(lParam));
    float W, H;
    ScreenSize(&W, &H);
    cursorX = x / cw;
    cursorY = y / ch;
    // The view's edges are in ScreenSize units, so client pixels are scaled first. With a client
    // 800 wide, a screen 1600 wide and a view from 400 to 1200, pixel 400 becomes 800 and cursorU
    // is (800 - 400) / 800 = 0.5.
    cursorU = ((W / cw) * x - view->left) / float(view->right - view->left);
    cursorV = 1.0f - ((H / ch) * y - view->top) / float(view->bottom - view->top);
    // Cleared before the GUI is asked and set again only over the free view, so the placement
    // footprint disappears while the cursor is on a panel.
    cursorOverView = false;
    if (GUI && GUI->ProcessWindowsMouseMessage(message, (unsigned short)wParam, lParam)) return;
    if (cursorU < 0.0f || cursorU > 1.0f || cursorV < 0.0f || cursorV > 1.0f || !camera) return;
    cursorOverView = true;
    RTSGameView::PickRay(*camera, cursorU, cursorV, &rayOrigin, &rayDirection);
    // The allowed tiles run from 2 to mapSize - 3. A map of 5 leaves just tile 2; a smaller one
    // would give std::clamp a lower bound above its upper one, which is undefined.
    if (!level || level->mapSize < 5) return;
    // A ray that meets no terrain keeps the last tile found (the map's middle at first).
    const unsigned short last = static_cast<unsigned short>(level->mapSize - 3);
    // The pair 0, 0 can mean that nothing was picked yet, because a stored tile is never below 2.
    if (pickedX == 0 && pickedY == 0) pickedX = pickedY = static_cast<unsigned short>(level->mapSize / 2);
    unsigned short tileX = pickedX, tileY = pickedY;
    level->PickTile(rayOrigin, rayDirection, tileX, tileY);
    tileX = std::clamp<unsigned short>(tileX, 2, last);
    tileY = std::clamp<unsigned short>(tileY, 2, last);
    pickedX = tileX;
    pickedY = tileY;
    CommandAt(message, wParam, tileX, tileY, level->PickObject(rayOrigin, rayDirection));
}

void GameStateInGame::Update(float dt) {
    // Set in every status, but time advances only while Running, so the fade-in holds its level
    // during a pause.
    if (music) music->SetVolume(MusicFadeInVolume(TheGameSession.musicVolume, time));
    if (Status() != Running) return;
    time += dt;
    if (cameraTarget) {
        // The cursor position is relative to the whole window, so its outer one percent scrolls.
        // Scaling by dt keeps the speed independent of the frame rate: a frame of 0.02 s moves 0.3
        // tiles. In a corner two of the tests hold and the moves add up.
        if (cursorX < kEdge) cameraTarget->LocalMove(-kScrollSpeed * dt, 0.0f, 0.0f);
        if (cursorX > 1.0f - kEdge) cameraTarget->LocalMove(kScrollSpeed * dt, 0.0f, 0.0f);
        if (cursorY < kEdge) cameraTarget->LocalMove(0.0f, kScrollSpeed * dt, 0.0f);
        if (cursorY > 1.0f - kEdge) cameraTarget->LocalMove(0.0f, -kScrollSpeed * dt, 0.0f);
        // Done each running frame, not just after scrolling, since the keys and the wheel move the
        // target without applying the limits.
        ClampCamera();
    }
    StepWorld();
}

void GameStateInGame::ClampCamera() {
    CameraLimits limits;
    if (level && level->root) {
        limits.minZ = level->root->minZ;
        limits.maxZ = level->root->maxZ;
    }
    limits.mapSize = level ? float(level->mapSize) : 0.0f;
    D3DXVECTOR3 clamped = ClampCameraTarget(cameraTarget->Pos(), limits, camera->fovy, camera->aspect);
    cameraTarget->SetPos(clamped);
    cameraTarget->Update(0.0f);
    camera->Update(0.0f);
}

void GameStateInGame::StepWorld() {
    if (!level) return;
    // The steps due follow from the total time and stepsDone, so a short frame may run none and a
    // long one several: 0.1 s brings about five, one of them low-frequency. Returning false ends
    // the loop.
    worldclock::RunDueSteps(time, &stepsDone, [this](int, bool lowFrequency) {
        if (lowFrequency) {
            level->LowFrequencyUpdate();
            // Also refreshed here, about every 0.1 s of game time, so the cursor follows a change
            // of mode without a mouse message.
            SetCorrectCursor();
            ParseMissionGoals();
            // A decided mission stops here: the rest of the frame's steps
            // would judge it again.
            if (Status() != Running) return false;
        }
        level->Update(worldclock::kStepLength);
        return Status() == Running;
    });
}

void GameStateInGame::GetGameTime(std::string& text) const { text = hud::GameTimeText(time); }

void GameStateInGame::Render() {
    const unsigned int adapter = TheGameSession.adapter;
    if (timeLine) timeLine->SetText(hud::TimeLineText(time, frameCounter ? frameCounter->CalculateFPS() : 0.0f).c_str());
    if (view && camera && level) {
        // A nonzero result is a failure. The world is then left out of this frame, but the HUD
        // below is still drawn.
        if (view->PrepareCamera(*camera) != 0) {
            Logger::OutputLine("GameStateInGame::Render : PrepareCamera failed");
        } else {
            int triangles = 0, chunks = 0;
            level->Render(camera, adapter, triangles, chunks);
            level->RenderWater(camera, adapter);
            if (level->particleEngine) level->particleEngine->Render();
            RenderOverlays(adapter);
            if (humanPlayer && resourceLine && resourceBar) {
                resourceLine->SetText(hud::ResourceLineText(humanPlayer->resource, humanPlayer->max_resource).c_str());
                resourceBar->SetSize(hud::ResourceBarWidth(humanPlayer->resource, humanPlayer->max_resource),
                                     resourceBar->height);
                resourceBar->OnParentMoved();
            }
        }
    }
    float W, H;
    ScreenSize(&W, &H);
    // The GUI covers the whole screen, so the viewport is set to full size first; otherwise the
    // HUD would be drawn in whichever viewport was set last.
    if (device) device->SetViewPort(0, 0, WORD(W), WORD(H), adapter);
    if (GUI) GUI->Render();
}

void GameStateInGame::RenderOverlays(unsigned int adapter) {
    // Null without a panel: paths and selection boxes are then left out, while the chunk outlines
    // do not depend on it.
    SelectedObjectData* selection = ActiveSelection();
    if (showPaths && selection) level->RenderPaths(camera, selection, adapter);
    if (showChunks) level->RenderChunkOutlines(camera, adapter);
    if (cursorOverView && mode == PlaceBuilding) {
        // A ray that meets no terrain keeps the last tile found, where a
        // click would place the building too.
        unsigned short x = pickedX, y = pickedY;
        // PickTile gets copies, so drawing never changes the tile that the mouse messages keep.
        level->PickTile(rayOrigin, rayDirection, x, y);
        level->RenderPlacementArea(camera, adapter, placementType, x, y, placementRotation);
    }
    if (selection) level->RenderSelectedItems(camera, adapter, selection);
}
