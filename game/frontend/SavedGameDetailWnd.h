// The four lines of a saved game: the mission's name (red) over the file's
// date (green), and a label with its value below them ("Game-Time:" and the
// game time, or "Status:" and the status). Rows of the load dialog's list and
// its details panel are both this panel.
#pragma once

#include "game/frontend/SavedGameDetails.h"
#include "gui/GUIDialog.h"

class SavedGameDetailWnd : public GUIDialog {
public:
    enum : unsigned long { NAME_ID = 1, DATE_ID = 2, LABEL_ID = 3, VALUE_ID = 4 };

    explicit SavedGameDetailWnd(GUIManager* manager);
    ~SavedGameDetailWnd() override;

    // The row's four texts into the four lines.
    void Show(const frontend::SavedGameRow& row);

    GUIWindow* name;
    GUIWindow* date;
    GUIWindow* value;
    GUIWindow* label;
};
