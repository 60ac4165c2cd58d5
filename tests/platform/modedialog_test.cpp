// The screen-mode dialog driven as a player drives it, by keys and clicks.
#include "platform/internal.h"
#include "platform/modedialog.h"
#include "platform/sdl/bitmapfont.h"
#include "platform/sdl/modedialog_view.h"
#include "platform/testing.h"
#include "tests/platform/crt_tempfolder.h"
#include "tests/platform/win32_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::ModeDialogChoice;
using platform::sdl::ModeDialogView;
using platform::testing::InjectKey;

// The fixture's layout has the same number of rows as this list, so the row rectangles it yields
// can be clicked in a dialog built from these modes. The last valid index is 2.
const std::vector<D3DDISPLAYMODE> threeModes = {
    {640, 480, 60, D3DFMT_R5G6B5},
    {800, 600, 60, D3DFMT_X8R8G8B8},
    {1024, 768, 60, D3DFMT_X8R8G8B8},
};

// The window is null because the dialog is not open yet when the tests call this. The events wait
// in the queue, and RunModeDialog works through them once it starts, so a whole session must be
// injected before the call.
void Press(int virtualKey) {
    InjectKey(nullptr, virtualKey, true);
    InjectKey(nullptr, virtualKey, false);
}

// Button 0 is the left one. Press and release share one point, since a release elsewhere would not
// count as a click on a button.
void Click(int x, int y) {
    platform::testing::InjectMouseButton(nullptr, 0, true, x, y);
    platform::testing::InjectMouseButton(nullptr, 0, false, x, y);
}

void ClickCentre(const platform::sdl::Rect& r) { Click(r.x + r.w / 2, r.y + r.h / 2); }

// A confirmed dialog writes its file into the working folder: each test has one of its own.
class InTempFolder {
public:
    InTempFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(folder.path()); }
    ~InTempFolder() { std::filesystem::current_path(previous); }
    // The whole file, or "(none)" when there is no such file.
    std::string Read(const char* name) const {
        std::ifstream in(folder.path() + "/" + name, std::ios::binary);
        if (!in) return "(none)";
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    const std::string& Path() const { return folder.path(); }

private:
    crttest::TempFolder folder;
    std::filesystem::path previous;
};

class ModeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::ClearModeDialogAnswer();
        platform::testing::PumpEvents();  // nothing left over from other tests
    }
    void TearDown() override { platform::testing::ClearModeDialogAnswer(); }
    InTempFolder folder;
    ModeDialogView layout{{"a", "b", "c"}, ModeDialogChoice{}};
};

// The selection goes 0, 1, 2, stays at 2, then back to 1. One W turns windowed on, and three
// presses of A go on, off, on, so a switch that only ever turned on would also pass, but one that
// ignored repeats would not differ either.
TEST_F(ModeDialogTest, KeysMoveTheSelectionToggleTheSwitchesAndConfirm) {
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_DOWN);  // stops at the last mode
    Press(VK_UP);
    Press('W');
    Press('A');
    Press('A');
    Press('A');
    Press(VK_RETURN);
    ModeDialogChoice choice;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 1u);
    EXPECT_TRUE(choice.windowed);
    EXPECT_TRUE(choice.antiAliasing);
}

// The dialog works on its own copy and writes to the caller's struct only when confirmed. W would
// have set windowed, so finding it still false shows that nothing was copied back.
TEST_F(ModeDialogTest, EscapeCancelsAndLeavesTheChoiceAlone) {
    Press(VK_DOWN);
    Press('W');
    Press(VK_ESCAPE);
    ModeDialogChoice choice;
    choice.modeIndex = 2;
    EXPECT_FALSE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 2u);
    EXPECT_FALSE(choice.windowed);
}

// Up from 2 gives 1. A dialog that ignored the given choice would start at 0 and stay there, and
// windowed would come back false.
TEST_F(ModeDialogTest, StartsAtTheGivenChoice) {
    Press(VK_UP);
    Press(VK_RETURN);
    ModeDialogChoice choice;
    choice.modeIndex = 2;
    choice.windowed = true;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 1u);
    EXPECT_TRUE(choice.windowed);
    EXPECT_FALSE(choice.antiAliasing);
}

TEST_F(ModeDialogTest, MouseSelectsTogglesAndPressesButtons) {
    ClickCentre(layout.RowRect(2));
    ClickCentre(layout.AntiAliasingRect());
    // A press that ends outside the button does nothing.
    const platform::sdl::Rect cancel = layout.CancelRect();
    // The press lands 5 pixels inside Cancel and the release 50 pixels left of its edge. Were the
    // press alone enough, the dialog would end here and the ASSERT_TRUE below would fail before OK
    // was reached.
    platform::testing::InjectMouseButton(nullptr, 0, true, cancel.x + 5, cancel.y + 5);
    platform::testing::InjectMouseButton(nullptr, 0, false, cancel.x - 50, cancel.y + 5);
    ClickCentre(layout.OkRect());
    ModeDialogChoice choice;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 2u);
    EXPECT_FALSE(choice.windowed);
    EXPECT_TRUE(choice.antiAliasing);

    // Injected only after the first dialog has returned, so this click can only be read by the
    // second one.
    ClickCentre(layout.CancelRect());
    EXPECT_FALSE(platform::RunModeDialog(threeModes, &choice));
}

TEST_F(ModeDialogTest, CloseButtonAndSignalCancel) {
    // The close request is already waiting when the dialog opens, and must cancel it just as a
    // click during its life would.
    platform::testing::InjectCloseButton(nullptr);
    ModeDialogChoice choice;
    EXPECT_FALSE(platform::RunModeDialog(threeModes, &choice));

    // The handlers must be in place before raise, because the default action of SIGINT would end
    // the whole test process. They are removed again so that later tests run with the usual
    // behaviour.
    platform::internal::InstallQuitSignalHandlers();
    raise(SIGINT);
    EXPECT_FALSE(platform::RunModeDialog(threeModes, &choice));
    platform::internal::RemoveQuitSignalHandlers();
}

TEST_F(ModeDialogTest, PresetAnswerComesAtOnceAndNoModesMeansNoDialog) {
    // The preset index 5 lies beyond the three modes and still comes back as 5, so a preset answer
    // is passed on without being fitted to the list.
    platform::testing::SetModeDialogAnswer(true, 5, true, false);
    ModeDialogChoice choice;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 5u);
    EXPECT_TRUE(choice.windowed);
    // A preset refusal returns false and leaves the 5 from the previous answer in place, as Escape
    // does.
    platform::testing::SetModeDialogAnswer(false, 0, false, false);
    EXPECT_FALSE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 5u);
    // With the preset gone, the last two calls reach the dialog's own checks: an empty list and a
    // null result pointer both give false without any input being injected.
    platform::testing::ClearModeDialogAnswer();
    EXPECT_FALSE(platform::RunModeDialog({}, &choice));
    EXPECT_FALSE(platform::RunModeDialog(threeModes, nullptr));
}

// With nothing stored the game hands over index 0 (none chosen): the
// dialog starts on the list's last mode, the display's own size.
TEST_F(ModeDialogTest, NoModeGivenStartsOnTheLastMode) {
    Press(VK_RETURN);
    ModeDialogChoice choice;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 2u);
}

// The confirmed choice is stored in the layout the game reads at its next
// start: the index as four bytes, low first, then the two flags. A mode
// outside the list (which the game refuses) and a cancel store nothing.
TEST_F(ModeDialogTest, ConfirmedChoiceIsStoredInTheModeFile) {
    std::vector<D3DDISPLAYMODE> manyModes(300, D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8});
    struct Case {
        bool confirmed;
        UINT modeIndex;
        bool windowed, antiAliasing;
        std::string stored;
    };
    const Case cases[] = {
        {true, 1, false, false, std::string("\x01\0\0\0\0\0", 6)},
        {true, 258, true, true, std::string("\x02\x01\0\0\x01\x01", 6)},
        {true, 299, true, false, std::string("\x2b\x01\0\0\x01\0", 6)},
        {true, 300, false, true, "(none)"},
        {false, 7, true, true, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeIndex);
        std::filesystem::remove(folder.Path() + "/ScreenMode.ini");
        platform::testing::SetModeDialogAnswer(c.confirmed, c.modeIndex, c.windowed, c.antiAliasing);
        ModeDialogChoice choice;
        EXPECT_EQ(platform::RunModeDialog(manyModes, &choice), c.confirmed);
        EXPECT_EQ(folder.Read("ScreenMode.ini"), c.stored);
    }

    // The player's own keys: the last mode, one up, windowed.
    platform::testing::ClearModeDialogAnswer();
    Press(VK_UP);
    Press('W');
    Press(VK_RETURN);
    ModeDialogChoice choice;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(folder.Read("ScreenMode.ini"), std::string("\x01\0\0\0\x01\0", 6));
    // A cancel leaves the stored choice as it was.
    Press(VK_DOWN);
    Press(VK_ESCAPE);
    EXPECT_FALSE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(folder.Read("ScreenMode.ini"), std::string("\x01\0\0\0\x01\0", 6));
    EXPECT_EQ(folder.Read("ScreenMode.ini.tmp"), "(none)");
}

// A choice that cannot be stored still counts: the dialog's answer stands,
// nothing half-written is left, and only the next start asks again.
TEST_F(ModeDialogTest, AChoiceThatCannotBeStoredStillStartsTheGame) {
    std::filesystem::create_directory(folder.Path() + "/ScreenMode.ini");  // nothing can be renamed over it
    platform::testing::SetModeDialogAnswer(true, 2, true, false);
    ModeDialogChoice choice;
    ASSERT_TRUE(platform::RunModeDialog(threeModes, &choice));
    EXPECT_EQ(choice.modeIndex, 2u);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/ScreenMode.ini"));
    EXPECT_EQ(folder.Read("ScreenMode.ini.tmp"), "(none)");
}

// The dialog's window takes the keyboard while it is open (a display without
// a window manager then takes the focus from the game's window); once it
// closes, the game's window has the focus again.
class ModeDialogFocusTest : public win32test::WindowTest {
protected:
    void TearDown() override {
        platform::testing::ClearModeDialogAnswer();
        win32test::WindowTest::TearDown();
    }
    InTempFolder folder;
};

TEST_F(ModeDialogFocusTest, TheGamesWindowHasTheFocusBackWhenTheDialogCloses) {
    for (int confirm = 0; confirm < 2; ++confirm) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        ShowWindow(window, SW_SHOWNORMAL);
        ASSERT_EQ(GetFocus(), window);
        win32test::ReceivedMessages().clear();
        platform::testing::InjectFocusLoss(window);  // as the dialog's window appears
        Press(confirm ? VK_RETURN : VK_ESCAPE);
        ModeDialogChoice choice;
        EXPECT_EQ(platform::RunModeDialog(threeModes, &choice), confirm == 1);
        EXPECT_EQ(GetFocus(), window);
        std::vector<UINT> messages;
        for (const win32test::Received& r : win32test::ReceivedMessages())
            if (r.hwnd == window) messages.push_back(r.message);
        EXPECT_EQ(messages, (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
    }
}

// The refresh rate does not show in the text, whether 60, 75 or 0. Depth counts stored bits, so
// X1R5G5B5 reads as 16-bit although only 15 bits carry colour, and the unused byte of X8R8G8B8
// counts towards 32.
TEST(ModeDialogViewTest, ModesReadAsSizeAndDepth) {
    struct Case {
        D3DDISPLAYMODE mode;
        const char* text;
    } cases[] = {
        {{1024, 768, 60, D3DFMT_X8R8G8B8}, "1024 x 768, 32-bit"},
        {{1024, 768, 0, D3DFMT_A8R8G8B8}, "1024 x 768, 32-bit"},
        {{640, 480, 60, D3DFMT_R5G6B5}, "640 x 480, 16-bit"},
        {{800, 600, 75, D3DFMT_X1R5G5B5}, "800 x 600, 16-bit"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::sdl::ModeText(c.mode), c.text);
}

// The view is driven directly here, without a dialog or event queue. Twelve rows have indexes 0 to
// 11.
TEST(ModeDialogViewTest, ALongListScrollsToKeepTheSelectionInView) {
    std::vector<std::string> rows(12, "mode");
    ModeDialogView view(rows, ModeDialogChoice{});
    for (int i = 0; i < 10; ++i) view.OnKeyDown(VK_DOWN);
    EXPECT_EQ(view.choice().modeIndex, 10u);
    // The selection has become the lowest visible row, so the first is visibleRows - 1 above it.
    // With 8 visible rows, for example, that would be 10 - 8 + 1 = 3.
    EXPECT_EQ(view.firstVisibleRow(), 10 - ModeDialogView::visibleRows + 1);
    // A positive count scrolls towards the top and stops at row 0. The selection stays at 10,
    // which is why the Up below lands on 9.
    view.OnWheel(5);
    EXPECT_EQ(view.firstVisibleRow(), 0);
    view.OnKeyDown(VK_UP);  // moving the selection brings it back into view
    EXPECT_EQ(view.firstVisibleRow(), 9 - ModeDialogView::visibleRows + 1);

    ModeDialogChoice start;
    // Clamped to 11, with the list scrolled fully down: 11 - visibleRows + 1 is the 12 -
    // visibleRows expected below.
    start.modeIndex = 40;  // beyond the list: the last mode
    ModeDialogView clamped(rows, start);
    EXPECT_EQ(clamped.choice().modeIndex, 11u);
    EXPECT_EQ(clamped.firstVisibleRow(), 12 - ModeDialogView::visibleRows);
}

TEST(ModeDialogViewTest, TheSelectedRowIsDrawnHighlighted) {
    ModeDialogChoice start;
    start.modeIndex = 1;
    ModeDialogView view({"640 x 480, 16-bit", "800 x 600, 32-bit"}, start);
    platform::sdl::Canvas canvas(ModeDialogView::width, ModeDialogView::height);
    view.Draw(&canvas);
    const platform::sdl::Rect selected = view.RowRect(1), other = view.RowRect(0);
    // Both samples sit 4 pixels from the right edge and 2 below the top, clear of the left-hand
    // text, so they read the row's background and not a letter.
    EXPECT_EQ(canvas.At(selected.x + selected.w - 4, selected.y + 2), 0xFF0A246Au);
    EXPECT_EQ(canvas.At(other.x + other.w - 4, other.y + 2), 0xFFFFFFFFu);
    // Text was drawn in the rows.
    int ink = 0;
    // The selected row's fill is not white, so its white pixels must belong to the text. Each
    // comparison adds 0 or 1, and the low threshold of 50 leaves room for changes to the glyphs.
    for (int y = selected.y; y < selected.y + selected.h; ++y)
        for (int x = selected.x; x < selected.x + selected.w; ++x) ink += canvas.At(x, y) == 0xFFFFFFFFu;
    EXPECT_GT(ink, 50);
}

TEST(BitmapFontTest, EveryPrintableCharacterHasAFullGlyph) {
    // Codes 32 to 126 are the printable ASCII characters.
    for (int c = 32; c < 127; ++c) {
        const char* const* rows = platform::sdl::GlyphRows((char)c);
        for (int r = 0; r < platform::sdl::glyphHeight; ++r) {
            // ASSERT and not EXPECT, because strlen on a null row would crash the test run.
            ASSERT_NE(rows[r], nullptr) << (char)c;
            ASSERT_EQ(strlen(rows[r]), (size_t)platform::sdl::glyphWidth) << (char)c << " row " << r;
        }
    }
    // A character without a glyph falls back to the question mark. Comparing the pointers shows
    // that it is the same table, not a copy.
    EXPECT_EQ(platform::sdl::GlyphRows('\n'), platform::sdl::GlyphRows('?'));
}

}  // namespace
