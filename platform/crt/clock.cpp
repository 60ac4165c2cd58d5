/*
 * Supplies the millisecond tick count, from the steady clock unless a replacement function is
 * installed; the setter and the reader share that function under one mutex.
 */
#include "platform/testing.h"
#include "platform/win32.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace {
std::mutex sourceMutex;
std::shared_ptr<std::function<DWORD()>> tickSource;
}  // namespace

DWORD GetTickCount() {
    std::shared_ptr<std::function<DWORD()>> source;
    {
        // The copy keeps the function alive and lets it run unlocked, so it may itself call
        // SetTickSource without deadlock.
        std::lock_guard<std::mutex> lock(sourceMutex);
        source = tickSource;
    }
    if (source) return (*source)();
    // The steady clock counts from boot on Linux, as the original's count does.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return (DWORD)(uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

namespace platform::testing {

void SetTickSource(std::function<DWORD()> source) {
    std::lock_guard<std::mutex> lock(sourceMutex);
    tickSource = source ? std::make_shared<std::function<DWORD()>>(std::move(source)) : nullptr;
}

}  // namespace platform::testing
