/*
 * Checks how game time is turned into numbered steps of 0.02 s. RunDueSteps compares the time with
 * a running count kept by the caller, calls back for at most 100 steps, and moves the count past
 * the steps it dropped as well. RunSteps wraps it and records which numbers ran and which of them
 * were low-frequency ones.
 */
#include "game/WorldClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorded {
    std::vector<int> numbers;
    std::vector<int> lowFrequency;
};

int RunSteps(float time, int* done, Recorded* out, int stopAfter = -1) {
    return worldclock::RunDueSteps(time, done, [&](int number, bool low) {
        out->numbers.push_back(number);
        if (low) out->lowFrequency.push_back(number);
        // Returning false ends the run: with stopAfter 6 the sixth call does so, and a negative
        // value never stops it.
        return stopAfter < 0 || int(out->numbers.size()) < stopAfter;
    });
}

TEST(WorldClockTest, StepsFollowGameTimeNotFrames) {
    struct Case {
        float time;
        int doneBefore, ran, doneAfter;
    } cases[] = {
        {0.019f, 0, 0, 0},   // no whole step yet
        {0.02f, 0, 1, 1},
        {0.039f, 1, 0, 1},   // a frame that crosses no step runs none
        {0.1f, 1, 4, 5},
        {2.0f, 0, 100, 100},
        {3.0f, 0, 100, 150},  // a 3 s stall: 100 run, 50 dropped for good
        {3.02f, 150, 1, 151},
        {1.0f, 100, 0, 100},  // a clock behind its count runs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        int done = c.doneBefore;
        Recorded r;
        EXPECT_EQ(RunSteps(c.time, &done, &r), c.ran);
        EXPECT_EQ(done, c.doneAfter);
        if (c.ran > 0) {
            // Steps are numbered from the old count, so the first to run carries that count as its
            // number.
            EXPECT_EQ(r.numbers.front(), c.doneBefore);
        }
    }
}

TEST(WorldClockTest, EveryFifthStepByItsRunningNumberDoesTheLowFrequencyWork) {
    int done = 3;
    Recorded r;
    RunSteps(0.5f, &done, &r);  // steps 3 .. 24
    EXPECT_EQ(r.lowFrequency, (std::vector<int>{5, 10, 15, 20}));
    // The phase survives dropped steps: it hangs on the running number.
    done = 0;
    Recorded stall;
    RunSteps(2.5f, &done, &stall);  // 0 .. 99 run, 100 .. 124 dropped
    Recorded next;
    // 2.6 s makes 130 steps due; the count already stands at 125, so 125 to 129 run.
    RunSteps(2.6f, &done, &next);
    EXPECT_EQ(next.numbers.front(), 125);
    EXPECT_EQ(next.lowFrequency.front(), 125);
}

TEST(WorldClockTest, AStepThatEndsTheFrameStillCountsTheWholeFrame) {
    int done = 0;
    Recorded r;
    // 50 steps are due, the sixth ends the run, and steps 6 to 49 are counted without running.
    EXPECT_EQ(RunSteps(1.0f, &done, &r, 6), 6);
    EXPECT_EQ(done, 50);
}

TEST(WorldClockTest, TimeBeyondAnIntNeverOverflowsTheCount) {
    // The count is held at the largest int, and a negative time makes nothing due.
    EXPECT_EQ(worldclock::StepsDue(1e30f, 0), 2147483647);
    EXPECT_EQ(worldclock::StepsDue(-5.0f, 0), 0);
    int done = 10;
    Recorded r;
    EXPECT_EQ(RunSteps(1e30f, &done, &r), 100);
    EXPECT_EQ(done, 2147483647);
}

}  // namespace
