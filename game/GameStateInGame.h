// The game state of a running mission. It loads the mission from its saved
// game on the loader thread (level, camera and target, 3D view, GUI with the
// HUD lines), runs the world in fixed 0.02 s steps with the low-frequency
// work and the goal check every fifth step, keeps the camera in its limits
// and draws the world through the 3D view with the HUD over it. It also
// writes and reads saved games and the campaign progress file, and judges
// the mission's goals.
//
// The player commands through the control panel and the mouse and keys over
// the 3D view: the pending command is the state's mode, shown by the cursor.
// While the panel shows its squadron page, orders go to that squadron.
#pragma once

#include "game/GameState.h"
#include "game/MissionGoal.h"
#include "platform/d3dx8.h"
#include "platform/win32.h"

#include <string>
#include <vector>

class Camera;
class ControlPanelDlg;
class FPSCounter;
class GUIManager;
class GUIWindow;
class RTSGameLevel;
class RTSGameObject;
class RTSGameView;
class RTSHumanPlayer;
class RTSSquadron;
class SelectedObjectData;
class TiXmlNode;
class Updateable;

class GameStateInGame : public GameState {
public:
    enum Mode : int {
        None = 0,
        Selecting = 1,
        PlaceBuilding = 2,
        Move = 3,
        Patrol = 4,
        Attack = 5,
        SquadronAssign = 6,
    };

    GameStateInGame(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs, DirectSoundManager* soundManager,
                    DirectShow* musicPlayer, FPSCounter* frameCounter);
    ~GameStateInGame() override;

    void DestroyObjects() override;
    // On the loader thread. Does not look at the status (a restart calls it
    // while ReloadRequested). False, with nothing of the mission left
    // behind, when the saved game, its map or its goals cannot be loaded.
    bool LoadContinue() override;
    bool Begin() override;
    void ProcessMouseEvent(unsigned int message, unsigned long wParam, unsigned long lParam) override;
    // Only while Running: the debug chords, the camera keys and the
    // rotation of a building being placed.
    void ProcessKeyDown(uint16_t key) override;
    // Only while Running: the order keys, Esc and the release of Shift,
    // which starts the paths queued with it.
    void ProcessKeyUp(uint16_t key) override;
    void Update(float dt) override;
    void Render() override;

    void InitGUI();
    // The game time as the HUD shows it.
    void GetGameTime(std::string& text) const;

    // ----- Saved games ------------------------------------------------------
    // Writes the next numbered saved game with the status (0 in-game, 1
    // completed, 2 failed). False (logged) when nothing could be saved.
    bool OnSave(int missionStatus);
    void WriteToXMLFile(TiXmlNode* root);
    // Reads a saved game into this state and its level; false (logged) when
    // the file cannot be read, lacks an element, names a map that cannot be
    // loaded, or one of its elements is refused.
    bool ReadFromXMLFile(const char* path);
    // Writes the campaign progress file and makes it the session's file to
    // load; the outcome reaches the session's file even when the write
    // fails (logged, false).
    bool SaveCampaignState(bool completed);

    // ----- Mission goals ----------------------------------------------------
    bool LoadMissionGoals();
    void ParseMissionGoals();
    int ParseMissionGoals(const std::vector<MissionGoal>& goals) const;
    void NotifyObjectDestroyed(RTSGameObject* object);
    void MissionWon(bool won);
    void MissionOverDlgClosed(bool save, bool won);

    // ----- Mode, cursor and commands ----------------------------------------
    // Entering SquadronAssign from another mode empties the main selection.
    void SetMode(Mode newMode);
    // The mode's cursor strictly inside the 3D view, else the arrow.
    void SetCorrectCursor();
    // Each enters its mode when the active selection can take the order.
    void EnterMoveMode();
    void EnterPatrolMode();
    void EnterAttackMode();
    void EnterSquadronAssignmentMode();
    // Own objects of the active selection drop their paths and targets.
    void StopObjects();
    void OnLaunchInGameMenu();
    void OnCloseInGameMenu();
    void OnExitGame();
    void OnMainMenu();
    void OnRestart();
    // The panel shows its squadron page: orders go to that squadron.
    bool OnSquadronPage() const;
    // The squadron page's selection there, else the panel's main selection; null without a panel.
    SelectedObjectData* ActiveSelection() const;

    // The players' counts that the goals look at, in player order.
    std::vector<GoalPlayerCounts> GoalCounts() const;

    std::string mapName = "two";
    std::string campaignName;
    std::string missionName;
    RTSGameLevel* level = nullptr;
    int stepsDone = 0;
    // The camera's target: the one the saved camera brought (the camera owns
    // it), or one the state made when the file gave none (owned here).
    Updateable* cameraTarget = nullptr;
    bool ownsCameraTarget = false;
    Camera* camera = nullptr;
    RTSGameView* view = nullptr;
    FPSCounter* frameCounter = nullptr;
    GUIManager* GUI = nullptr;
    GUIWindow* timeLine = nullptr;
    GUIWindow* resourceLine = nullptr;
    GUIWindow* resourceBar = nullptr;
    RTSHumanPlayer* humanPlayer = nullptr;
    ControlPanelDlg* controlPanel = nullptr;  // registered with the GUI, which deletes it
    HCURSOR moveCursor = nullptr, patrolCursor = nullptr, attackCursor = nullptr, placementCursor = nullptr,
            normalCursor = nullptr, squadronCursor = nullptr;
    Mode mode = None;
    float cursorU = 0.5f, cursorV = 0.5f;  // in the 3D view, v up
    float cursorX = 0.5f, cursorY = 0.5f;  // in the window, y down
    bool cursorOverView = false;
    D3DXVECTOR3 rayOrigin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 rayDirection{0.0f, 0.0f, 1.0f};
    // The tile of the last mouse message over the view, kept off the map's
    // two outer rows; a ray that meets no terrain keeps it.
    unsigned short pickedX = 0, pickedY = 0;
    int placementType = 0;
    int placementRotation = 0;
    std::vector<MissionGoal> successGoals;
    std::vector<MissionGoal> failureGoals;
    bool showChunks = false;
    bool showPaths = true;
    // The last outcome the goals decided, for the mission-end dialogs.
    bool missionDecided = false;
    bool missionWonOutcome = false;

private:
    // The camera target held in its limits, then the target and camera brought up to date.
    void ClampCamera();
    // The world steps due at the present game time.
    void StepWorld();
    // The orders of a mouse message over the 3D view at the tile and the object picked there.
    void CommandAt(unsigned int message, unsigned long wParam, unsigned short x, unsigned short y,
                   RTSGameObject* picked);
    // Move or patrol orders to the squadron shown or to the selected units.
    void OrderPath(bool extend, unsigned short x, unsigned short y);
    void OrderAttack(RTSGameObject* picked, unsigned short x, unsigned short y);
    // The paths, chunk outlines, placement footprint and selection boxes.
    void RenderOverlays(unsigned int adapter);
};
