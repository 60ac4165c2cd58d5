// A window that owns its children: it draws them over itself in id order,
// lays out its whole subtree when it moves, and deletes them with itself.
// The base of every dialog and panel.
#pragma once

#include "gui/GUIWindow.h"

class GUIDialog : public GUIWindow {
public:
    explicit GUIDialog(GUIManager* manager);
    ~GUIDialog() override;

    // False, with no child drawn, when the dialog's own drawing fails.
    bool Render() override;
    void OnParentMoved() override;
};
