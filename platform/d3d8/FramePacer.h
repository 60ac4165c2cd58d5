// Keeps a device from presenting more frames than its display shows. Where
// the swap itself waits for the display's retrace, the pacer leaves it be;
// where it does not (no vertical sync offered: the offscreen driver, a
// virtual X server, the null renderer, an immediate interval), the next
// present waits until a refresh period has gone by since the last one began.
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
    void AfterSwap();

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period;
    Clock::time_point lastStart{};
    bool started = false;
    // The last swap took half a period or more: the display paced it.
    bool displayWaited = false;
};

// False while a test has switched pacing off.
bool PresentPacingEnabled();

}  // namespace platform::d3d8
