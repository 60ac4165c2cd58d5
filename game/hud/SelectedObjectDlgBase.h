// The base of the control panel's selection pages: a title along the top, a
// cancel button that the pages with one fill in, and the selection shown.
// A page refreshes its windows from the selection in UpdateDisplay, which
// the panel runs every frame while the page is shown; its buttons either
// report a page code to the panel or act on the object directly.
#pragma once

#include "gui/GUIDialog.h"

class GUIButton;
class SelectedObjectData;

class SelectedObjectDlgBase : public GUIDialog {
public:
    // The codes a page reports to the panel.
    enum PageCode { MOVE = 2, ATTACK = 3, STOP = 4, PATROL = 5, ASSIGN = 6, VIEW_SQUADRON = 7 };

    SelectedObjectDlgBase(GUIManager* manager, SelectedObjectData* selection);
    ~SelectedObjectDlgBase() override;

    virtual void UpdateDisplay() = 0;

    GUIWindow* title;
    GUIButton* cancelButton = nullptr;
    SelectedObjectData* selection;

protected:
    // The page's code to its parent, which hands it to the panel under the page's id.
    void Report(int code);
    // The order buttons the unit and squadron pages share (move 101, attack
    // 102, stop 103, patrol 105) report their codes; false for another id.
    bool ReportOrder(unsigned long id);
    // A picture button attached at its place.
    GUIButton* AddButton(unsigned long id, const char* picture, float x, float y, float width, float height);
};
