// The modal load dialog over the main menu: a list of the saved games in the
// save folder, one row each (mission, date, game time or status); a click on
// a row shows its details below the list and reveals "Load", which hands the
// file to the main menu and closes the dialog. A file that has gone or cannot
// be taken on since the list was read is refused with a log line and the
// list is read again.
#pragma once

#include "game/frontend/SavedGameDetails.h"
#include "gui/GUIDialog.h"

#include <vector>

class GUIButton;
class MainMenuDlg;
class SavedGameDetailWnd;
class ScrollListWnd;

class LoadDlg : public GUIDialog {
public:
    enum : unsigned long { TITLE_ID = 1, LOAD_ID = 100, CANCEL_ID = 101, LIST_ID = 102, DETAILS_ID = 103 };

    LoadDlg(GUIManager* manager, MainMenuDlg* menu);
    ~LoadDlg() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    // Reads the save folder again and fills the list, nothing selected.
    void PopulateList();

    GUIWindow* title;
    GUIButton* loadButton;
    GUIButton* cancelButton;
    ScrollListWnd* list;
    SavedGameDetailWnd* details;
    std::vector<frontend::SavedGameEntry> found;
    std::vector<frontend::SavedGameRow> rows;  // what each found file showed
    MainMenuDlg* menu;

private:
    // The record index of the selected row; -1 when none is selected.
    int SelectedRecord() const;
    void OnRowClicked();
    // Hands the selected file on and deletes the dialog; refuses one that
    // is gone or cannot be loaded. True when the dialog is gone.
    bool OnLoad();
    void ShowSelection(bool shown);
};
