/*
 * Lays out four empty labels once and lets Show refill them for whichever saved game is to be
 * described.
 */
#include "game/frontend/SavedGameDetailWnd.h"

#include "game/frontend/DialogBuilder.h"

namespace {
constexpr int kTopLeft = 6;
}  // namespace

SavedGameDetailWnd::SavedGameDetailWnd(GUIManager* manager) : GUIDialog(manager) {
    // The three bands fill the full height: 0.4 for the name, 0.3 for the date and 0.3 shared by
    // label and value.
    name = frontend::AddLabel(this, NAME_ID, {0.0f, 0.6f, 1.0f, 0.4f}, "", 0xffe60000, kTopLeft, 1.1f);
    date = frontend::AddLabel(this, DATE_ID, {0.0f, 0.3f, 1.0f, 0.3f}, "", 0xff00c800, kTopLeft, 1.0f);
    label = frontend::AddLabel(this, LABEL_ID, {0.0f, 0.0f, 0.4f, 0.3f}, "", 0xff00c800, kTopLeft, 1.0f);
    value = frontend::AddLabel(this, VALUE_ID, {0.4f, 0.0f, 0.6f, 0.3f}, "", 0xffa0a000, kTopLeft, 1.0f);
}

SavedGameDetailWnd::~SavedGameDetailWnd() = default;

// Only the texts are used; row.loadable has no effect here.
void SavedGameDetailWnd::Show(const frontend::SavedGameRow& row) {
    name->SetText(row.name.c_str());
    date->SetText(row.date.c_str());
    label->SetText(row.label.c_str());
    value->SetText(row.value.c_str());
}
