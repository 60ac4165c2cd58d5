// A text over an "OK" button; the box deletes itself when the button is
// clicked, which also unregisters it.
#pragma once

#include "gui/GUIDialog.h"

class GUIButton;

class GUIMessageBox : public GUIDialog {
public:
    static constexpr unsigned long TEXT_ID = 0;
    static constexpr unsigned long OK_ID = 101;

    explicit GUIMessageBox(GUIManager* manager);
    ~GUIMessageBox() override;

    // The text window's text.
    void SetText(const char* newText) override;
    const char* GetText() override;

    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override;

    GUIWindow* textWindow;
    GUIButton* okButton;
};
