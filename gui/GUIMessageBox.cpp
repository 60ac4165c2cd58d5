// The message box's two children and its closing click.
#include "gui/GUIMessageBox.h"

#include "gui/GUIButton.h"

// Lays a centred OK button in the bottom fifth under a borderless text area, and turns the
// button's click report into deletion of the whole box.
GUIMessageBox::GUIMessageBox(GUIManager* manager)
    : GUIDialog(manager), textWindow(new GUIWindow(manager)), okButton(new GUIButton(manager)) {
    okButton->SetPos(0.4f, 0.0f);
    okButton->SetSize(0.2f, 0.2f);
    okButton->SetText("OK");
    okButton->alignment = 4;
    AttachChild(OK_ID, okButton);
    textWindow->SetPos(0.0f, 0.2f);
    textWindow->SetSize(1.0f, 0.8f);
    textWindow->alignment = 4;
    textWindow->borderStyle = BORDER_NONE;
    textWindow->backgroundColour = 0;
    AttachChild(TEXT_ID, textWindow);
}

GUIMessageBox::~GUIMessageBox() = default;

void GUIMessageBox::SetText(const char* newText) { textWindow->SetText(newText); }

const char* GUIMessageBox::GetText() { return textWindow->GetText(); }

void GUIMessageBox::OnChildEvent(unsigned long id, int code) {
    // Nothing may touch the box after this, and the callers up the stack must return too: the
    // reporting button is deleted with it.
    if (id == OK_ID && code == CHILD_CLICKED) delete this;
}
