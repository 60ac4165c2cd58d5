// Pages of a multi-dialog: one shown at a time, reports passed to the owner.
#include "gui/GUIMultiDialog.h"

#include "engine/Logger.h"

// Swaps between children stacked at full size by toggling their visible flags, with activePage
// holding the id last chosen.
GUIMultiDialog::GUIMultiDialog(GUIManager* manager) : GUIDialog(manager) {}

GUIMultiDialog::~GUIMultiDialog() = default;

int GUIMultiDialog::InsertPage(GUIWindow* page, unsigned long id) {
    if (!page || GetChild(id)) {
        Logger::OutputLineF("GUIMultiDialog::InsertPage : page %lu already exists", id);
        return 0;
    }
    page->SetPos(0.0f, 0.0f);
    page->SetSize(1.0f, 1.0f);
    // Stays hidden until SetActivePage; a hidden page neither draws nor passes a hit test.
    page->visible = false;
    AttachChild(id, page);
    return 1;
}

void GUIMultiDialog::RemovePage(unsigned long id) {
    auto it = children.find(id);
    if (it == children.end()) return;
    // Out of the tree: the page no longer reports here.
    it->second->parent = nullptr;
    children.erase(it);
    if (activePage != id) return;
    // Id 0 becomes active even when no such page exists, and then nothing is shown.
    activePage = 0;
    if (GUIWindow* first = GetChild(0)) first->visible = true;
}

GUIWindow* GUIMultiDialog::GetPage(unsigned long id) const { return GetChild(id); }

bool GUIMultiDialog::SetActivePage(unsigned long id) {
    if (GUIWindow* shown = GetChild(activePage)) shown->visible = false;
    // Stored before the lookup, so an unknown id still replaces the old one.
    activePage = id;
    GUIWindow* page = GetChild(id);
    if (!page) return false;
    page->visible = true;
    return true;
}

void GUIMultiDialog::OnChildEvent(unsigned long id, int code) {
    if (parent) parent->OnChildEvent(id, code);
}
