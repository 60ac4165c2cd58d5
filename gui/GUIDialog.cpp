// Dialogs: children drawn, laid out and deleted with their owner.
#include "gui/GUIDialog.h"

GUIDialog::GUIDialog(GUIManager* manager) : GUIWindow(manager) {}

GUIDialog::~GUIDialog() {
    // One at a time off the map, so a child's destructor never meets a
    // deleted sibling in it.
    while (!children.empty()) {
        GUIWindow* child = children.begin()->second;
        children.erase(children.begin());
        delete child;
    }
}

bool GUIDialog::Render() {
    if (!GUIWindow::Render()) return false;
    for (auto& [id, child] : children) child->Render();
    return true;
}

void GUIDialog::OnParentMoved() {
    GUIWindow::OnParentMoved();
    for (auto& [id, child] : children) child->OnParentMoved();
}
