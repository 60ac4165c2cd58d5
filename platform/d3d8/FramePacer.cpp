#include "platform/d3d8/FramePacer.h"
#include "platform/testing.h"

#include <atomic>
#include <thread>

namespace platform::d3d8 {

namespace {
std::atomic<bool> pacing{true};
}  // namespace

bool PresentPacingEnabled() { return pacing.load(std::memory_order_relaxed); }

FramePacer::FramePacer(UINT interval, UINT refreshHz) {
    const UINT hz = refreshHz ? refreshHz : 60;
    const UINT frames = interval == D3DPRESENT_INTERVAL_TWO ? 2 : 1;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / hz));
}

void FramePacer::BeforeSwap() {
    if (started && !displayWaited && PresentPacingEnabled()) std::this_thread::sleep_until(lastStart + period);
    lastStart = Clock::now();
    started = true;
}

void FramePacer::AfterSwap() { displayWaited = Clock::now() - lastStart >= period / 2; }

}  // namespace platform::d3d8

namespace platform::testing {

void SetPresentPacing(bool paced) { d3d8::pacing.store(paced, std::memory_order_relaxed); }

}  // namespace platform::testing
