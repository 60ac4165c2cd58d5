// Present keeps to the display's refresh rate where the swap does not wait
// for the display itself (the null renderer, the offscreen driver), also
// when the swap is slow because the machine is busy, and runs unpaced when a
// test switches pacing off.
#include "platform/d3d8.h"
#include "platform/d3d8/FramePacer.h"
#include "platform/testing.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct PacingOff {
    PacingOff() { platform::testing::SetPresentPacing(false); }
    ~PacingOff() { platform::testing::SetPresentPacing(true); }
};

// Seconds that the frames' presents took, from the first to the last.
double PresentFrames(IDirect3DDevice8* device, int frames) {
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 1; i < frames; ++i) device->Present(nullptr, nullptr, nullptr, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

TEST(DevicePresent, KeepsToTheRefreshRateUnlessATestSwitchesPacingOff) {
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d.device->GetDisplayMode(&mode), D3D_OK);
    const double period = 1.0 / (mode.RefreshRate ? mode.RefreshRate : 60);

    // Seven frames: six whole periods between the first present and the last.
    EXPECT_GE(PresentFrames(d.device, 7), 6 * period - 0.002);
    {
        PacingOff off;
        EXPECT_LT(PresentFrames(d.device, 7), 3 * period);
    }
}

// Frames on the test clock: each takes its drawing time, then the pacer's
// wait, then the swap. Whatever the swap costs (a busy machine's swap can
// take more than half a period without the display waiting), no two swaps
// begin less than a period apart, so no more frames are drawn than the
// display shows.
TEST(DevicePresent, NeverBeginsTwoSwapsWithinOnePeriodHoweverLongTheSwapTakes) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point now{};
    platform::testing::SetPresentClock({[&now] { return now; }, [&now](Clock::time_point when) {
                                            now = std::max(now, when);
                                        }});
    const auto ms = [](double v) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(v));
    };
    const struct {
        UINT interval;
        double periodMs, drawMs, swapMs;
    } cases[] = {
        {D3DPRESENT_INTERVAL_ONE, 1000.0 / 60, 2, 0},      // a quick swap
        {D3DPRESENT_INTERVAL_ONE, 1000.0 / 60, 2, 10},     // slow, as on a loaded machine
        {D3DPRESENT_INTERVAL_ONE, 1000.0 / 60, 0.5, 16},   // almost a period
        {D3DPRESENT_INTERVAL_ONE, 1000.0 / 60, 1, 25},     // longer than one
        {D3DPRESENT_INTERVAL_IMMEDIATE, 1000.0 / 60, 3, 9},
        {D3DPRESENT_INTERVAL_TWO, 2000.0 / 60, 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.drawMs << " ms, swap " << c.swapMs << " ms");
        platform::d3d8::FramePacer pacer(c.interval, 60);
        std::vector<Clock::time_point> swaps;
        for (int frame = 0; frame < 120; ++frame) {
            now += ms(c.drawMs);
            pacer.BeforeSwap();
            swaps.push_back(now);
            now += ms(c.swapMs);
        }
        Clock::duration closest = Clock::duration::max();
        for (size_t i = 1; i < swaps.size(); ++i) closest = std::min(closest, swaps[i] - swaps[i - 1]);
        const double closestMs = std::chrono::duration<double, std::milli>(closest).count();
        // A frame that is slower than the period is not held back further.
        EXPECT_NEAR(closestMs, std::max(c.periodMs, c.drawMs + c.swapMs), 0.01);
    }
    platform::testing::SetPresentClock({});
}
