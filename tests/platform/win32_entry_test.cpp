// The program's entry: command line, and a signal ending the game through
// its own quit path. Each runs in a child process, since the entry shuts SDL down.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// WM_CLOSE is swallowed before DefWindowProc could destroy the window, so WM_QUIT is posted only
// if something else destroys it. That lets the signal test tell destruction from a mere close
// request.
LRESULT CALLBACK QuitOnDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    if (msg == WM_CLOSE) return 0;  // as the game: the close box does nothing
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The exit code carries the result out of the child process: 7 for the expected command line, 3
// for another, 2 for wrong instance handles.
int WINAPI CommandLineEntry(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int) {
    if (!instance || previous) return 2;
    return strcmp(cmdLine, "cfg x  y") == 0 ? 7 : 3;
}

// Returns 9 when WM_QUIT arrives after the window is gone, 4 when it arrives while the window
// still exists, 5 when it never arrives and 2 when registration fails.
int WINAPI SignalledEntry(HINSTANCE instance, HINSTANCE, LPSTR, int cmdShow) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = QuitOnDestroy;
    wc.hInstance = instance;
    wc.lpszClassName = "WinApp";
    if (!RegisterClassEx(&wc)) return 2;
    HWND hwnd = CreateWindowEx(0, "WinApp", "Tessarandel", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               instance, nullptr);
    ShowWindow(hwnd, cmdShow);
    raise(SIGTERM);
    MSG m;
    // At least 1 ms of sleep per round bounds the wait to 1000 rounds, so a lost signal ends in
    // code 5 and not in a hang.
    for (int frames = 0; frames < 1000; ++frames) {
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return IsWindow(hwnd) ? 4 : 9;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        Sleep(1);
    }
    return 5;
}

class EntryTest : public ::testing::Test {
protected:
    // The threadsafe style runs the test program afresh for the child instead of continuing from a
    // bare fork, so no threads or state of the parent are half carried over.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EntryTest, JoinsTheArgumentsIntoTheCommandLine) {
    // The program name is left out and the rest joined with one space. The last argument brings a
    // space of its own, giving "cfg x  y" with two, so inner spaces must survive.
    char program[] = "tessarandel", a[] = "cfg", b[] = "x", c[] = " y";
    char* argv[] = {program, a, b, c, nullptr};
    EXPECT_EXIT(exit(platform::RunWinMain(4, argv, CommandLineEntry)), ::testing::ExitedWithCode(7), "");
}

TEST_F(EntryTest, ASignalDestroysTheMainWindowAndTheGameQuits) {
    char program[] = "tessarandel";
    char* argv[] = {program, nullptr};
    EXPECT_EXIT(exit(platform::RunWinMain(1, argv, SignalledEntry)), ::testing::ExitedWithCode(9), "");
}

}  // namespace
