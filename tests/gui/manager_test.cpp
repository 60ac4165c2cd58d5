// The GUI manager: registration order, mouse messages turned into events in
// GUI coordinates, capture and modal routing, and the windows it deletes.
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/GUIMessageBox.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>

using guitest::GuiTest;
using guitest::kHeight;
using guitest::kWidth;
using guitest::Place;
using guitest::ProbeWindow;

namespace {

// Drives the manager with mouse input and checks which window receives it, at what coordinates,
// and what is left when windows go away. Input enters through the fixture's injected events, or
// directly through ProcessWindowsMouseMessage and OnMouseEvent with client pixels counted from the
// top left. Without a capture window a press goes to the first hit in the registration list; with
// one, moves and releases go there, and the modal flag confines presses too. The manager deletes
// what is still registered when it is destroyed, while a window deleted earlier must leave the
// list, the capture and the modal flag clear of itself.
class ManagerTest : public GuiTest {};

TEST_F(ManagerTest, MouseMessagesBecomeEventsInGuiCoordinatesWithYUp) {
    ProbeWindow* screen = TopLevel(0, 0, 1, 1);
    struct Case {
        UINT message;
        GUIEvent::EVENT code;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, GUIEvent::LBUTTONDOWN},     {WM_LBUTTONDBLCLK, GUIEvent::LBUTTONDBLCLK},
        {WM_RBUTTONDOWN, GUIEvent::RBUTTONDOWN},     {WM_RBUTTONDBLCLK, GUIEvent::RBUTTONDBLCLK},
        {WM_MBUTTONDOWN, GUIEvent::MBUTTONDOWN},     {WM_MBUTTONDBLCLK, GUIEvent::MBUTTONDBLCLK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The probe keeps adding to its list, so it is emptied for each message to make the count
        // of one meaningful.
        screen->events.clear();
        // (50, 30) of 200 x 150: a quarter across, a fifth down from the top.
        EXPECT_TRUE(manager->ProcessWindowsMouseMessage(c.message, 0, MAKELPARAM(50, 30)));
        ASSERT_EQ(screen->events.size(), 1u);
        EXPECT_EQ(screen->events[0], c.code);
        EXPECT_FLOAT_EQ(screen->lastX, 0.25f);
        // Client y runs downwards and GUI y upwards: 1 - 30/150 = 0.8.
        EXPECT_FLOAT_EQ(screen->lastY, 0.8f);
    }
    // Releases and moves go only to a capture window, and there is none.
    for (UINT message : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_MOUSEMOVE})
        EXPECT_FALSE(manager->ProcessWindowsMouseMessage(message, 0, MAKELPARAM(50, 30)));
    // The full-screen probe lies under this point, so these refusals come from the message or the
    // code and not from a missed hit.
    EXPECT_FALSE(manager->ProcessWindowsMouseMessage(WM_MOUSEWHEEL, 0, MAKELPARAM(50, 30)));
    EXPECT_FALSE(manager->ProcessWindowsMouseMessage(WM_KEYDOWN, 'A', 0));
    EXPECT_FALSE(manager->OnMouseEvent(static_cast<GUIEvent::EVENT>(10), 50, 30, 0));
}

TEST_F(ManagerTest, InjectedClicksArriveAtTheWindowUnderTheCursor) {
    ProbeWindow* left = TopLevel(0, 0, 0.5f, 1);
    ProbeWindow* right = TopLevel(0.5f, 0, 0.5f, 1);
    EXPECT_TRUE(Press(0.75f, 0.1f));
    EXPECT_TRUE(left->events.empty());
    ASSERT_EQ(right->events.size(), 1u);
    EXPECT_EQ(right->events[0], GUIEvent::LBUTTONDOWN);
    // Press rounds to whole pixels, hence a tolerance instead of an exact match; 0.005 is one
    // pixel of the 200 across.
    EXPECT_NEAR(right->lastX, 0.75f, 0.005f);
    EXPECT_NEAR(right->lastY, 0.1f, 0.005f);
    // The bottom row of the client area is near 0, the top row near 1.
    ProbeWindow* all = TopLevel(0, 0, 1, 1);
    // Dropping to the bottom moves the window to the front of the list, which is searched first,
    // so it now gets presses ahead of left and right.
    manager->DropToBottom(all);
    manager->OnMouseEvent(GUIEvent::LBUTTONDOWN, 10, kHeight - 1, 0);
    // The last row is 149, and 1 - 149/150 is about 0.007: close to 0 but never 0.
    EXPECT_NEAR(all->lastY, 0.0f, 0.01f);
    manager->OnMouseEvent(GUIEvent::LBUTTONDOWN, 10, 0, 0);
    // Row 0 maps to exactly 1, the window's own top edge, so the hit test has to include that
    // edge.
    EXPECT_FLOAT_EQ(all->lastY, 1.0f);
}

TEST_F(ManagerTest, APressWhereWindowsOverlapGoesToTheFirstRegistered) {
    ProbeWindow* under = TopLevel(0, 0, 0.6f, 1);
    ProbeWindow* over = TopLevel(0.4f, 0, 0.6f, 1);
    EXPECT_TRUE(Press(0.5f, 0.5f));
    EXPECT_EQ(under->events.size(), 1u);
    EXPECT_TRUE(over->events.empty());
    // The bottom is the front of the list and the top is the back. Presses are matched from the
    // front, so the window at the bottom wins an overlap.
    manager->DropToBottom(over);
    EXPECT_TRUE(Press(0.5f, 0.5f));
    EXPECT_EQ(over->events.size(), 1u);
    manager->BringToTop(over);
    EXPECT_EQ(manager->GetWindows().front(), under);
    EXPECT_EQ(manager->GetWindows().back(), over);
    // Nothing under the cursor: not taken.
    under->visible = false;
    over->enabled = false;
    // Either condition alone rules a window out: one is invisible but enabled, the other visible
    // but disabled.
    EXPECT_FALSE(Press(0.5f, 0.5f));
}

TEST_F(ManagerTest, RegisteringTwiceKeepsOneEntryAndMovingAStrangerIsLogged) {
    ProbeWindow* window = TopLevel(0, 0, 1, 1);
    manager->Register(window);
    // One entry per window matters because the manager deletes the windows in this list when it is
    // destroyed.
    EXPECT_EQ(manager->GetWindows().size(), 1u);
    EXPECT_TRUE(log.Has("GUIManager::Register : item registered"));
    EXPECT_TRUE(log.Has("GUIManager::Register : item already exists"));
    ProbeWindow stranger(nullptr);
    manager->BringToTop(&stranger);
    manager->DropToBottom(&stranger);
    manager->UnRegister(&stranger);
    EXPECT_TRUE(log.Has("GUIManager::BringToTop : item does not exist"));
    EXPECT_TRUE(log.Has("GUIManager::DropToBottom : item does not exist"));
    // Unlike the two moves, unregistering an unknown window does nothing and writes no log line.
    EXPECT_EQ(log.Count("GUIManager::UnRegister"), 0u);
}

// A dialog holding a button, the way every dialog of the game is built.
struct DialogWithButton {
    // Both pointers are borrowed: the manager owns the dialog through its registration, and the
    // dialog owns the button as its child. They dangle once the dialog is deleted.
    ProbeWindow* dialog;
    GUIButton* button;
};

class CaptureTest : public GuiTest {
protected:
    DialogWithButton Make(bool modal) {
        DialogWithButton d;
        d.dialog = TopLevel(0.25f, 0.25f, 0.5f, 0.5f);
        d.button = new GUIButton(manager.get());
        Place(d.button, 0.25f, 0.25f, 0.5f, 0.5f);  // GUI (0.375, 0.375) to (0.625, 0.625)
        d.dialog->AttachChild(7, d.button);
        if (modal) {
            // Modality is two settings made together: captureWindow names the window that gets the
            // input, and the flag keeps a press or release from moving or ending that capture.
            manager->captureWindow = d.dialog;
            manager->modal = true;
        }
        return d;
    }
};

TEST_F(CaptureTest, AReleaseReachesTheCaptureWindowAnywhereAndThenEndsTheCapture) {
    DialogWithButton d = Make(false);
    ProbeWindow* elsewhere = TopLevel(0, 0, 0.2f, 0.2f);
    EXPECT_TRUE(Press(0.5f, 0.5f));
    // The press went through the dialog to the button, and the button took the capture for itself.
    EXPECT_EQ(manager->captureWindow, d.button);
    EXPECT_TRUE(d.button->pressed);
    // A move goes to the capture window and keeps the capture.
    EXPECT_TRUE(Move(0.1f, 0.1f));
    EXPECT_EQ(manager->captureWindow, d.button);
    EXPECT_TRUE(Release(0.1f, 0.1f));
    EXPECT_EQ(manager->captureWindow, nullptr);
    EXPECT_TRUE(elsewhere->events.empty());
    // The release was far outside the button and over another window, yet it counts as a click,
    // because a button holding the capture fires wherever the release lands.
    ASSERT_EQ(d.dialog->reports.size(), 1u);
    EXPECT_EQ(d.dialog->reports[0], std::make_pair(7ul, 1));
    // The first release ended the capture, so a second one has no receiver.
    EXPECT_FALSE(Release(0.1f, 0.1f));
}

TEST_F(CaptureTest, WhileModalOnlyTheDialogGetsPressesAndKeepsTheCapture) {
    DialogWithButton d = Make(true);
    ProbeWindow* elsewhere = TopLevel(0, 0, 0.2f, 0.2f);
    // Outside: swallowed.
    EXPECT_TRUE(Press(0.1f, 0.1f));
    EXPECT_TRUE(elsewhere->events.empty());
    // The press is reported as taken although no window saw it, so the caller does not treat it as
    // input for whatever lies behind the GUI.
    EXPECT_TRUE(d.dialog->events.empty());
    // Inside: the dialog, which does not move the capture while modal.
    EXPECT_TRUE(Press(0.5f, 0.5f));
    EXPECT_EQ(d.dialog->events.size(), 1u);
    // Since the button never gets the capture here, later releases reach it only through the
    // dialog, and only when they fall on it.
    EXPECT_EQ(manager->captureWindow, d.dialog);
    // Released off the button: it stays sunken; released over it: one click.
    EXPECT_TRUE(Release(0.3f, 0.3f));
    EXPECT_EQ(manager->captureWindow, d.dialog);
    // The point (0.3, 0.3) is inside the dialog, which starts at 0.25, but left of the button,
    // which starts near 0.375. The button never hears of this release and stays pressed.
    EXPECT_TRUE(d.button->pressed);
    EXPECT_EQ(d.button->borderStyle, GUIWindow::BORDER_SUNKEN);
    EXPECT_TRUE(d.dialog->reports.empty());
    EXPECT_TRUE(Release(0.5f, 0.5f));
    // No new press was needed: the button was still pressed from before, so this release completes
    // the click.
    EXPECT_EQ(d.dialog->reports.size(), 1u);
    EXPECT_EQ(manager->captureWindow, d.dialog);
    EXPECT_TRUE(manager->modal);
}

TEST_F(CaptureTest, DeletingTheModalDialogEndsTheModality) {
    DialogWithButton d = Make(true);
    ProbeWindow* elsewhere = TopLevel(0, 0, 0.2f, 0.2f);
    // The destructor alone has to undo the registration, the capture and the modal flag, as
    // nothing else is called here.
    delete d.dialog;
    EXPECT_EQ(manager->captureWindow, nullptr);
    EXPECT_FALSE(manager->modal);
    EXPECT_EQ(manager->GetWindows().size(), 1u);
    EXPECT_TRUE(Press(0.1f, 0.1f));
    // A window outside the old dialog gets presses again, which it could not while the flag was
    // set.
    EXPECT_EQ(elsewhere->events.size(), 1u);
}

TEST_F(CaptureTest, AButtonDeletedWhileItHoldsTheCaptureLeavesNoPointerBehind) {
    DialogWithButton d = Make(false);
    EXPECT_TRUE(Press(0.5f, 0.5f));
    ASSERT_EQ(manager->captureWindow, d.button);
    // Taking the entry out first keeps the dialog from deleting the button a second time when the
    // manager deletes the dialog.
    d.dialog->children.erase(7);
    delete d.button;
    EXPECT_EQ(manager->captureWindow, nullptr);
    // The release that would have gone to it reaches nobody.
    EXPECT_FALSE(Release(0.5f, 0.5f));
}

TEST_F(ManagerTest, WindowsStillRegisteredAreDeletedWithTheManager) {
    bool firstDeleted = false, secondDeleted = false, childDeleted = false;
    TopLevel(0, 0, 1, 1, &firstDeleted);
    ProbeWindow* second = TopLevel(0, 0, 1, 1, &secondDeleted);
    second->AttachChild(1, new ProbeWindow(manager.get(), &childDeleted));
    // Capture and modality are left set so that the manager is destroyed with both still pointing
    // at a live window.
    manager->captureWindow = second;
    manager->modal = true;
    manager.reset();
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
    EXPECT_TRUE(childDeleted);
    // Two, not three: the child was attached but never registered, and goes with its parent.
    EXPECT_TRUE(log.Has("GUIManager::~GUIManager :  2 items registered"));
    // Windows deleted by the manager's own destructor do not log an unregistration, whereas one
    // deleted earlier does, as the message box test below shows.
    EXPECT_EQ(log.Count("GUIManager::UnRegister : item unregistered"), 0u);
}

// A window whose destructor deletes another registered window, as a game
// dialog's call-back may.
class Chained : public GUIWindow {
public:
    Chained(GUIManager* manager, GUIWindow* other) : GUIWindow(manager), other(other) {}
    // The window named here is deleted with this one, so nobody else may delete it afterwards.
    ~Chained() override { delete other; }
    GUIWindow* other;
};

TEST_F(ManagerTest, AWindowThatDeletesAnotherOnItsWayOutIsNotDeletedTwice) {
    bool deleted = false;
    auto* other = new ProbeWindow(manager.get(), &deleted);
    // Registered ahead of other, so that other's entry is still waiting when this destructor
    // deletes it; the manager must notice that and not delete it again.
    manager->Register(new Chained(manager.get(), other));
    manager->Register(other);
    manager.reset();
    EXPECT_TRUE(deleted);
}

TEST_F(ManagerTest, TheCursorIsMappedInFloatingPointFromTheClientAreaToTheBackBuffer) {
    ProbeWindow* screen = TopLevel(0, 0, 1, 1);
    // A client area of 160 x 120 over the 200 x 150 back buffer: 1.25 back-buffer
    // pixels a client pixel, which whole-number division would make 1.
    SetClientSize(160, 120);
    RECT client{};
    GetClientRect(d3d->GetMainWindow(), &client);
    // Checked first, because the figures below hold only if the resize took effect.
    ASSERT_EQ(client.right - client.left, 160);
    ASSERT_EQ(client.bottom - client.top, 120);
    EXPECT_TRUE(manager->OnMouseEvent(GUIEvent::LBUTTONDOWN, 80, 30, 0));
    // 80 * 1.25 = 100, half of 200; 30 * 1.25 = 37.5, and 1 - 37.5/150 = 0.75. With a factor of 1
    // the results would be 0.4 and 0.8.
    EXPECT_FLOAT_EQ(screen->lastX, 0.5f);
    EXPECT_FLOAT_EQ(screen->lastY, 0.75f);
}

TEST_F(ManagerTest, NoPlaceIsGivenWithoutAViewportOrAWindow) {
    GUIManager unready("Arial", 12, 1);
    unready.Initialise(d3d.get(), 0);  // no OnLostDevice: the viewport has no size
    bool deleted = false;
    auto* window = new ProbeWindow(&unready, &deleted);
    Place(window, 0, 0, 1, 1);
    unready.Register(window);
    // The window covers the whole screen, so the refusal comes from the viewport having no size to
    // divide by, not from a miss.
    EXPECT_FALSE(unready.OnMouseEvent(GUIEvent::LBUTTONDOWN, 10, 10, 0));
    EXPECT_TRUE(window->events.empty());

    GUIManager noDevice("Arial", 12, 1);  // never initialised
    EXPECT_FALSE(noDevice.OnMouseEvent(GUIEvent::LBUTTONDOWN, 10, 10, 0));
    // Rendering without a device counts as success with nothing to draw.
    EXPECT_TRUE(noDevice.Render());

    // A window that is gone has no client area to measure.
    ProbeWindow* screen = TopLevel(0, 0, 1, 1);
    DestroyWindow(d3d->GetMainWindow());
    // This manager was fully set up and its probe covers the point, so only the destroyed platform
    // window can make it refuse.
    EXPECT_FALSE(manager->OnMouseEvent(GUIEvent::LBUTTONDOWN, 10, 10, 0));
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(ManagerTest, AMessageBoxIsPlacedRegisteredAndGoneWithItsOkClick) {
    GUIMessageBox* box = manager->CreateMessageBox("Saved", 0.25f, 0.25f, 0.5f, 0.5f);
    EXPECT_EQ(manager->GetWindows().size(), 1u);
    EXPECT_FALSE(manager->modal);
    EXPECT_STREQ(box->GetText(), "Saved");
    EXPECT_FLOAT_EQ(box->screenWidth, 0.5f);
    // The "OK" button at (0.4, 0) size (0.2, 0.2) of the box.
    const float okX = box->okButton->screenX + box->okButton->screenWidth / 2;
    // The centre is worked out before the click, since the box and its button are gone afterwards.
    // Leaving the border aside, it is about (0.5, 0.3): 0.25 + 0.5 * 0.5 across and 0.25 + 0.1 *
    // 0.5 up.
    const float okY = box->okButton->screenY + box->okButton->screenHeight / 2;
    EXPECT_TRUE(Click(okX, okY));
    // The box deletes itself on the click, so the test must not use or delete the pointer from
    // here on.
    EXPECT_TRUE(manager->GetWindows().empty());
    EXPECT_EQ(manager->captureWindow, nullptr);
    EXPECT_TRUE(log.Has("GUIManager::UnRegister : item unregistered"));
}

TEST_F(ManagerTest, BuffersAndTransformsFollowTheViewport) {
    EXPECT_NE(manager->GetVertexBuffer(), nullptr);
    EXPECT_NE(manager->GetIndexBuffer(), nullptr);
    D3DVERTEXBUFFER_DESC vb{};
    manager->GetVertexBuffer()->GetDesc(&vb);
    EXPECT_EQ(vb.Size, 2400u);
    EXPECT_EQ(vb.FVF, 0x142u);
    EXPECT_EQ(vb.Usage, DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    D3DINDEXBUFFER_DESC ib{};
    manager->GetIndexBuffer()->GetDesc(&ib);
    // At two bytes for each 16-bit index, 600 bytes hold 300 indices.
    EXPECT_EQ(ib.Size, 600u);
    EXPECT_EQ(ib.Format, D3DFMT_INDEX16);
    // The viewport has its size because the fixture calls OnLostDevice after Initialise.
    EXPECT_EQ(manager->GetViewport().Width, kWidth);
    EXPECT_EQ(manager->GetViewport().Height, kHeight);

    // Rendering leaves the scene's transforms and the state stacks as they were.
    D3DXMATRIX scene;
    // A translation differs from the identity, so a view matrix merely reset after drawing would
    // be caught as well as one left changed.
    D3DXMatrixTranslation(&scene, 1, 2, 3);
    device->SetTransform(D3DTS_VIEW, &scene);
    RenderStateManager* states = d3d->GetRenderStateManager(0);
    EXPECT_TRUE(manager->Render());
    D3DXMATRIX after;
    device->GetTransform(D3DTS_VIEW, &after);
    EXPECT_EQ(0, memcmp(&after, &scene, sizeof(scene)));
    // A depth of 0 means that every state pushed while drawing was popped again.
    EXPECT_EQ(states->GetRenderStateDepth(), 0u);
    EXPECT_EQ(states->GetTextureStageStateDepth(), 0u);
}

}  // namespace
