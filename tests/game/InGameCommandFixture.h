// A generated mission commanded as a player does it: synthetic mouse and key
// events go through the platform into the window procedure, and the world is
// stepped between them. Points of the world are clicked where the camera
// shows them; windows of the control panel where they stand on the screen.
#pragma once

#include "tests/game/InGameFixture.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"
#include "game/RTSGameView.h"
#include "game/hud/ControlPanelDlg.h"
#include "gui/GUIWindow.h"
#include "platform/testing.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"

class InGameCommandTest : public InGameTest {
protected:
    // By default mission 2's bases, its computer side keeping to itself, so
    // that the orders are tried on a quiet field.
    GameStateInGame* Start(const std::string& savedGame = "") {
        state = Load(savedGame.empty() ? Edited("mission_2.sav", "data\\ai\\robot_script.xml",
                                                "data\\ai\\passive_script.xml", "quiet.sav")
                                       : savedGame);
        if (!state) return nullptr;
        panel = state->controlPanel;
        Frame();
        return state;
    }

    // One frame of the main loop: the world stepped by dt, then drawn.
    void Frame(float dt = 0.0f) {
        state->Update(dt);
        RunFrameRender();
    }
    void RunFrameRender() {
        d3d->BeginScene(0);
        state->Render();
        d3d->EndScene(0);
    }
    // Seconds of play in 0.1 s frames.
    void Play(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) Frame(0.1f);
    }

    HWND Window() const { return d3d->GetMainWindow(); }

    // The messages the injected events became, through the window procedure.
    void Deliver() {
        platform::testing::PumpEvents();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // Client pixels of a point of the 3D view (u right, v up).
    POINT ClientOfView(float u, float v) {
        RECT client;
        GetClientRect(Window(), &client);
        const float W = float(ShellDisplay::kWidth), H = float(ShellDisplay::kHeight);
        const RTSGameView* view = state->view;
        const float bx = view->left + u * float(view->right - view->left);
        const float by = view->top + (1.0f - v) * float(view->bottom - view->top);
        return POINT{LONG(bx * float(client.right) / W + 0.5f), LONG(by * float(client.bottom) / H + 0.5f)};
    }
    // Client pixels where the camera shows a world point.
    POINT ClientOfWorld(const D3DXVECTOR3& p) {
        D3DXVECTOR3 viewed, clip;
        D3DXVec3TransformCoord(&viewed, &p, &state->camera->view);
        D3DXVec3TransformCoord(&clip, &viewed, &state->camera->projection);
        return ClientOfView((clip.x + 1.0f) / 2.0f, (clip.y + 1.0f) / 2.0f);
    }
    POINT ClientOfTile(int x, int y) {
        const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
        return ClientOfWorld(D3DXVECTOR3(cx, cy, state->level->GetHeight(cx, cy)));
    }
    // Client pixels of the middle of a GUI window (GUI coordinates are y up).
    POINT ClientOfWindow(const GUIWindow* window) {
        RECT client;
        GetClientRect(Window(), &client);
        const float gx = window->screenX + window->screenWidth / 2, gy = window->screenY + window->screenHeight / 2;
        return POINT{LONG(gx * float(client.right)), LONG((1.0f - gy) * float(client.bottom))};
    }

    void Move(POINT p) {
        platform::testing::InjectMouseMove(Window(), p.x, p.y);
        Deliver();
    }
    void Click(POINT p, int button = 0) {
        platform::testing::InjectMouseMove(Window(), p.x, p.y);
        platform::testing::InjectMouseButton(Window(), button, true, p.x, p.y);
        platform::testing::InjectMouseButton(Window(), button, false, p.x, p.y);
        Deliver();
        Frame();
    }
    void ClickObject(RTSGameObject* object, int button = 0) { Click(ClientOfWorld(object->Pos()), button); }
    void Key(int virtualKey) {
        platform::testing::InjectKey(Window(), virtualKey, true);
        platform::testing::InjectKey(Window(), virtualKey, false);
        Deliver();
    }
    void Hold(int virtualKey, bool down) {
        platform::testing::InjectKey(Window(), virtualKey, down);
        Deliver();
    }

    // The cursor shown now.
    static HCURSOR ShownCursor() {
        HCURSOR current = SetCursor(nullptr);
        SetCursor(current);
        return current;
    }

    RTSGameObject* Object(unsigned int id) const { return state->level->objectManager->GetObject(id); }

    GameStateInGame* state = nullptr;
    ControlPanelDlg* panel = nullptr;
};
