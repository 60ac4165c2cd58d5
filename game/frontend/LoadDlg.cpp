/*
 * Shows the saved games as selectable rows and passes the chosen one to the main menu.
 * PopulateList fills found, rows and the list widget in step, so one index serves all three; a
 * click travels through OnChildEvent to OnRowClicked, and the Load button to OnLoad. OnLoad checks
 * the file again, then either hands it over and deletes the dialog or refills the list.
 */
#include "game/frontend/LoadDlg.h"

#include "engine/Logger.h"
#include "game/frontend/DialogBuilder.h"
#include "game/frontend/MainMenuDlg.h"
#include "game/frontend/SavedGameDetailWnd.h"
#include "gui/GUIButton.h"
#include "gui/ScrollListWnd.h"
#include "platform/crt.h"

namespace {
constexpr DWORD kButtonBackground = 0xb414b414;
constexpr DWORD kButtonText = 0xffd2d2d2;
constexpr DWORD kRowBackground = 0xb4808080;
}  // namespace

LoadDlg::LoadDlg(GUIManager* manager, MainMenuDlg* mainMenu) : GUIDialog(manager), menu(mainMenu) {
    backgroundColour = 0xbe9b9b9b;
    frontend::MakeModal(this);
    title = frontend::AddLabel(this, TITLE_ID, {0.0f, 0.925f, 1.0f, 0.075f}, "Load saved game", 0xffe6e6e6, 4, 1.2f);
    loadButton =
        frontend::AddButton(this, LOAD_ID, {0.15f, 0.025f, 0.25f, 0.075f}, "Load", kButtonBackground, kButtonText, 1.15f);
    // Stays hidden until a row is selected, as there is nothing to load before that.
    loadButton->visible = false;
    cancelButton = frontend::AddButton(this, CANCEL_ID, {0.6f, 0.025f, 0.25f, 0.075f}, "Cancel", kButtonBackground,
                                       kButtonText, 1.15f);

    list = new ScrollListWnd(manager);
    list->backgroundColour = 0x1e0000c8;
    list->orientation = ScrollListWnd::VERTICAL;
    list->UpdateButtonPositions();
    list->arrowSize = 0.05f;
    list->UpdateButtonPositions();
    list->elementSize = 0.18f;
    frontend::Attach(this, LIST_ID, list, {0.1f, 0.3f, 0.8f, 0.625f});

    details = new SavedGameDetailWnd(manager);
    details->backgroundColour = 0x968080a0;
    details->Show({"N/A", "N/A", "Game-Time:", "N/A"});
    details->visible = false;
    frontend::Attach(this, DETAILS_ID, details, {0.1f, 0.125f, 0.8f, 0.15f});

    PopulateList();
}

LoadDlg::~LoadDlg() = default;

void LoadDlg::PopulateList() {
    list->Clear();
    found = frontend::FindSavedGames();
    rows.clear();
    Logger::OutputLine("MainMenuDlg::OnLoad");
    for (size_t i = 0; i < found.size(); ++i) {
        rows.push_back(frontend::DescribeSavedGame(found[i]));
        SavedGameDetailWnd* row = new SavedGameDetailWnd(manager);
        row->backgroundColour = kRowBackground;
        row->Show(rows.back());
        // Ties the row to its record: SelectedRecord reads an index back from the list and uses it
        // for found and rows alike.
        row->userData = int(i);
        list->AddElement(row, i, true);
    }
    // The refilled list starts without a selection, so details of a record from the previous
    // reading must not stay on show.
    ShowSelection(false);
}

int LoadDlg::SelectedRecord() const {
    // Tested before the cast below, which would turn a negative id into a huge unsigned one.
    if (list->selectedId < 0) return -1;
    const int index = list->GetInt(static_cast<unsigned long>(list->selectedId));
    // With three records only 0 to 2 pass; any other value counts as no selection, so callers need
    // to test only for a negative result.
    return index >= 0 && size_t(index) < found.size() ? index : -1;
}

void LoadDlg::ShowSelection(bool shown) {
    details->visible = shown;
    loadButton->visible = shown;
}

void LoadDlg::OnRowClicked() {
    const int index = SelectedRecord();
    if (index < 0) {
        ShowSelection(false);
        return;
    }
    // Uses the text stored when the list was filled; the file itself is not read again until Load
    // is pressed.
    details->Show(rows[size_t(index)]);
    ShowSelection(true);
}

bool LoadDlg::OnLoad() {
    const int index = SelectedRecord();
    if (index < 0) return false;
    // A copy of its own, since both deleting the dialog and refilling the list discard the entry
    // in found.
    const std::string fileName = found[size_t(index)].fileName;
    const std::string path = frontend::SavedGamePath(fileName);
    // The list was read when the dialog opened: the file may have gone or
    // changed since, and a file the next state cannot take would end the run.
    if (!platform::OpenDataFile(path.c_str(), "rb")) {
        Logger::OutputLineF("LoadDlg::OnLoad : ERROR '%s' is no longer there", path.c_str());
    } else if (const frontend::SavedGameDetails saved = frontend::ReadSavedGameFile(path); !saved.refusal.empty()) {
        Logger::OutputLineF("LoadDlg::OnLoad : ERROR '%s' %s", path.c_str(), saved.refusal.c_str());
    } else if (!saved.loadable) {
        Logger::OutputLineF("LoadDlg::OnLoad : ERROR '%s' is not a saved game that can be loaded", path.c_str());
    } else {
        // Has to come before the deletion, because menu is a member of this dialog.
        menu->LoadSaveGame(fileName.c_str());
        delete this;
        return true;
    }
    // Reached by each of the three refusals: the dialog stays open with a freshly read list and
    // the selection is lost.
    PopulateList();
    return false;
}

void LoadDlg::OnChildEvent(unsigned long id, int code) {
    if (id == CANCEL_ID && code == CHILD_CLICKED) {
        delete this;
        return;
    }
    if (id == LOAD_ID && code == CHILD_CLICKED) {
        // The dialog may no longer exist when this returns, so nothing after it may use a member.
        OnLoad();
        return;
    }
    if (id == LIST_ID && code == CHILD_LIST_SELECTION) OnRowClicked();
}
