/*
 * Calls WndProc directly, with no window, and checks the three places where a message can show:
 * the global keys table, the RecordingState behind CurrentState, and the thread's message queue
 * for a quit. The fixture clears the table and attaches its own state before each test, so what is
 * found there comes from that test's messages.
 */
#include "game/GameShell.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class WndProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        memset(keys, 0, sizeof(keys));
        CurrentState = &state;
    }
    void TearDown() override {
        // The state is a member of the fixture and dies with it, so the global must not keep
        // pointing at it.
        CurrentState = nullptr;
        memset(keys, 0, sizeof(keys));
    }
    RecordingState state;
};

TEST_F(WndProcTest, KeysSetTheTableByTheLowByteAndReachTheState) {
    struct Case {
        WPARAM wParam;
        int slot;
    };
    // The table uses only the low byte while the state gets 16 bits: 0x1A5 sets slot 0xA5 but
    // arrives as 0x1A5, and 0x100 wraps to slot 0.
    const Case cases[] = {{VK_ESCAPE, VK_ESCAPE}, {'A', 'A'}, {0x1A5, 0xA5}, {0xFF, 0xFF}, {0x100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("wParam " + std::to_string(c.wParam));
        EXPECT_EQ(WndProc(nullptr, WM_KEYDOWN, c.wParam, 0), 0);
        EXPECT_TRUE(keys[c.slot]);
        // Must be fatal, since back() on an empty vector is undefined.
        ASSERT_FALSE(state.keysDown.empty());
        EXPECT_EQ(state.keysDown.back(), uint16_t(c.wParam));
        EXPECT_EQ(WndProc(nullptr, WM_KEYUP, c.wParam, 0), 0);
        EXPECT_FALSE(keys[c.slot]);
        ASSERT_FALSE(state.keysUp.empty());
        EXPECT_EQ(state.keysUp.back(), uint16_t(c.wParam));
    }
}

TEST_F(WndProcTest, FocusLossReleasesEveryKey) {
    for (WPARAM key : {WPARAM(VK_SHIFT), WPARAM(VK_LEFT), WPARAM('W'), WPARAM(0xFE)})
        WndProc(nullptr, WM_KEYDOWN, key, 0);
    EXPECT_EQ(WndProc(nullptr, WM_KILLFOCUS, 0, 0), 0);
    // The whole table is checked, not just the four keys pressed, so a slot set by mistake shows
    // up too.
    for (int i = 0; i < 256; ++i) EXPECT_FALSE(keys[i]) << "key " << i;
    EXPECT_TRUE(state.keysUp.empty());  // no key-up reaches the state
}

TEST_F(WndProcTest, MouseMessagesFromMoveToWheelReachTheState) {
    for (UINT message = WM_MOUSEMOVE; message <= WM_MOUSEWHEEL; ++message) {
        SCOPED_TRACE("message " + std::to_string(message));
        // Cleared on each round so that the size check proves this message arrived exactly once.
        state.mouse.clear();
        WPARAM wParam = MK_LBUTTON | MK_SHIFT;
        LPARAM lParam = MAKELPARAM(123, 45);
        EXPECT_EQ(WndProc(nullptr, message, wParam, lParam), 0);
        ASSERT_EQ(state.mouse.size(), 1u);
        EXPECT_EQ(state.mouse[0].message, message);
        EXPECT_EQ(state.mouse[0].wParam, wParam);
        EXPECT_EQ(state.mouse[0].lParam, static_cast<unsigned long>(lParam));
    }
    // Just outside the range the default procedure answers.
    state.mouse.clear();
    WndProc(nullptr, WM_MOUSEMOVE - 1, 0, 0);
    WndProc(nullptr, WM_MOUSEWHEEL + 1, 0, 0);
    EXPECT_TRUE(state.mouse.empty());
}

TEST_F(WndProcTest, TimerReachesTheStateAndCloseIsIgnored) {
    EXPECT_EQ(WndProc(nullptr, WM_TIMER, 7, 0), 0);
    ASSERT_EQ(state.timers.size(), 1u);
    EXPECT_EQ(state.timers[0], 7);

    EXPECT_EQ(WndProc(nullptr, WM_CLOSE, 0, 0), 0);
    MSG msg;
    // The filter looks only for a quit message, so other messages in the queue cannot affect the
    // result.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "closing must not quit";
}

TEST_F(WndProcTest, DestroyPostsQuitWithCodeZero) {
    EXPECT_EQ(WndProc(nullptr, WM_DESTROY, 0, 0), 0);
    MSG msg;
    // PM_REMOVE takes the quit out of the queue; left there, it could be found by a later test on
    // the same thread.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(WndProcTest, MessagesBeforeAnyStateOnlyTouchTheKeys) {
    // Detaches the fixture's state but keeps it alive, so its empty lists at the end show that
    // nothing reached it. The key table does not depend on a state and is still updated.
    CurrentState = nullptr;
    EXPECT_EQ(WndProc(nullptr, WM_KEYDOWN, 'Q', 0), 0);
    EXPECT_TRUE(keys['Q']);
    EXPECT_EQ(WndProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0), 0);
    EXPECT_EQ(WndProc(nullptr, WM_TIMER, 1, 0), 0);
    EXPECT_TRUE(state.keysDown.empty());
    EXPECT_TRUE(state.mouse.empty());
    EXPECT_TRUE(state.timers.empty());
}

}  // namespace
