// Without any video driver windows are records only and input still becomes
// messages. In a child process, since video starts once per process.
#include "platform/internal.h"
#include "platform/modedialog.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Returns 0 when all steps pass and otherwise a number of its own for the step that failed, which
// the exit status then shows.
int RunWithoutVideo() {
    // Must come before the first window is made, as video starts once. SDL finds no driver of this
    // name, so video fails to start even on a machine with a display.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Headless";
    if (!RegisterClassEx(&wc)) return 2;
    HWND hwnd = CreateWindowEx(0, "Headless", "t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
    if (!hwnd || platform::internal::HaveVideo() || platform::internal::SdlWindowOf(hwnd)) return 3;
    if (!SetWindowPos(hwnd, HWND_TOP, 0, 0, 640, 512, 0)) return 4;
    RECT r;
    // The client area equals the full size asked for, so no frame or caption is taken off.
    if (!GetClientRect(hwnd, &r) || r.right != 640 || r.bottom != 512) return 5;
    ShowWindow(hwnd, SW_SHOW);
    if (!IsWindowVisible(hwnd)) return 6;
    platform::testing::InjectKey(hwnd, VK_ESCAPE, true);
    MSG m;
    // The key is injected after the window is shown and comes back as an ordinary WM_KEYDOWN, so
    // the queue does not depend on video.
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) || m.message != WM_KEYDOWN || m.wParam != VK_ESCAPE) return 7;
    // With no display to ask, the screen width is a fixed 1024.
    if (GetSystemMetrics(SM_CXSCREEN) != 1024) return 8;
    // Nobody could answer the dialog.
    platform::ModeDialogChoice choice;
    // Must return false by itself; waiting for input would hang the child. The message box below
    // likewise answers IDOK without a user.
    if (platform::RunModeDialog({{640, 480, 60, D3DFMT_R5G6B5}}, &choice)) return 10;
    if (MessageBox(hwnd, "text", "caption", MB_OK) != IDOK) return 11;
    return DestroyWindow(hwnd) ? 0 : 12;
}

TEST(HeadlessTest, WindowsAreRecordsAndInputStillArrives) {
    // The child starts the test program anew, so it has no video already running from other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(RunWithoutVideo()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
