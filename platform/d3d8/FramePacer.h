// Keeps a device from presenting more frames than its display shows: a
// present begins no sooner than one refresh period (two for the interval
// TWO) after the last one began. Where the swap itself waits for the
// display's retrace, that time has passed already and nothing is added;
// where it does not (no vertical sync offered: the offscreen driver, a
// virtual X server, the null renderer, an immediate interval), or a swap is
// slow only because the machine is busy, the wait holds the rate.
#pragma once

#include "platform/d3d8.h"

#include <chrono>

namespace platform::d3d8 {

class FramePacer {
public:
    // interval: the device's presentation interval; refreshHz: the display's
    // rate, 0 when unknown (60 then).
    FramePacer(UINT interval, UINT refreshHz);

    // Call outside any lock: it may sleep for up to one period.
    void BeforeSwap();

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period;
    Clock::time_point lastStart{};
    bool started = false;
};

// False while a test has switched pacing off.
bool PresentPacingEnabled();

}  // namespace platform::d3d8
