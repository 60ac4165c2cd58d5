// Input as the game receives it: message codes, wParam and lParam packing,
// double clicks, focus, the close button and the queue itself.
#include "platform/internal.h"
#include "tests/platform/win32_fixture.h"

#include <csignal>
#include <thread>

using namespace win32test;
using platform::testing::InjectKey;
using platform::testing::InjectMouseButton;
using platform::testing::InjectMouseMove;
using platform::testing::InjectMouseWheel;

namespace {

struct KeyCase {
    int virtualKey;
    bool down;
    UINT message;
    WPARAM wParam;
    DWORD lParam;
};

class MessagesTest : public WindowTest {};

TEST_F(MessagesTest, KeysArePackedAsTheOriginalPacksThem) {
    // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended
    // flag, bit 29 Alt held, bit 30 the previous state and bit 31 a release. For A with scan code
    // 0x1E, a press gives 0x001E0001, a repeat adds bit 30 for 0x401E0001, and a release adds bits
    // 30 and 31 for 0xC01E0001. The rows share one keyboard state, so their order matters.
    const KeyCase cases[] = {
        {'A', true, WM_KEYDOWN, 'A', 0x001E0001},
        {'A', true, WM_KEYDOWN, 'A', 0x401E0001},  // auto-repeat: previous state set
        {'A', false, WM_KEYUP, 'A', 0xC01E0001},
        {'Z', true, WM_KEYDOWN, 'Z', 0x002C0001},
        {'Z', false, WM_KEYUP, 'Z', 0xC02C0001},
        {'1', true, WM_KEYDOWN, '1', 0x00020001},
        {'1', false, WM_KEYUP, '1', 0xC0020001},
        {VK_ESCAPE, true, WM_KEYDOWN, VK_ESCAPE, 0x00010001},
        {VK_ESCAPE, false, WM_KEYUP, VK_ESCAPE, 0xC0010001},
        {VK_RETURN, true, WM_KEYDOWN, VK_RETURN, 0x001C0001},
        {VK_RETURN, false, WM_KEYUP, VK_RETURN, 0xC01C0001},
        {VK_LEFT, true, WM_KEYDOWN, VK_LEFT, 0x014B0001},  // extended key
        {VK_LEFT, false, WM_KEYUP, VK_LEFT, 0xC14B0001},
        {VK_PRIOR, true, WM_KEYDOWN, VK_PRIOR, 0x01490001},
        {VK_PRIOR, false, WM_KEYUP, VK_PRIOR, 0xC1490001},
        {VK_DIVIDE, true, WM_KEYDOWN, VK_DIVIDE, 0x01350001},
        {VK_DIVIDE, false, WM_KEYUP, VK_DIVIDE, 0xC1350001},
        {VK_NUMPAD7, true, WM_KEYDOWN, VK_NUMPAD7, 0x00470001},
        {VK_NUMPAD7, false, WM_KEYUP, VK_NUMPAD7, 0xC0470001},
        {VK_RSHIFT, true, WM_KEYDOWN, VK_SHIFT, 0x00360001},  // sides report the generic code
        {VK_RSHIFT, false, WM_KEYUP, VK_SHIFT, 0xC0360001},
        {VK_RCONTROL, true, WM_KEYDOWN, VK_CONTROL, 0x011D0001},
        {VK_RCONTROL, false, WM_KEYUP, VK_CONTROL, 0xC11D0001},
        {VK_F10, true, WM_SYSKEYDOWN, VK_F10, 0x00440001},  // F10 is a system key, Alt or not
        {VK_F10, false, WM_SYSKEYUP, VK_F10, 0xC0440001},
        {VK_MENU, true, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {VK_F4, true, WM_SYSKEYDOWN, VK_F4, 0x203E0001},  // Alt+F4: context bit 29
        {VK_F4, false, WM_SYSKEYUP, VK_F4, 0xE03E0001},
        {VK_MENU, false, WM_SYSKEYUP, VK_MENU, 0xC0380001},
        {VK_F4, true, WM_KEYDOWN, VK_F4, 0x003E0001},  // without Alt again
        {VK_F4, false, WM_KEYUP, VK_F4, 0xC03E0001},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.virtualKey << (c.down ? " down" : " up"));
        InjectKey(window, c.virtualKey, c.down);
        const MSG m = Next();
        EXPECT_EQ(m.hwnd, window);
        EXPECT_EQ(m.message, c.message);
        EXPECT_EQ(m.wParam, c.wParam);
        // Only the low 32 bits carry the packed fields, and LPARAM may be wider than that.
        EXPECT_EQ((DWORD)m.lParam, c.lParam) << std::hex << (DWORD)m.lParam;
    }
    // One message was read for each key event, so an empty queue shows that none produced an extra
    // one.
    EXPECT_TRUE(QueueEmpty());
}

struct MouseCase {
    // For Down and Up the number is the button (0 left, 1 right, 2 middle), for Wheel the signed
    // count of clicks, and Move ignores it.
    enum { Move, Down, Up, Wheel } action;
    int buttonOrClicks;
    int x, y;
    UINT message;
    WPARAM wParam;
};

TEST_F(MessagesTest, MouseMessagesCarryClientPointAndHeldButtons) {
    // The flags show the state after the event: a press includes its own button and a release
    // leaves it out. The rows build on one another, so the second button goes down while the first
    // is held. Wheel events are given no point and report the last one, 299, 199.
    const MouseCase cases[] = {
        {MouseCase::Move, 0, 10, 20, WM_MOUSEMOVE, 0},
        {MouseCase::Down, 0, 10, 20, WM_LBUTTONDOWN, MK_LBUTTON},
        {MouseCase::Move, 0, 30, 40, WM_MOUSEMOVE, MK_LBUTTON},
        {MouseCase::Down, 1, 30, 40, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON},
        {MouseCase::Up, 0, 31, 41, WM_LBUTTONUP, MK_RBUTTON},
        {MouseCase::Up, 1, 31, 41, WM_RBUTTONUP, 0},
        {MouseCase::Down, 2, 299, 199, WM_MBUTTONDOWN, MK_MBUTTON},
        {MouseCase::Up, 2, 299, 199, WM_MBUTTONUP, 0},
        {MouseCase::Wheel, 1, 299, 199, WM_MOUSEWHEEL, MAKEWPARAM(0, 120)},
        {MouseCase::Wheel, -2, 299, 199, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-240)},
        {MouseCase::Move, 0, -5, 700, WM_MOUSEMOVE, 0},  // outside the client area while captured
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << std::hex << c.message);
        switch (c.action) {
        case MouseCase::Move: InjectMouseMove(window, c.x, c.y); break;
        case MouseCase::Down: InjectMouseButton(window, c.buttonOrClicks, true, c.x, c.y); break;
        case MouseCase::Up: InjectMouseButton(window, c.buttonOrClicks, false, c.x, c.y); break;
        case MouseCase::Wheel: InjectMouseWheel(window, c.buttonOrClicks); break;
        }
        const MSG m = Next();
        EXPECT_EQ(m.hwnd, window);
        EXPECT_EQ(m.message, c.message);
        EXPECT_EQ(m.wParam, c.wParam);
        // Coordinates are signed 16-bit halves. GET_X_LPARAM extends the sign, so -5 does not turn
        // into 65531.
        EXPECT_EQ(GET_X_LPARAM(m.lParam), c.x);
        EXPECT_EQ(GET_Y_LPARAM(m.lParam), c.y);
    }
    // One wheel click is 120, so two clicks back are -240. It is stored as 65296 in the high word
    // and must be read back as signed.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(0, (WORD)(short)-240)), -240);
}

TEST_F(MessagesTest, ShiftAndControlShowInMouseFlags) {
    InjectKey(window, VK_SHIFT, true);
    InjectKey(window, VK_LCONTROL, true);
    InjectMouseButton(window, 0, true, 5, 5);
    // Takes the two key presses off the queue, so that the message checked next is the button
    // press.
    Next();
    Next();
    EXPECT_EQ(Next().wParam, (WPARAM)(MK_LBUTTON | MK_SHIFT | MK_CONTROL));
    InjectKey(window, VK_SHIFT, false);
    InjectMouseButton(window, 0, false, 5, 5);
    Next();
    // Shift and the left button are up by now, and only Control is still held. TearDown releases
    // it through the loss of focus.
    EXPECT_EQ(Next().wParam, (WPARAM)MK_CONTROL);
}

// The second press comes secondAfterMs after the first and secondDx pixels to the right of it.
struct ClickCase {
    const char* what;
    int button;
    DWORD secondAfterMs;
    int secondDx;
    UINT expectedSecond;
};

// Both limits are tested from either side: 500 ms still pairs and 501 does not, 2 pixels still
// pair and 3 do not.
TEST_F(MessagesTest, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndPlace) {
    const ClickCase cases[] = {
        {"quick, same place", 0, 100, 0, WM_LBUTTONDBLCLK},
        {"at the time limit", 0, 500, 0, WM_LBUTTONDBLCLK},
        {"too slow", 0, 501, 0, WM_LBUTTONDOWN},
        {"moved two pixels", 0, 100, 2, WM_LBUTTONDBLCLK},
        {"moved three pixels", 0, 100, 3, WM_LBUTTONDOWN},
        {"right button", 1, 100, 0, WM_RBUTTONDBLCLK},
        {"middle button", 2, 100, 0, WM_MBUTTONDBLCLK},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Ten seconds on, the previous case's clicks are too old to pair with this one's first
        // press.
        SetTime(now + 10000);
        InjectMouseButton(window, c.button, true, 50, 50);
        InjectMouseButton(window, c.button, false, 50, 50);
        Next();
        Next();
        SetTime(now + c.secondAfterMs);
        InjectMouseButton(window, c.button, true, 50 + c.secondDx, 50);
        InjectMouseButton(window, c.button, false, 50 + c.secondDx, 50);
        EXPECT_EQ(Next().message, c.expectedSecond);
        Next();
    }
    // The third click of a quick run is a plain press again.
    SetTime(now + 10000);
    // The third press is only 50 ms after the second, so it would count as another double click if
    // the pair were not used up by the first one.
    for (UINT expected : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}) {
        SetTime(now + 50);
        InjectMouseButton(window, 0, true, 50, 50);
        InjectMouseButton(window, 0, false, 50, 50);
        EXPECT_EQ(Next().message, expected);
        Next();
    }
    // A press of another button in between breaks the pair.
    SetTime(now + 10000);
    // The two left presses are 100 ms apart at the same spot, which would be a double click
    // without the right press between them. The messages are read only after all six events are
    // in.
    for (int button : {0, 1, 0}) {
        SetTime(now + 50);
        InjectMouseButton(window, button, true, 50, 50);
        InjectMouseButton(window, button, false, 50, 50);
    }
    EXPECT_EQ(Next().message, (UINT)WM_LBUTTONDOWN);
    Next();
    EXPECT_EQ(Next().message, (UINT)WM_RBUTTONDOWN);
    Next();
    EXPECT_EQ(Next().message, (UINT)WM_LBUTTONDOWN);
    Next();
}

TEST_F(MessagesTest, NoDoubleClicksWithoutTheClassStyle) {
    // The fixture's own window has CS_DBLCLKS, so a second one without that style is needed.
    // Clicks 50 ms apart would otherwise pair.
    HWND plain = MakeWindow(plainClass);
    for (int i = 0; i < 2; ++i) {
        SetTime(now + 50);
        InjectMouseButton(plain, 0, true, 50, 50);
        InjectMouseButton(plain, 0, false, 50, 50);
        EXPECT_EQ(Next().message, (UINT)WM_LBUTTONDOWN);
        EXPECT_EQ(Next().message, (UINT)WM_LBUTTONUP);
    }
}

TEST_F(MessagesTest, FocusLossIsSentToTheProcedureNotQueued) {
    InjectKey(window, 'W', true);
    // Reading the message also brings the key state up to date, so the next line can make sure
    // that W is held before focus goes.
    Next();
    ASSERT_TRUE(GetAsyncKeyState('W') & 0x8000);
    ReceivedMessages().clear();
    platform::testing::InjectFocusLoss(window);
    platform::testing::PumpEvents();
    // Nothing was dispatched by the test, so the one logged message must have been sent straight
    // to the procedure while events were pumped.
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].message, (UINT)WM_KILLFOCUS);
    EXPECT_EQ(ReceivedMessages()[0].hwnd, window);
    EXPECT_TRUE(QueueEmpty());
    // No key stays down once the keyboard has gone elsewhere.
    EXPECT_FALSE(GetAsyncKeyState('W') & 0x8000);
}

TEST_F(MessagesTest, CloseButtonSendsCloseAndAnIgnoringWindowStays) {
    // The test procedure returns 0 for WM_CLOSE as long as it is not on the pass list, so nothing
    // goes on to destroy the window.
    platform::testing::InjectCloseButton(window);
    platform::testing::PumpEvents();
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].message, (UINT)WM_CLOSE);
    EXPECT_TRUE(IsWindow(window));

    // Left to the default procedure, close destroys the window.
    SetPassToDefault({WM_CLOSE});
    ReceivedMessages().clear();
    platform::testing::InjectCloseButton(window);
    platform::testing::PumpEvents();
    EXPECT_FALSE(IsWindow(window));
    // Other messages may come between WM_CLOSE and WM_DESTROY, so only a minimum and the last
    // message are checked.
    ASSERT_GE(ReceivedMessages().size(), 2u);
    EXPECT_EQ(ReceivedMessages().back().message, (UINT)WM_DESTROY);
}

TEST_F(MessagesTest, AltF4ThroughTheDefaultProcedureReachesCloseOnly) {
    // WM_CLOSE is left off the list on purpose. The default procedure turns Alt+F4 into
    // WM_SYSCOMMAND with SC_CLOSE, and that into WM_CLOSE, where the chain ends and the window
    // survives.
    SetPassToDefault({WM_SYSKEYDOWN, WM_SYSCOMMAND});
    InjectKey(window, VK_MENU, true);
    InjectKey(window, VK_F4, true);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    std::vector<UINT> seen;
    for (const Received& r : ReceivedMessages()) seen.push_back(r.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE}));
    // Index 2 is the WM_SYSCOMMAND, after the key presses of Alt and F4.
    EXPECT_EQ(ReceivedMessages()[2].wParam, (WPARAM)SC_CLOSE);
    EXPECT_TRUE(IsWindow(window));
    InjectKey(window, VK_F4, false);
    InjectKey(window, VK_MENU, false);
}

TEST_F(MessagesTest, TranslateGivesCharactersBeforeLaterInput) {
    InjectKey(window, 'Q', true);
    InjectKey(window, 'Q', false);
    MSG down = Next();
    // The release of Q is already waiting. The character must go in ahead of it, or text would
    // appear after later input.
    EXPECT_TRUE(TranslateMessage(&down));
    MSG c = Next();
    EXPECT_EQ(c.message, (UINT)WM_CHAR);
    // The key message carries the capital letter as key code, but without Shift the character is
    // lower case.
    EXPECT_EQ(c.wParam, (WPARAM)'q');
    EXPECT_EQ(Next().message, (UINT)WM_KEYUP);

    InjectKey(window, VK_SHIFT, true);
    InjectKey(window, 'Q', true);
    // Drops the press of Shift, so that the next message is the press of Q.
    Next();
    down = Next();
    TranslateMessage(&down);
    EXPECT_EQ(Next().wParam, (WPARAM)'Q');
    InjectKey(window, 'Q', false);
    InjectKey(window, VK_SHIFT, false);
}

TEST_F(MessagesTest, AsyncKeyStateHasDownAndPressedSinceLastCall) {
    InjectKey(window, 'N', true);
    platform::testing::PumpEvents();
    // 0x8000 means down now and 0x0001 pressed since the last call. Asking clears the low bit, so
    // the second call gives only 0x8000. The cast avoids comparing a negative SHORT.
    EXPECT_EQ((unsigned short)GetAsyncKeyState('N'), 0x8001u);
    EXPECT_EQ((unsigned short)GetAsyncKeyState('N'), 0x8000u);
    InjectKey(window, 'N', false);
    InjectKey(window, VK_LSHIFT, true);
    platform::testing::PumpEvents();
    EXPECT_EQ((unsigned short)GetAsyncKeyState('N'), 0u);
    // The left key also counts for the generic Shift code, but not for the right one.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_RSHIFT) & 0x8000);
    // Codes outside 0 to 255 give 0 and do not index past the key table.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    InjectKey(window, VK_LSHIFT, false);
}

TEST_F(MessagesTest, PostMessageFromAnotherThreadKeepsOrder) {
    std::thread poster([this] {
        for (int i = 0; i < 200; ++i) EXPECT_TRUE(PostMessage(window, WM_USER + 1, (WPARAM)i, 0));
    });
    // Joined before reading starts, so all 200 messages must have been queued without loss, and
    // the order can be checked without a race.
    poster.join();
    for (int i = 0; i < 200; ++i) {
        const MSG m = Next();
        EXPECT_EQ(m.message, (UINT)(WM_USER + 1));
        EXPECT_EQ(m.wParam, (WPARAM)i);
    }
    EXPECT_TRUE(QueueEmpty());
}

TEST_F(MessagesTest, QuitComesOnceTheQueueIsOtherwiseEmpty) {
    // Posted first but delivered last: the quit request waits until no posted message is left.
    PostQuitMessage(3);
    PostMessage(window, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    EXPECT_EQ(Next().message, (UINT)WM_USER);
    // Looking without removing must leave the quit request in place, since GetMessage still has to
    // find it.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    // GetMessage returns 0 for WM_QUIT, which ends a usual message loop, and the exit code 3
    // arrives in wParam. This also uses the request up.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, (WPARAM)3);
    EXPECT_TRUE(QueueEmpty());
}

TEST_F(MessagesTest, FiltersPickByWindowAndRange) {
    HWND other = MakeWindow(plainClass);
    // The wParam values 1, 2 and 3 tell the three messages apart, one for each window and one for
    // no window.
    PostMessage(window, WM_USER, 1, 0);
    PostMessage(other, WM_USER + 5, 2, 0);
    PostMessage(nullptr, WM_USER + 9, 3, 0);
    MSG m;
    // WM_USER is older but below the range, so it is passed over. Of the two that fit, the older
    // one, 2, comes first.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)2);
    // A window handle of -1 asks only for messages that belong to no window, so the waiting
    // message for the first window stays put.
    ASSERT_TRUE(PeekMessage(&m, (HWND)(intptr_t)-1, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)3);
    // The other window's message has already gone through the range filter, and the first window's
    // must not be given out in its place.
    EXPECT_FALSE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)1);
}

TEST_F(MessagesTest, DispatchCallsTheWindowAndSendCallsItAtOnce) {
    PostMessage(window, WM_USER + 2, 7, 8);
    const MSG m = Next();
    // Taking a message off the queue does not call the procedure; only DispatchMessage does.
    // SendMessage further down needs neither step and leaves the queue empty.
    EXPECT_TRUE(ReceivedMessages().empty());
    DispatchMessage(&m);
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].lParam, 8);
    SendMessage(window, WM_USER + 3, 0, 0);
    EXPECT_EQ(ReceivedMessages().back().message, (UINT)(WM_USER + 3));
    EXPECT_TRUE(QueueEmpty());
}

TEST_F(MessagesTest, TimersPostTheirIdAtTheInterval) {
    ASSERT_NE(SetTimer(window, 7, 100, nullptr), 0u);
    // From 1000 ms the timer falls due at 1100: at 1099 nothing is waiting, and one more
    // millisecond brings it.
    SetTime(now + 99);
    EXPECT_TRUE(QueueEmpty());
    SetTime(now + 1);
    MSG m = Next();
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    EXPECT_EQ(m.wParam, (WPARAM)7);
    // One waits in the queue at most, however late the reader.
    SetTime(now + 100);
    // Pumped after each of two intervals without reading, so the timer fires twice while its first
    // message still waits. The two must merge into one.
    platform::testing::PumpEvents();
    SetTime(now + 100);
    platform::testing::PumpEvents();
    Next();
    EXPECT_TRUE(QueueEmpty());
    EXPECT_TRUE(KillTimer(window, 7));
    SetTime(now + 1000);
    EXPECT_TRUE(QueueEmpty());
    // The timer is already gone, so stopping it again fails.
    EXPECT_FALSE(KillTimer(window, 7));
}

TEST_F(MessagesTest, DestroyedWindowsLoseTheirMessagesAndRefusePosts) {
    PostMessage(window, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(ReceivedMessages().back().message, (UINT)WM_DESTROY);
    // The WM_USER posted earlier was still unread and must vanish with the window, so that no one
    // dispatches to a dead handle.
    EXPECT_TRUE(QueueEmpty());
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(MessagesTest, SignalEndsThroughTheMainWindowsDestruction) {
    // The signal acts on the main window, so this must be the fixture's own for the checks below
    // to mean anything.
    ASSERT_EQ(platform::internal::MainWindow(), window);
    // Without the handlers SIGTERM would end the test process. Events are pumped before they are
    // removed, so the raised signal is dealt with while they are still installed.
    platform::internal::InstallQuitSignalHandlers();
    raise(SIGTERM);
    platform::testing::PumpEvents();
    platform::internal::RemoveQuitSignalHandlers();
    EXPECT_FALSE(IsWindow(window));
    ASSERT_FALSE(ReceivedMessages().empty());
    EXPECT_EQ(ReceivedMessages().back().message, (UINT)WM_DESTROY);
}

}  // namespace
