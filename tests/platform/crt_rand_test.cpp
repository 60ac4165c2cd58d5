/*
 * Checks the layer's rand() against fixed sequences and checks that new threads, made by
 * std::thread or by CreateThread, start as if seeded with 1 and leave the main thread's generator
 * alone.
 */
#include "platform/crt.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> FirstFive() {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) out.push_back(rand());
    return out;
}

TEST(RandTest, GivesTheOriginalSequences) {
    EXPECT_EQ(RAND_MAX, 0x7fff);
    srand(1);
    EXPECT_EQ(FirstFive(), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    srand(334);
    EXPECT_EQ(FirstFive(), (std::vector<int>{1129, 25975, 24095, 11423, 13283}));
    srand(0);
    // The values fit state = state * 214013 + 2531011 with bits 16 to 30 returned: from 0 the
    // state becomes 2531011, and 2531011 >> 16 is 38.
    EXPECT_EQ(rand(), 38);
}

TEST(RandTest, EachThreadStartsAtSeedOneWhateverOthersDid) {
    srand(334);
    // Uses up 1129, so the main thread's next value must be 25975.
    rand();
    std::vector<int> inThread;
    std::thread t([&] { inThread = FirstFive(); });
    t.join();
    EXPECT_EQ(inThread, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    // The main thread's generator ran on undisturbed.
    EXPECT_EQ(rand(), 25975);

    // Threads of the layer's own making too.
    struct Result {
        int first = 0;
    } result;
    HANDLE h = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD {
            static_cast<Result*>(p)->first = rand();
            return 0;
        },
        &result, 0, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), (DWORD)WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_EQ(result.first, 41);
}

}  // namespace
