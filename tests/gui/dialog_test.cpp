// Dialogs and controls: children drawn and deleted with their dialog, pages
// shown one at a time, buttons that fire on a release over themselves only
// (outside a capture), arrows drawn where the layout puts them.
#include "gui/GUIArrowButton.h"
#include "gui/GUIButton.h"
#include "gui/GUIDialog.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIMultiDialog.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>

using guitest::GuiDrawTest;
using guitest::GuiTest;
using guitest::Place;
using guitest::ProbeWindow;

namespace {

// Builds small window trees on the fixture's manager and checks their layout, ownership, clicks
// and drawn pixels. Press, Release and Click send platform input through the manager's routing,
// while direct HandleEvent calls skip it. A click travels from a button to its parent as a child
// id and a code, which ProbeWindow stores in reports and ClosingDialog answers by deleting itself.
// Attached children belong to their parent and registered windows to the manager, so the tests
// delete by hand only what was taken out or never registered.
class DialogTest : public GuiTest {};

TEST_F(DialogTest, ADialogDeletesItsChildrenAndLaysOutItsWholeSubtree) {
    bool childDeleted = false, grandchildDeleted = false;
    auto* dialog = new GUIDialog(manager.get());
    auto* child = new ProbeWindow(manager.get(), &childDeleted);
    auto* grandchild = new ProbeWindow(manager.get(), &grandchildDeleted);
    Place(child, 0.5f, 0.5f, 0.5f, 0.5f);
    Place(grandchild, 0.5f, 0.5f, 0.5f, 0.5f);
    // A border would shrink the inner area that children are laid out in, so both parents lose
    // theirs to keep the fractions exact.
    child->borderStyle = dialog->borderStyle = GUIWindow::BORDER_NONE;
    dialog->AttachChild(1, child);
    child->AttachChild(1, grandchild);
    // Placing the dialog last, after both attachments, shows that a change at the root reaches two
    // levels down. The child starts at 0.5 * 0.8 = 0.4 and is 0.4 wide, so the grandchild starts
    // at 0.4 + 0.5 * 0.4 = 0.6 and is 0.2 wide.
    Place(dialog, 0.0f, 0.0f, 0.8f, 0.8f);
    EXPECT_FLOAT_EQ(grandchild->screenX, 0.6f);
    EXPECT_FLOAT_EQ(grandchild->screenWidth, 0.2f);
    delete dialog;
    EXPECT_TRUE(childDeleted);
    EXPECT_TRUE(grandchildDeleted);
}

TEST_F(DialogTest, PagesAreShownOneAtATimeAndReportToTheDialogsOwnerWithTheirId) {
    ProbeWindow owner(manager.get());
    auto* pages = new GUIMultiDialog(manager.get());
    // The id 9 must not turn up in the owner's reports: the multi-dialog passes on the page's id
    // in place of its own.
    owner.AttachChild(9, pages);
    auto* first = new GUIDialog(manager.get());
    auto* second = new GUIDialog(manager.get());
    auto* zero = new GUIDialog(manager.get());
    EXPECT_EQ(pages->InsertPage(first, 1000), 1);
    EXPECT_EQ(pages->InsertPage(second, 1002), 1);
    EXPECT_EQ(pages->InsertPage(zero, 0), 1);
    // Inserting never activates a page, not even page 0, so nothing shows until SetActivePage is
    // called.
    EXPECT_EQ(pages->activePage, GUIMultiDialog::NO_PAGE);
    for (GUIWindow* p : {first, second, zero}) {
        EXPECT_FALSE(p->visible);
        EXPECT_FLOAT_EQ(p->width, 1.0f);
        EXPECT_FLOAT_EQ(p->height, 1.0f);
    }
    EXPECT_TRUE(pages->SetActivePage(1000));
    EXPECT_TRUE(first->visible);
    EXPECT_TRUE(pages->SetActivePage(1002));
    EXPECT_FALSE(first->visible);
    EXPECT_TRUE(second->visible);
    EXPECT_EQ(pages->GetPage(1002), second);
    EXPECT_EQ(pages->GetPage(1001), nullptr);

    // A page's report reaches the owner as the page's id.
    pages->OnChildEvent(second, 3);
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0], std::make_pair(1002ul, 3));

    // A missing id hides the page shown and shows none.
    EXPECT_FALSE(pages->SetActivePage(77));
    EXPECT_FALSE(second->visible);
    EXPECT_TRUE(pages->SetActivePage(1002));
    // Removing the page shown shows page 0; the removed page is the caller's.
    pages->RemovePage(1002);
    EXPECT_EQ(pages->activePage, 0ul);
    EXPECT_TRUE(zero->visible);
    EXPECT_EQ(pages->GetPage(1002), nullptr);
    EXPECT_EQ(second->parent, nullptr);
    // RemovePage cleared the parent, so the owner's destructor no longer reaches this page and the
    // test has to delete it.
    delete second;
    // A page under an id already taken is refused and left alone.
    GUIDialog stray(manager.get());
    // The stray lives on the stack, so it must stay without a parent: an attached child is deleted
    // by its dialog.
    EXPECT_EQ(pages->InsertPage(&stray, 1000), 0);
    EXPECT_EQ(pages->GetPage(1000), first);
    EXPECT_EQ(stray.parent, nullptr);
}

class ButtonTest : public GuiTest {
protected:
    void SetUp() override {
        // The base SetUp creates the manager, so it has to run before any window is built.
        GuiTest::SetUp();
        dialog = TopLevel(0, 0, 1, 1);
        button = new GUIButton(manager.get());
        Place(button, 0.25f, 0.25f, 0.5f, 0.5f);
        dialog->AttachChild(3, button);
    }
    // Registered through TopLevel, so the manager deletes it, and the button with it, at teardown.
    ProbeWindow* dialog = nullptr;
    GUIButton* button = nullptr;
};

TEST_F(ButtonTest, APressSinksTheButtonAndTheReleaseReportsOneClick) {
    EXPECT_EQ(button->textColour, 0xff000000u);
    EXPECT_EQ(button->alignment, 4);
    // A colour other than the default shows that the release brings back the saved colour, not the
    // initial one.
    button->textColour = 0xff112233;
    button->borderStyle = GUIWindow::BORDER_NONE;
    Press(0.5f, 0.5f);
    EXPECT_EQ(button->borderStyle, GUIWindow::BORDER_SUNKEN);
    EXPECT_EQ(button->textColour, GUIButton::PRESSED_TEXT_COLOUR);
    EXPECT_TRUE(dialog->reports.empty());
    Release(0.5f, 0.5f);
    EXPECT_EQ(button->borderStyle, GUIWindow::BORDER_RAISED);  // raised even if it had none
    EXPECT_EQ(button->textColour, 0xff112233u);
    ASSERT_EQ(dialog->reports.size(), 1u);
    // The pair is the id given to AttachChild in SetUp, 3, and the click code, 1.
    EXPECT_EQ(dialog->reports[0], std::make_pair(3ul, 1));
    // A release without a press reports nothing.
    GUIEvent release(GUIEvent::LBUTTONUP, 0.5f, 0.5f, 0);
    // Handed straight to the button, because without a capture window the manager would not pass a
    // release on at all.
    button->HandleEvent(release);
    EXPECT_EQ(dialog->reports.size(), 1u);
}

TEST_F(ButtonTest, OtherButtonsAndDoubleClicksDoNotPressIt) {
    for (GUIEvent::EVENT code : {GUIEvent::LBUTTONDBLCLK, GUIEvent::RBUTTONDOWN, GUIEvent::MBUTTONDOWN,
                                 GUIEvent::MOUSEMOVE}) {
        GUIEvent event(code, 0.5f, 0.5f, 0);
        button->HandleEvent(event);
        EXPECT_FALSE(button->pressed) << code;
    }
    // Two quick presses at one place: the second comes as a double click.
    platform::testing::SetTickSource([] { return DWORD(5000); });
    // The clock now stands at 5000, so no time passes between the presses; the fixture's own clock
    // jumps a second at each reading and would keep them apart.
    Click(0.5f, 0.5f);
    Press(0.5f, 0.5f);
    EXPECT_EQ(dialog->events.back(), GUIEvent::LBUTTONDBLCLK);
    EXPECT_FALSE(button->pressed);
    Release(0.5f, 0.5f);
    // The one report is from the first click. The double click never set pressed, so the release
    // after it has nothing to complete.
    EXPECT_EQ(dialog->reports.size(), 1u);
}

// A dialog that closes itself on its button's click, as the game's do.
class ClosingDialog : public GUIDialog {
public:
    ClosingDialog(GUIManager* manager, bool* closed) : GUIDialog(manager), closed(closed) {}
    // The flag must outlive the dialog, as it is the only thing the test can still read once the
    // dialog has gone.
    ~ClosingDialog() override { *closed = true; }
    using GUIWindow::OnChildEvent;
    // Deleting here destroys the button too, while its own HandleEvent is still on the call stack.
    // Neither the button nor the code that called it may touch its members after reporting the
    // click, and the dialog has to come from new.
    void OnChildEvent(unsigned long, int code) override {
        if (code == CHILD_CLICKED) delete this;
    }
    bool* closed;
};

TEST_F(DialogTest, AButtonMayDeleteItsDialogWithItsClick) {
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        bool closed = false;
        auto* dialog = new ClosingDialog(manager.get(), &closed);
        Place(dialog, 0, 0, 1, 1);
        auto* button = new GUIButton(manager.get());
        Place(button, 0.25f, 0.25f, 0.5f, 0.5f);
        dialog->AttachChild(1, button);
        manager->Register(dialog);
        // The two rounds take different routes. Modal, the release goes to the dialog, which
        // passes it to the button, so both are on the stack when they are deleted. Otherwise the
        // press gives the button the capture and the release goes straight to it.
        manager->captureWindow = modal ? dialog : nullptr;
        manager->modal = modal;
        // Not modal, the button holds the capture when it deletes itself with its dialog.
        EXPECT_TRUE(Click(0.5f, 0.5f));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(manager->GetWindows().empty());
        EXPECT_EQ(manager->captureWindow, nullptr);
        EXPECT_FALSE(manager->modal);
    }
}

TEST_F(DialogTest, AMessageBoxsTextWindowAndButtonAreLaidOutInside) {
    GUIMessageBox box(manager.get());
    Place(&box, 0.2f, 0.2f, 0.6f, 0.6f);
    box.SetText("Mission failed");
    EXPECT_STREQ(box.textWindow->GetText(), "Mission failed");
    EXPECT_STREQ(box.okButton->GetText(), "OK");
    EXPECT_EQ(box.GetChild(GUIMessageBox::TEXT_ID), box.textWindow);
    EXPECT_EQ(box.GetChild(GUIMessageBox::OK_ID), box.okButton);
    EXPECT_EQ(box.textWindow->backgroundColour, 0u);
    EXPECT_EQ(box.textWindow->borderStyle, GUIWindow::BORDER_NONE);
    float ix, iy, iw, ih;
    box.GetInnerRect(&ix, &iy, &iw, &ih);
    // Positions are fractions of the inner rectangle, since the box keeps its border. Starting at
    // 0.4 with a width of 0.2 leaves 0.4 on the right, so the button is centred.
    EXPECT_FLOAT_EQ(box.okButton->screenX, ix + 0.4f * iw);
    EXPECT_FLOAT_EQ(box.okButton->screenWidth, 0.2f * iw);
    // With y counted upwards, the text starts a fifth of the way up, leaving the lowest strip to
    // the button.
    EXPECT_FLOAT_EQ(box.textWindow->screenY, iy + 0.2f * ih);
}

class DialogDrawTest : public GuiDrawTest {};

TEST_F(DialogDrawTest, AHiddenDialogDrawsNoneOfItsChildrenAndAHiddenChildIsSkipped) {
    auto* dialog = new GUIDialog(manager.get());
    Place(dialog, 0, 0, 1, 1);
    dialog->backgroundColour = 0xFF000040;
    auto* shown = new GUIWindow(manager.get());
    auto* hidden = new GUIWindow(manager.get());
    Place(shown, 0, 0, 0.5f, 1);
    Place(hidden, 0.5f, 0, 0.5f, 1);
    shown->backgroundColour = hidden->backgroundColour = 0xFFFF8000;
    hidden->visible = false;
    dialog->AttachChild(1, shown);
    dialog->AttachChild(2, hidden);
    // Only the dialog is registered; its children are drawn through it, so hiding it is enough
    // even though shown stays visible.
    manager->Register(dialog);
    auto px = Frame();
    // Frame masks off the alpha byte, so 0xFFFF8000 reads back as 0xFF8000. Both samples lie at
    // the centre of a half, well away from any border.
    EXPECT_EQ(At(px, 0.25f, 0.5f), 0xFF8000u);
    EXPECT_EQ(At(px, 0.75f, 0.5f), 0x000040u);
    dialog->visible = false;
    px = Frame();
    EXPECT_EQ(At(px, 0.25f, 0.5f), 0u);
}

TEST_F(DialogDrawTest, ADownArrowHasItsApexAQuarterUpAndItsBaseAtThreeQuarters) {
    auto* arrow = new GUIArrowButton(manager.get());
    Place(arrow, 0.0f, 0.0f, 1.0f, 1.0f);
    arrow->borderStyle = GUIWindow::BORDER_NONE;
    // Black matches the clear colour, so a sample is either the arrow's green or 0.
    arrow->backgroundColour = 0xFF000000;
    arrow->textColour = 0xFF00FF00;
    arrow->direction = GUIArrowButton::DOWN;
    manager->Register(arrow);
    auto px = Frame();
    EXPECT_EQ(At(px, 0.5f, 0.3f), 0x00FF00u);   // just above the apex
    EXPECT_EQ(At(px, 0.5f, 0.2f), 0u);          // below it
    EXPECT_EQ(At(px, 0.42f, 0.72f), 0x00FF00u);  // near the base's left end
    // This sample and the one before it pin the slanted edge at height 0.72 between x 0.38 and
    // 0.42, about eight pixels of the 200.
    EXPECT_EQ(At(px, 0.38f, 0.72f), 0u);        // outside it
    EXPECT_EQ(At(px, 0.5f, 0.8f), 0u);          // above the base
    // The left arrow spans half the width.
    arrow->direction = GUIArrowButton::LEFT;
    px = Frame();
    EXPECT_EQ(At(px, 0.3f, 0.5f), 0x00FF00u);
    // At x 0.7 the arrow already reaches up to 0.72, so it widens to the right from a tip between
    // x 0.2 and 0.3.
    EXPECT_EQ(At(px, 0.7f, 0.72f), 0x00FF00u);
    EXPECT_EQ(At(px, 0.2f, 0.5f), 0u);
    // An unknown direction draws nothing to see.
    arrow->direction = 7;
    px = Frame();
    // The centre lies inside both arrows drawn before, so black here means that neither shape was
    // used as a fallback.
    EXPECT_EQ(At(px, 0.5f, 0.5f), 0u);
}

}  // namespace
