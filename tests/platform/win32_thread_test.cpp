// Threads, priorities and the tick count.
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

struct Gate {
    std::atomic<bool> open{false};
    std::atomic<DWORD> idSeen{0};
    std::atomic<int> prioritySeen{-99};
};

DWORD WINAPI WaitAtGate(LPVOID p) {
    auto* gate = static_cast<Gate*>(p);
    gate->idSeen = GetCurrentThreadId();
    while (!gate->open) Sleep(1);
    gate->prioritySeen = GetThreadPriority(GetCurrentThread());
    return 1234;
}

TEST(ThreadTest, HandleWaitsAndGivesTheExitCode) {
    Gate gate;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(h, 10), (DWORD)WAIT_TIMEOUT);

    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(SetThreadPriority(h, 7));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_HIGHEST);

    gate.open = true;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(gate.idSeen.load(), id);
    // The thread sees the priority given to its handle.
    EXPECT_EQ(gate.prioritySeen.load(), THREAD_PRIORITY_HIGHEST);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 1234u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_FAILED);
}

TEST(ThreadTest, ClosingTheHandleLeavesTheThreadRunning) {
    Gate gate;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    gate.open = true;
    while (gate.prioritySeen == -99) Sleep(1);
    EXPECT_EQ(gate.prioritySeen.load(), THREAD_PRIORITY_NORMAL);
}

// A thread whose thread-local teardown takes a while, as a graphics driver's may.
struct SlowTeardown {
    ~SlowTeardown() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
};

DWORD WINAPI EndSlowly(LPVOID p) {
    thread_local SlowTeardown teardown;
    (void)teardown;
    static_cast<std::atomic<DWORD>*>(p)->store(GetCurrentThreadId());
    return 0;
}

bool TaskExists(DWORD tid) { return std::filesystem::exists("/proc/self/task/" + std::to_string(tid)); }

// Once a wait has seen a thread end, nothing of it runs on: whatever the waiter
// does next, ending the process included, never overlaps its teardown.
TEST(ThreadTest, WaitReturnsOnlyOnceTheThreadHasFullyEnded) {
    for (DWORD timeout : {(DWORD)INFINITE, (DWORD)5000}) {
        SCOPED_TRACE(timeout);
        std::atomic<DWORD> tid{0};
        HANDLE h = CreateThread(nullptr, 0, EndSlowly, &tid, 0, nullptr);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(WaitForSingleObject(h, timeout), (DWORD)WAIT_OBJECT_0);
        ASSERT_NE(tid.load(), 0u);
        EXPECT_FALSE(TaskExists(tid));
        EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_OBJECT_0);  // a second wait is answered at once
        EXPECT_TRUE(CloseHandle(h));
    }
}

TEST(ThreadTest, CurrentThreadPriorityIsRemembered) {
    // On a thread of its own: a lowered priority may not come back up for an ordinary user.
    std::thread t([] {
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    });
    t.join();
}

TEST(TickCountTest, ComesFromTheTestSourceWhileOneIsSet) {
    DWORD value = 0xFFFFFFF0u;
    platform::testing::SetTickSource([&] { return value; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    value += 0x20;  // wraps as the 32-bit count does
    EXPECT_EQ(GetTickCount(), 0x10u);
    platform::testing::SetTickSource(nullptr);
    const DWORD a = GetTickCount();
    Sleep(20);
    const DWORD passed = GetTickCount() - a;
    EXPECT_GE(passed, 20u);
    EXPECT_LT(passed, 5000u);
}

}  // namespace
