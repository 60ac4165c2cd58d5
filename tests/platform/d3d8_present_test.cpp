// Present keeps to the display's refresh rate where the swap does not wait
// for the display itself (the null renderer, the offscreen driver), and runs
// unpaced when a test switches pacing off.
#include "platform/d3d8.h"
#include "platform/testing.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <chrono>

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
