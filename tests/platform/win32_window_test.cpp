// Windows, monitors, message boxes and cursors.
#include "platform/internal.h"
#include "platform/sdl/cursor_images.h"
#include "tests/platform/win32_fixture.h"

#include <set>

using namespace win32test;

namespace {

// Adds nothing to WindowTest; the subclass only gives these tests a suite name of their own.
class WindowsTest : public WindowTest {};

TEST_F(WindowsTest, CreationSendsCreateAndMakesAHiddenOpenGLWindow) {
    // Emptied first, so the count of one below covers only what this creation sends: WM_CREATE and
    // nothing for size, focus or showing.
    ReceivedMessages().clear();
    HWND hwnd = MakeWindow(plainClass, 300, 200);
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].message, (UINT)WM_CREATE);
    EXPECT_EQ(ReceivedMessages()[0].hwnd, hwnd);

    // Starts at -1 so that the zeros expected in left and top prove the call wrote them.
    RECT r{-1, -1, -1, -1};
    ASSERT_TRUE(GetClientRect(hwnd, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);

    EXPECT_NE(platform::internal::SdlWindowOf(hwnd), nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // ShowWindow answers whether the window was visible before the call, not whether it worked:
    // false on the first show, true when a visible window is hidden.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(WindowsTest, UnknownClassGivesNoWindow) {
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "testplain";  // names are matched without regard to case
    // RegisterClassEx returns an atom, so 0 means failure; the last error tells a duplicate name
    // from other causes.
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
}

TEST_F(WindowsTest, PlacementSetsTheClientSize) {
    // The size passed in is the client size, with no frame added, so 640 x 512 comes back
    // unchanged.
    ASSERT_TRUE(SetWindowPos(window, HWND_TOP, 0, 0, 640, 512, 0));
    int w = 0, h = 0;
    ASSERT_TRUE(platform::internal::ClientSize(window, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 512);
    ASSERT_TRUE(MoveWindow(window, 10, 20, 320, 240, TRUE));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // Right and bottom are position plus size: 10 + 320 = 330 and 20 + 240 = 260.
    EXPECT_EQ(r.right, 330);
    EXPECT_EQ(r.bottom, 260);
    // SWP_NOSIZE makes the zero width and height ignored, so the client stays 320 wide while the
    // window moves to (0, 0). With its client origin there, ClientToScreen leaves (5, 6) as it is.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 320);
    POINT p{5, 6};
    ClientToScreen(window, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    EXPECT_TRUE(SetWindowText(window, "Tessarandel"));
}

TEST_F(WindowsTest, FocusMovesWithMessagesToBothWindows) {
    HWND other = MakeWindow(plainClass);
    // Focus is placed before the list is cleared, so only the messages of the next move are
    // counted. That move returns the window that had the focus, which hears WM_KILLFOCUS before
    // the new one gets WM_SETFOCUS.
    SetFocus(window);
    ReceivedMessages().clear();
    EXPECT_EQ(SetFocus(other), window);
    ASSERT_EQ(ReceivedMessages().size(), 2u);
    EXPECT_EQ(ReceivedMessages()[0].message, (UINT)WM_KILLFOCUS);
    EXPECT_EQ(ReceivedMessages()[0].hwnd, window);
    EXPECT_EQ(ReceivedMessages()[1].message, (UINT)WM_SETFOCUS);
    EXPECT_EQ(ReceivedMessages()[1].hwnd, other);
    EXPECT_EQ(GetFocus(), other);
    // Keys without a window go to the one with the focus.
    platform::testing::InjectKey(nullptr, 'K', true);
    EXPECT_EQ(Next().hwnd, other);
    platform::testing::InjectKey(nullptr, 'K', false);
    // Destroying the focused window leaves the focus with no window; it does not fall back to the
    // fixture's window.
    DestroyWindow(other);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowsTest, AHeldSdlWindowOutlivesItsWindowUntilReleased) {
    HWND hwnd = MakeWindow(plainClass);
    SDL_Window* held = platform::internal::HoldSdlWindow(hwnd);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held, platform::internal::SdlWindowOf(hwnd));
    EXPECT_EQ(platform::internal::HoldSdlWindow(nullptr), nullptr);
    // The lookup by window handle stops answering as soon as the window is destroyed, though the
    // hold still keeps the SDL window itself alive.
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(platform::internal::SdlWindowOf(hwnd), nullptr);
    // Released once: destroyed then, and only then (a second release does nothing).
    platform::internal::ReleaseSdlWindow(held);
    platform::internal::ReleaseSdlWindow(held);
    // Released while its window lives: the window keeps it.
    HWND other = MakeWindow(plainClass);
    SDL_Window* kept = platform::internal::HoldSdlWindow(other);
    platform::internal::ReleaseSdlWindow(kept);
    EXPECT_EQ(platform::internal::SdlWindowOf(other), kept);
}

// The LPARAM carries the address of the caller's vector. Each rectangle is copied into it, and
// returning TRUE keeps the enumeration going, where FALSE would end it after the first monitor.
BOOL CALLBACK CountMonitor(HMONITOR monitor, HDC, RECT* rect, LPARAM data) {
    auto* seen = reinterpret_cast<std::vector<std::pair<HMONITOR, RECT>>*>(data);
    seen->push_back({monitor, *rect});
    return TRUE;
}

TEST_F(WindowsTest, OffscreenHasOneMonitorOf1024By768) {
    std::vector<std::pair<HMONITOR, RECT>> seen;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, CountMonitor, (LPARAM)&seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second.right - seen[0].second.left, 1024);
    EXPECT_EQ(seen[0].second.bottom - seen[0].second.top, 768);
    MONITORINFO info{};
    // cbSize tells GetMonitorInfo which structure it was given, so it has to be set before the
    // call.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(seen[0].first, &info));
    EXPECT_EQ(info.rcMonitor.right, 1024);
    EXPECT_EQ(info.rcWork.bottom, 768);
    EXPECT_EQ(info.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), seen[0].first);
    EXPECT_FALSE(GetMonitorInfo(nullptr, &info));
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(WindowsTest, MessageBoxWithoutADisplayIsRecordedAndAnswersOk) {
    // Taking the texts also empties the list, so boxes recorded earlier cannot mix with the one
    // below. An entry is the caption, a colon and a space, then the text.
    platform::testing::TakeMessageBoxTexts();
    EXPECT_EQ(MessageBox(window, "Couldn't create D3D device", "D3D 8.1 Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(platform::testing::TakeMessageBoxTexts(),
              (std::vector<std::string>{"D3D 8.1 Error: Couldn't create D3D device"}));
    EXPECT_TRUE(platform::testing::TakeMessageBoxTexts().empty());
}

TEST(CursorTest, ShowCursorKeepsTheDisplayCounter) {
    // ShowCursor returns the count after its change, so one less than the first result is the
    // count before the test. From 0 the calls give 1, 0, -1, -2, -1, 0: three up and three down,
    // which leaves the counter as it was found.
    const int start = ShowCursor(TRUE) - 1;
    EXPECT_EQ(ShowCursor(FALSE), start);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    EXPECT_EQ(ShowCursor(TRUE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
}

TEST(CursorTest, SystemAndGameCursorsLoadOnceEach) {
    std::set<HCURSOR> distinct;
    for (LPCSTR name : {IDC_ARROW, IDC_SIZEALL}) {
        HCURSOR c = LoadCursor(nullptr, name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(LoadCursor(nullptr, name), c);
        distinct.insert(c);
    }
    HINSTANCE self = GetModuleHandle(nullptr);
    for (int id : {102, 103, 104, 107}) {
        HCURSOR c = LoadCursor(self, MAKEINTRESOURCE(id));
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(id)), c);
        distinct.insert(c);
    }
    // Two system cursors and four from the module, with no handle shared between them.
    EXPECT_EQ(distinct.size(), 6u);
    EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(105)), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(102)), nullptr);
    EXPECT_EQ(LoadIcon(self, MAKEINTRESOURCE(32512)), nullptr);

    // SetCursor returns the cursor it replaces. This first call only sets a known starting point,
    // so its result is not checked.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(SetCursor(LoadCursor(self, MAKEINTRESOURCE(104))), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(SetCursor(LoadCursor(nullptr, IDC_ARROW)), LoadCursor(self, MAKEINTRESOURCE(104)));
}

TEST(CursorTest, GameCursorPicturesAreArrowsWithMarksOfTheirOwn) {
    std::set<std::vector<uint32_t>> pictures;
    for (int id : {102, 103, 104, 107}) {
        platform::sdl::CursorImage image;
        ASSERT_TRUE(platform::sdl::MakeCursorImage(id, &image));
        // Asserted before the indexing below, which relies on one pixel for every position in
        // width x height.
        ASSERT_EQ(image.pixels.size(), (size_t)image.width * image.height);
        // The hot spot is the arrow's tip, and it is drawn.
        EXPECT_EQ(image.pixels[(size_t)image.hotY * image.width + image.hotX] >> 24, 0xFFu);
        int marked = 0;
        // Only the lower right quarter is searched. A pixel counts as a mark if it is not fully
        // transparent and neither black nor white: 0xFFFF0000 counts, 0xFF000000 and 0xFFFFFFFF do
        // not.
        for (int y = image.height / 2; y < image.height; ++y)
            for (int x = image.width / 2; x < image.width; ++x) {
                const uint32_t p = image.pixels[(size_t)y * image.width + x];
                if ((p >> 24) && (p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF) ++marked;
            }
        EXPECT_GT(marked, 20) << id;
        pictures.insert(image.pixels);
    }
    // The set compares whole pixel arrays, so two identical pictures would merge and bring the
    // count below four.
    EXPECT_EQ(pictures.size(), 4u);
    platform::sdl::CursorImage none;
    EXPECT_FALSE(platform::sdl::MakeCursorImage(101, &none));
}

}  // namespace
