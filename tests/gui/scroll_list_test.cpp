// The scroll list: how many slots show, scrolling by the arrows, selection by
// a click, and lists that keep their ids in range as elements come and go.
#include "gui/ScrollListWnd.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>

using guitest::GuiDrawTest;
using guitest::GuiTest;
using guitest::Place;
using guitest::ProbeWindow;

namespace {

// The slot count is the room between the two arrows divided by the element size: (1 - 2 * 0.05) /
// 0.18 = 5. In floats such a quotient may land just under the whole number, and plain truncation
// would then lose the last row. Sizes of zero or less give 0, and so do arrows of 0.6, which
// together need more than the whole list.
TEST(ScrollListSlots, RowsThatFitExactlyAreAllShown) {
    struct Case {
        float arrow, element;
        int slots;
    };
    // The defaults, then the game's load dialog, briefing, building, unit and squadron lists.
    const Case cases[] = {{0.1f, 0.1f, 8},   {0.05f, 0.18f, 5},    {0.038f, (1 - 0.076f) / 17, 17},
                          {0.055f, 0.89f / 3, 3}, {0.075f, 0.425f, 2}, {0.075f, 0.10625f, 8},
                          {0.1f, 0.0f, 0},   {0.1f, -0.1f, 0},     {0.6f, 0.1f, 0}};
    for (const Case& c : cases) {
        ScrollListWnd list(nullptr);
        list.arrowSize = c.arrow;
        list.elementSize = c.element;
        EXPECT_EQ(list.VisibleSlots(), c.slots) << c.arrow << " / " << c.element;
    }
}

// A vertical list filling a probe dialog, with n elements of user data 10 + id.
class ScrollListTest : public GuiTest {
protected:
    // The base SetUp must run first, since it provides the manager used here. With both borders
    // off, the list's inner rectangle is the whole screen, so the tests can use slot fractions
    // directly as screen coordinates.
    void SetUp() override {
        GuiTest::SetUp();
        owner = TopLevel(0, 0, 1, 1);
        owner->borderStyle = GUIWindow::BORDER_NONE;
        list = new ScrollListWnd(manager.get());
        list->borderStyle = GUIWindow::BORDER_NONE;
        list->orientation = ScrollListWnd::VERTICAL;
        list->UpdateButtonPositions();
        Place(list, 0, 0, 1, 1);
        owner->AttachChild(1, list);
    }
    // Ids start at 0 on each call, so this is for an empty list: AddElement returns null for an id
    // already taken, and the result is used unchecked.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) list->AddElement("row", i)->userData = 10 + i;
    }
    // The middle of slot k (0 at the top, just below the up arrow).
    static float SlotY(int k) { return 1.0f - 0.1f - (k + 0.5f) * 0.1f; }

    ProbeWindow* owner = nullptr;
    ScrollListWnd* list = nullptr;
};

TEST_F(ScrollListTest, ElementsRunFromTheTopDownBelowTheUpArrow) {
    Fill(3);
    EXPECT_EQ(list->firstArrow.direction, GUIArrowButton::DOWN);
    EXPECT_EQ(list->secondArrow.direction, GUIArrowButton::UP);
    EXPECT_FLOAT_EQ(list->secondArrow.screenY, 0.9f);
    EXPECT_FLOAT_EQ(list->GetChild(0)->screenY, 0.8f);
    EXPECT_FLOAT_EQ(list->GetChild(2)->screenY, 0.6f);
    EXPECT_FLOAT_EQ(list->GetChild(2)->screenHeight, 0.1f);
    EXPECT_EQ(list->GetInt(1), 11);
    // An id without an element gives -1, so a user value of -1 could not be told from a missing
    // row.
    EXPECT_EQ(list->GetInt(3), -1);
}

// Scrolling stops at the last id and not when the last row comes into view: three rows fit the
// eight slots, yet firstVisible goes up to 2. The third click either way shows the clamp.
TEST_F(ScrollListTest, TheArrowsScrollOneElementAtATimeWithinTheList) {
    Fill(3);
    const float down = 0.05f, up = 0.95f;
    for (int expected : {1, 2, 2}) {
        Click(0.5f, down);
        EXPECT_EQ(list->firstVisible, expected);
    }
    EXPECT_FLOAT_EQ(list->GetChild(2)->screenY, 0.8f);  // the last element in the first slot
    EXPECT_EQ(list->firstArrow.borderStyle, GUIWindow::BORDER_RAISED);
    for (int expected : {1, 0, 0}) {
        Click(0.5f, up);
        EXPECT_EQ(list->firstVisible, expected);
    }
    EXPECT_FLOAT_EQ(list->GetChild(0)->screenY, 0.8f);
    // The list handles arrow clicks itself; its parent hears about selections.
    EXPECT_TRUE(owner->reports.empty());
}

// With firstVisible at 1, slot 3 holds element 1 + 3 = 4. The press records the row, sinks its
// border and takes the capture; selectedId changes and the report goes out on the release. The
// report carries the list's own id in its parent, 1, and not the id of the row.
TEST_F(ScrollListTest, AClickSelectsTheElementUnderItAndReportsToTheParent) {
    Fill(5);
    Click(0.5f, 0.05f);  // scrolled one down first
    Press(0.5f, SlotY(3));
    EXPECT_EQ(list->pressed, 4);
    EXPECT_EQ(list->GetChild(4)->borderStyle, GUIWindow::BORDER_SUNKEN);
    EXPECT_EQ(manager->captureWindow, list);
    Release(0.5f, 0.02f);  // released anywhere: it reaches the list through the capture
    EXPECT_EQ(list->selectedId, 4);
    EXPECT_EQ(list->GetChild(4)->borderStyle, GUIWindow::BORDER_RAISED);
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports.back(), std::make_pair(1ul, 100));
}

TEST_F(ScrollListTest, MovingOutOfTheListBeforeTheReleaseSelectsNothing) {
    // Halving the owner also halves the list, which leaves x from 0.5 to 1 outside it for the
    // later moves.
    owner->SetSize(0.5f, 1.0f);
    Fill(3);
    Press(0.25f, SlotY(1));
    EXPECT_EQ(list->pressed, 1);
    Move(0.25f, SlotY(2));  // still inside
    EXPECT_EQ(list->pressed, 1);
    // This move still reaches the list because the press captured it. Leaving cancels the press,
    // raises the row and frees the capture, so the later release has nothing to complete.
    Move(0.75f, SlotY(2));
    EXPECT_EQ(list->pressed, ScrollListWnd::PRESSED_NONE);
    EXPECT_EQ(list->GetChild(1)->borderStyle, GUIWindow::BORDER_RAISED);
    EXPECT_EQ(manager->captureWindow, nullptr);
    Release(0.75f, SlotY(2));
    EXPECT_EQ(list->selectedId, -1);
    EXPECT_TRUE(owner->reports.empty());
}

TEST_F(ScrollListTest, APressBelowTheLastElementSelectsNothing) {
    Fill(2);
    Click(0.5f, SlotY(5));
    EXPECT_EQ(list->selectedId, -1);
    EXPECT_TRUE(owner->reports.empty());
}

TEST_F(ScrollListTest, RemovingAndClearingKeepEveryIndexInRange) {
    Fill(4);
    Click(0.5f, SlotY(2));
    ASSERT_EQ(list->selectedId, 2);
    // Removing the selected row leaves selectedId as it was, so code that uses it must allow for
    // GetChild returning null.
    list->RemoveElement(2);
    EXPECT_EQ(list->selectedId, 2);
    EXPECT_EQ(list->GetChild(2), nullptr);
    EXPECT_FLOAT_EQ(list->GetChild(3)->screenY, 0.5f);  // the others keep their places
    // The gap left behind: a press there, a scroll past it and a draw are harmless.
    Click(0.5f, SlotY(2));
    // The gap still counts as index 2: the press is recorded, but the release finds no element
    // there and changes nothing.
    EXPECT_EQ(list->pressed, 2);
    EXPECT_EQ(list->selectedId, 2);
    Click(0.5f, 0.05f);
    list->Render();
    list->RemoveElement(99);
    // Unlike RemoveElement, Clear also resets the scroll position, the selection and the press,
    // besides emptying both containers.
    list->Clear();
    EXPECT_TRUE(list->children.empty());
    EXPECT_TRUE(list->owned.empty());
    EXPECT_EQ(list->firstVisible, 0);
    EXPECT_EQ(list->selectedId, -1);
    EXPECT_EQ(list->pressed, ScrollListWnd::PRESSED_NONE);
}

TEST_F(ScrollListTest, AnElementAddedWhileScrolledIsPlacedAsIfTheListWereNot) {
    Fill(3);
    Click(0.5f, 0.05f);
    ASSERT_EQ(list->firstVisible, 1);
    GUIWindow* added = list->AddElement("late", 3);
    // Id 3 unscrolled belongs at 0.9 - 4 * 0.1 = 0.5; allowing for the scroll of one it would be
    // 0.6.
    EXPECT_FLOAT_EQ(added->screenY, 0.5f);
}

TEST_F(ScrollListTest, AnIdAlreadyTakenKeepsItsElementAndTheNewcomerIsNotLeaked) {
    Fill(1);
    GUIWindow* first = list->GetChild(0);
    EXPECT_EQ(list->AddElement("again", 0), nullptr);
    EXPECT_EQ(list->GetChild(0), first);
    EXPECT_EQ(list->owned.size(), 1u);
    // Lives on the stack, so the list must not take it over. A refusal leaves its parent null and
    // its ownership with the caller.
    GUIWindow kept(manager.get());
    EXPECT_FALSE(list->AddElement(&kept, 0, false));
    EXPECT_EQ(kept.parent, nullptr);
    EXPECT_TRUE(log.Has("ScrollListWnd::AddElement : element 0 already exists"));
}

// The last argument of AddElement decides ownership. The probe sets the flag when it is destroyed,
// which shows that the list deleted the first element; the second is already gone by the time the
// list's destructor runs.
TEST_F(ScrollListTest, TheListDeletesWhatItOwnsAndNeverTouchesWhatItDoesNot) {
    bool ownedDeleted = false;
    list->AddElement(new ProbeWindow(manager.get(), &ownedDeleted), 0, true);
    auto* tile = new ProbeWindow(manager.get());
    list->AddElement(tile, 1, false);
    // The tile's owner deletes it first, as the control panel does its tiles.
    delete tile;
    // Taken out of the owner first, so that the owner keeps no pointer to the deleted list.
    owner->children.erase(1);
    delete list;
    EXPECT_TRUE(ownedDeleted);
}

// Here the second arrow stands at the left and the first at the right, at 0.9. Element 1 starts at
// 0.1 + 0.1 = 0.2 and moves to 0.1 after one step forward, so x = 0.25 then falls on element 2.
TEST_F(ScrollListTest, AHorizontalListRunsFromTheLeftBetweenItsArrows) {
    list->orientation = ScrollListWnd::HORIZONTAL;
    list->UpdateButtonPositions();
    Fill(12);
    EXPECT_EQ(list->firstArrow.direction, GUIArrowButton::RIGHT);
    EXPECT_FLOAT_EQ(list->firstArrow.screenX, 0.9f);
    EXPECT_FLOAT_EQ(list->GetChild(1)->screenX, 0.2f);
    Click(0.95f, 0.5f);  // forward
    EXPECT_EQ(list->firstVisible, 1);
    EXPECT_FLOAT_EQ(list->GetChild(1)->screenX, 0.1f);
    Click(0.25f, 0.5f);  // the second slot: element 2
    EXPECT_EQ(list->selectedId, 2);
    Click(0.05f, 0.5f);  // back
    EXPECT_EQ(list->firstVisible, 0);
}

// A slot index comes from dividing by the element size and the list's size, so a zero in either
// must end as no press. The second press goes straight to HandleEvent, without the manager
// choosing a window for it.
TEST_F(ScrollListTest, ElementsOfNoSizeOrAListOfNoSizeGiveNoSlotAndNoPress) {
    Fill(2);
    list->elementSize = 0.0f;
    Press(0.5f, 0.5f);
    EXPECT_EQ(list->pressed, ScrollListWnd::PRESSED_NONE);
    list->elementSize = 0.1f;
    list->SetSize(1.0f, 0.0f);
    GUIEvent press(GUIEvent::LBUTTONDOWN, 0.5f, 0.0f, 0);
    list->HandleEvent(press);
    EXPECT_EQ(list->pressed, ScrollListWnd::PRESSED_NONE);
}

class ScrollListDrawTest : public GuiDrawTest {};

TEST_F(ScrollListDrawTest, OnlyTheElementsInTheVisibleSlotsAreDrawn) {
    auto* list = new ScrollListWnd(manager.get());
    list->orientation = ScrollListWnd::VERTICAL;
    list->UpdateButtonPositions();
    list->borderStyle = GUIWindow::BORDER_NONE;
    list->backgroundColour = 0xFF000000;
    Place(list, 0, 0, 1, 1);
    for (int i = 0; i < 10; ++i) {
        GUIWindow* row = list->AddElement("", i);
        row->borderStyle = GUIWindow::BORDER_NONE;
        // The blue byte runs from 20 for row 0 to 200 for row 9, so a single pixel tells which row
        // was drawn.
        row->backgroundColour = 0xFF000000 | (i * 20 + 20);
    }
    manager->Register(list);
    auto px = Frame();
    EXPECT_EQ(At(px, 0.5f, 0.85f), 20u);
    EXPECT_EQ(At(px, 0.5f, 0.15f), 160u);   // the eighth slot
    // Writing the field moves no rows, unlike a click on an arrow. Slot 0 therefore shows the
    // black list behind the undrawn row 0, while row 2 still stands at 0.6 to 0.7 with its blue of
    // 60.
    list->firstVisible = 2;  // scrolled by hand: rows keep their places, the first two are not drawn
    px = Frame();
    EXPECT_EQ(At(px, 0.5f, 0.85f), 0u);
    EXPECT_EQ(At(px, 0.5f, 0.65f), 60u);
}

}  // namespace
