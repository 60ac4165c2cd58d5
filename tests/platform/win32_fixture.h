// A window of a test class whose procedure records what reaches it, and a
// queue that is empty before and after each test.
#pragma once

#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace win32test {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What reached the window procedures of the test classes, in order.
std::vector<Received>& ReceivedMessages();
// Which messages the test procedures leave to DefWindowProc (all others return 0).
void SetPassToDefault(std::vector<UINT> messages);

// Class names: one with double clicks, one without.
extern const char* const doubleClickClass;
extern const char* const plainClass;

void DrainQueue();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND MakeWindow(const char* className, int width = 300, int height = 200);
    // The next message from the queue (removed); fails the test when none.
    MSG Next();
    bool QueueEmpty();
    void SetTime(DWORD ms) { now = ms; }

    HWND window = nullptr;
    DWORD now = 1000;

private:
    std::vector<HWND> made;
};

}  // namespace win32test
