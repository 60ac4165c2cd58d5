/*
 * Builds the full-screen main menu and turns clicks on its buttons into front-end orders. The
 * constructor lays out the picture, the panel and the three buttons; from then on control enters
 * through OnChildEvent, which picks a handler by the child's id. Starting, loading and leaving
 * each hand the owning GameState to a function of the frontend namespace. Loading takes two steps:
 * OnLoad opens a LoadDlg that is given this dialog, and LoadSaveGame passes the chosen file on.
 */
#include "game/frontend/MainMenuDlg.h"

#include "game/frontend/DialogBuilder.h"
#include "game/frontend/FrontEndOrders.h"
#include "game/frontend/LoadDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"

using frontend::Rect;

namespace {
constexpr DWORD kButtonBackground = 0xb414b414;
constexpr DWORD kButtonText = 0xffd2d2d2;
constexpr float kButtonTextScale = 1.15f;

// The buttons stand in a column by place: y = 0.6 - place x 0.1 (place 2 is empty).
Rect ButtonPlace(int place) { return {0.4f, 0.6f - float(place) * 0.1f, 0.2f, 0.05f}; }
}  // namespace

MainMenuDlg::MainMenuDlg(GUIManager* manager, GameState* owner) : GUIDialog(manager), state(owner) {
    frontend::Place(this, {0.0f, 0.0f, 1.0f, 1.0f});
    textureMode = TEXTURE_TILED;
    textureScaleU = textureScaleV = 4.0f;
    backgroundColour = 0xffffffff;
    SetTexture("data\\artwork\\metal002.dds");

    picture = new GUIWindow(manager);
    picture->SetTexture("data\\artwork\\splash1.dds");
    picture->textureMode = TEXTURE_STRETCHED;
    picture->backgroundColour = 0xb4ffffff;
    picture->borderStyle = BORDER_NONE;
    picture->enabled = false;
    frontend::Attach(this, PICTURE_ID, picture, {0.3f, 0.825f, 0.4f, 0.15f});

    // The panel spans y 0.275 to 0.675 and x 0.375 to 0.625, so it frames the button column: place
    // 0 covers y 0.6 to 0.65 and place 3 covers y 0.3 to 0.35.
    panel = new GUIWindow(manager);
    panel->backgroundColour = 0xbe8c8c8c;
    panel->enabled = false;
    frontend::Attach(this, PANEL_ID, panel, {0.375f, 0.275f, 0.25f, 0.4f});

    newGameButton = frontend::AddButton(this, NEW_GAME_ID, ButtonPlace(0), "Start new game", kButtonBackground,
                                        kButtonText, kButtonTextScale);
    loadButton = frontend::AddButton(this, LOAD_ID, ButtonPlace(1), "Load saved game", kButtonBackground, kButtonText,
                                     kButtonTextScale);
    exitButton = frontend::AddButton(this, EXIT_ID, ButtonPlace(3), "Exit game", kButtonBackground, kButtonText,
                                     kButtonTextScale);
    frontend::MakeModal(this);
}

MainMenuDlg::~MainMenuDlg() = default;

void MainMenuDlg::OnChildEvent(unsigned long id, int code) {
    if (code != CHILD_CLICKED) return;
    switch (id) {
    case NEW_GAME_ID: OnNewGame(); break;
    case LOAD_ID: OnLoad(); break;
    case EXIT_ID: frontend::ExitGame(state); break;
    default: break;
    }
}

void MainMenuDlg::OnNewGame() { frontend::StartNewGame(state); }

void MainMenuDlg::OnLoad() {
    // No member keeps this pointer; the dialog is placed first and then handed to the manager.
    LoadDlg* dialog = new LoadDlg(manager, this);
    frontend::Place(dialog, {0.3f, 0.2f, 0.4f, 0.65f});
    manager->Register(dialog);
}

// The name goes on as given; no folder is put before it here.
void MainMenuDlg::LoadSaveGame(const char* fileName) { frontend::LoadSavedGame(state, fileName); }
