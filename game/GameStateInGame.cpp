// The in-game state's life: construction, loading on the loader thread, the
// GUI's HUD lines, the start of play and the release of the mission.
#include "game/GameStateInGame.h"

#include "game/RTSGameView.h"
#include "game/hud/ControlPanelDlg.h"

#include "audio/DirectShow.h"
#include "engine/Camera.h"
#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"
#include "world/InGameNotice.h"
#include "world/RTSGameLevel.h"
#include "world/RTSHumanPlayer.h"

#include <string>

namespace {

constexpr const char* kGameTextures = "data\\Textures\\Game Textures.dat";
constexpr const char* kPanelTexture = "data\\artwork\\metal002.dds";
constexpr const char* kPlayList = "data\\music\\playlist.plt";

// The hook holds a plain function pointer, which cannot point to a member function, so this
// forwards to the state passed along.
void ReceiveObjectDestroyed(GameStateInGame* state, RTSGameObject* object) { state->NotifyObjectDestroyed(object); }

// A HUD line: its rectangle, then its screen rectangle recomputed.
void Place(GUIWindow* window, float x, float y, float width, float height) {
    window->SetPos(x, y);
    window->SetSize(width, height);
    window->OnParentMoved();
}

// The HUD lines' tiled steel, drawn in its own colours.
void UsePanelTexture(GUIWindow* window) {
    window->SetTexture(kPanelTexture);
    window->textureMode = GUIWindow::TEXTURE_TILED;
    window->textureScaleU = window->textureScaleV = 4.0f;
    // The OR sets red, green and blue to full and keeps the alpha byte: 0xff646464 becomes
    // 0xffffffff. A background colour set before this call therefore keeps only its alpha.
    window->backgroundColour |= 0x00ffffff;
}

}  // namespace

GameStateInGame::GameStateInGame(bool* keyTable, D3DClass* display, PrimitiveRenderStack* prs,
                                 DirectSoundManager* soundManager, DirectShow* musicPlayer, FPSCounter* counter)
    : frameCounter(counter) {
    Attach(keyTable, display, prs, soundManager, musicPlayer);
    ShowCursor(TRUE);
    const HINSTANCE module = GetModuleHandle(nullptr);
    moveCursor = LoadCursor(module, MAKEINTRESOURCE(102));
    patrolCursor = LoadCursor(module, MAKEINTRESOURCE(103));
    attackCursor = LoadCursor(module, MAKEINTRESOURCE(104));
    squadronCursor = LoadCursor(module, MAKEINTRESOURCE(107));
    placementCursor = LoadCursor(nullptr, IDC_SIZEALL);
    normalCursor = LoadCursor(nullptr, IDC_ARROW);
    // This must follow the cursor loading, because SetMode ends by passing one of these handles to
    // SetCursor.
    SetMode(None);
    InGameNotice::ObjectDestroyed = &ReceiveObjectDestroyed;
}

GameStateInGame::~GameStateInGame() { DestroyObjects(); }

// Runs from the destructor and after a failed load, possibly with only some objects made. Each
// pointer is nulled after its delete, so a second call frees nothing twice.
void GameStateInGame::DestroyObjects() {
    Logger::OutputLine("GameStateInGame::DestroyObjects()");
    delete camera;
    camera = nullptr;
    // With the flag clear the target is not this state's to delete, and only the pointer is
    // dropped.
    if (ownsCameraTarget) delete cameraTarget;
    cameraTarget = nullptr;
    ownsCameraTarget = false;
    // The player goes with the level: nothing may reach the panel through it.
    if (humanPlayer) {
        humanPlayer->selection = nullptr;
        humanPlayer->controlPanel = nullptr;
    }
    delete level;
    level = nullptr;
    delete GUI;  // with every window registered with it, the control panel too
    GUI = nullptr;
    controlPanel = nullptr;
    timeLine = resourceLine = resourceBar = nullptr;
    delete view;
    view = nullptr;
    // Only nulled, not deleted: the player was taken from the level's list and went with the
    // level.
    humanPlayer = nullptr;
}

// Builds the GUI, view and camera, then the level, and fills the level from the session's saved
// game. Each later step runs only while the earlier ones succeeded. Failure and thrown text both
// end in DestroyObjects and false, with the status left unchanged.
bool GameStateInGame::LoadContinue() {
    // A restart comes here again on the same state: nothing of the last run
    // may carry over.
    successGoals.clear();
    failureGoals.clear();
    stepsDone = 0;
    // Assigned directly because SetMode would also call SetCursor, and this runs on the loader
    // thread, which does not own the window's cursor.
    mode = None;
    missionDecided = false;
    bool loaded = false;
    try {
        const unsigned int adapter = TheGameSession.adapter;
        float W, H;
        ScreenSize(&W, &H);
        // The smaller ratio wins, so the font suits the tighter dimension. At 1280 x 1024 the
        // ratios are 1.067 and 1.024, and the font height is 12.288 + 0.5, truncated to 12.
        const float S = std::min(W / 1200.0f, H / 1000.0f);
        GUI = new GUIManager("Arial", (unsigned long)(S * 12.0f + 0.5f), 1);
        // The view's bounds are fractions of the screen cut to whole pixels: 12 to 1011 across and
        // 25 to 1013 down at 1280 x 1024. The 0.79 is also where InitGUI starts the control panel,
        // so the two must change together.
        view = new RTSGameView(uint16_t(0.01f * W), uint16_t(0.79f * W), uint16_t(0.025f * H), uint16_t(0.99f * H),
                               device, adapter);
        camera = new Camera();
        // A mode of no size would refuse the aspect; the saved camera's own values follow anyway.
        camera->SetProjectionParameters(D3DX_PI / 10.0f, H > 0.0f ? W / H : 1.0f, 5.0f, 1000.0f);
        GUI->Initialise(device, adapter);
        GUI->OnLostDevice();

        level = new RTSGameLevel(sound, this);
        // The short circuit keeps the order: the saved game is read only after the level has its
        // device and its data.
        loaded = level->D3DInit(device, kGameTextures, batcher) && level->LoadData() &&
                 ReadFromXMLFile(TheGameSession.savedGameFile.c_str());
        // The cast gives null when the first player is of another type. The check below turns that
        // into a failed load, so the code that follows can use the pointer without testing it.
        if (loaded && !level->players.empty()) humanPlayer = dynamic_cast<RTSHumanPlayer*>(level->players[0]);
        if (loaded && !humanPlayer) {
            Logger::OutputLine("GameStateInGame::LoadContinue() : ERROR the first player is not the human player");
            loaded = false;
        }
        loaded = loaded && LoadMissionGoals();
        if (loaded) {
            level->OnLostDevice(adapter);
            if (level->root) level->root->AddCamera();
            // InitGUI creates the control panel, so it has to come before the two lines that link
            // panel and player to each other.
            InitGUI();
            humanPlayer->controlPanel = controlPanel;
            controlPanel->BindToPlayer(humanPlayer);
        }
    } catch (const std::string& text) {
        Logger::OutputLineF("GameStateInGame::LoadContinue() EXCEPTION caught '%s'", text.c_str());
        loaded = false;
    } catch (const char* text) {
        Logger::OutputLineF("GameStateInGame::LoadContinue() EXCEPTION caught '%s'", text);
        loaded = false;
    }
    if (!loaded) {
        // No half-built mission stays behind a failed load.
        DestroyObjects();
        return false;
    }
    // This store comes after every other write, so a thread that reads Loaded with acquire also
    // sees the finished level, GUI and goals. Nothing may be written to the state after it here.
    status.store(Loaded, std::memory_order_release);
    return true;
}

// Needs the GUI, camera and level to exist. The GUI owns each window once registered, so the
// members kept here are only borrowed. Positions and sizes are fractions, and the pieces abut: the
// control panel ends at 0.01 + 0.955 = 0.965, where the time line begins.
void GameStateInGame::InitGUI() {
    timeLine = new GUIWindow(GUI);
    Place(timeLine, 0.79f, 0.965f, 0.2f, 0.025f);
    UsePanelTexture(timeLine);
    GUI->Register(timeLine);

    controlPanel = new ControlPanelDlg(GUI, camera, level, this);
    Place(controlPanel, 0.79f, 0.01f, 0.2f, 0.955f);
    GUI->Register(controlPanel);

    resourceLine = new GUIWindow(GUI);
    resourceLine->backgroundColour = 0xff646464;
    resourceLine->textColour = 0xffc8c800;
    Place(resourceLine, 0.01f, 0.01f, 0.78f, 0.025f);
    UsePanelTexture(resourceLine);
    GUI->Register(resourceLine);

    resourceBar = new GUIWindow(GUI);
    resourceBar->backgroundColour = 0xb400c800;
    // The bar starts with no width. Its height keeps it inside the resource line, from 0.0125 to
    // 0.0325 against 0.01 to 0.035.
    Place(resourceBar, 0.21f, 0.0125f, 0.0f, 0.02f);
    GUI->Register(resourceBar);
}

bool GameStateInGame::Begin() {
    if (music) {
        music->LoadPlayList(kPlayList);
        music->Play();
        music->SetVolume(-10000);  // faded in over the first second
    }
    return GameState::Begin();
}

void GameStateInGame::SetMode(Mode newMode) {
    // The selection is cleared only on entering the mode, so setting SquadronAssign again keeps
    // what has been picked. The panel is still null when the constructor calls this.
    if (newMode == SquadronAssign && mode != SquadronAssign && controlPanel) controlPanel->selection.RemoveAll();
    mode = newMode;
    SetCorrectCursor();
}

void GameStateInGame::SetCorrectCursor() {
    // The comparisons are strict, so a cursor exactly on the view's border counts as outside and
    // gets the arrow, as does a mode without a case below.
    const bool insideView = cursorU > 0.0f && cursorU < 1.0f && cursorV > 0.0f && cursorV < 1.0f;
    HCURSOR cursor = normalCursor;
    if (insideView) switch (mode) {
        case PlaceBuilding: cursor = placementCursor; break;
        case Move: cursor = moveCursor; break;
        case Patrol: cursor = patrolCursor; break;
        case Attack: cursor = attackCursor; break;
        case SquadronAssign: cursor = squadronCursor; break;
        default: break;
        }
    SetCursor(cursor);
}
