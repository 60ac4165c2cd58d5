#include "platform/d3d8/FramePacer.h"
#include "platform/testing.h"

#include <atomic>
#include <thread>

namespace platform::d3d8 {

namespace {
std::atomic<bool> pacing{true};
// A test's clock, set only while no device presents.
testing::PresentClock testClock;

std::chrono::steady_clock::time_point Now() {
    return testClock.now ? testClock.now() : std::chrono::steady_clock::now();
}
void WaitUntil(std::chrono::steady_clock::time_point when) {
    if (testClock.waitUntil)
        testClock.waitUntil(when);
    else
        std::this_thread::sleep_until(when);
}
}  // namespace

bool PresentPacingEnabled() { return pacing.load(std::memory_order_relaxed); }

FramePacer::FramePacer(UINT interval, UINT refreshHz) {
    const UINT hz = refreshHz ? refreshHz : 60;
    const UINT frames = interval == D3DPRESENT_INTERVAL_TWO ? 2 : 1;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / hz));
}

void FramePacer::BeforeSwap() {
    // How long the last swap took says nothing sure about the display: a
    // busy machine makes a swap slow too. Only the time between presents counts.
    if (started && PresentPacingEnabled()) WaitUntil(lastStart + period);
    lastStart = Now();
    started = true;
}

}  // namespace platform::d3d8

namespace platform::testing {

void SetPresentPacing(bool paced) { d3d8::pacing.store(paced, std::memory_order_relaxed); }

void SetPresentClock(PresentClock clock) { d3d8::testClock = std::move(clock); }

}  // namespace platform::testing
