/*
 * Gives the selection pages their common title, a way to add picture buttons, and one route for
 * orders: a button id goes through ReportOrder to a page code, which Report passes to the parent.
 */
#include "game/hud/SelectedObjectDlgBase.h"

#include "game/hud/HudLayout.h"
#include "gui/GUIButton.h"

SelectedObjectDlgBase::SelectedObjectDlgBase(GUIManager* manager, SelectedObjectData* shown)
    : GUIDialog(manager), selection(shown) {
    title = hud::Attach(this, 0, hud::Label(manager, "", 0xFFFFFFFF, 4, 1.25f), 0.0f, 0.9f, 1.0f, 0.1f);
}

SelectedObjectDlgBase::~SelectedObjectDlgBase() = default;

void SelectedObjectDlgBase::Report(int code) {
    // The page passes itself as the sender, so the parent can tell which page reported. Without a
    // parent the code is dropped.
    if (parent) parent->OnChildEvent(this, code);
}

GUIButton* SelectedObjectDlgBase::AddButton(unsigned long id, const char* picture, float x, float y, float width,
                                            float height) {
    return hud::Attach(this, id, hud::PictureButton(manager, picture), x, y, width, height);
}

bool SelectedObjectDlgBase::ReportOrder(unsigned long id) {
    switch (id) {
    case 101: Report(MOVE); return true;
    case 102: Report(ATTACK); return true;
    case 103: Report(STOP); return true;
    case 105: Report(PATROL); return true;
    default: return false;
    }
}
