// COM's start and end per thread as counters, and the one in-process class
// the game creates (the filter graph).
#include "platform/com.h"
#include "platform/com/audio_internal.h"
#include "platform/dshow.h"
#include "platform/mixer/AudioOutput.h"
#include "platform/testing.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {
// CoInitialize calls of this thread not yet balanced; CoCreateInstance refuses to work while it is
// 0.
thread_local int threadCount = 0;
// The sum over all threads, atomic because they change it concurrently. The audio output is held
// while it is above 0.
std::atomic<int> processCount{0};
}  // namespace

HRESULT CoInitialize(LPVOID) {
    // S_OK is 0, so only a requested failure enters the branch. It returns before either count
    // changes, so such a call must not be balanced.
    if (HRESULT failure = platform::internal::InjectedFailure("CoInitialize")) return failure;
    if (processCount++ == 0) platform::mixer::HoldOutput(true);
    return threadCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Unbalanced calls change nothing, so one extra cannot end COM for the others.
    if (threadCount == 0) return;
    --threadCount;
    // With two threads initialised once each, the first to leave brings the count to 1 and the
    // output stays held; the second brings it to 0 and lets go.
    if (--processCount == 0) platform::mixer::HoldOutput(false);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (threadCount == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (HRESULT failure = platform::internal::InjectedFailure("CoCreateInstance")) return failure;
    // The context must include the in-process bit: CLSCTX_ALL (7) passes, CLSCTX_LOCAL_SERVER (4)
    // alone ends in REGDB_E_CLASSNOTREG.
    if (clsid == CLSID_FilterGraph && (context & CLSCTX_INPROC_SERVER)) return platform::internal::CreateFilterGraph(iid, object);
    return REGDB_E_CLASSNOTREG;
}

namespace platform::internal {

namespace {
// Must be held around every use of Failures(), which hands out a bare reference.
std::mutex failureMutex;
std::map<std::string, HRESULT>& Failures() {
    static std::map<std::string, HRESULT> failures;
    return failures;
}
}  // namespace

// The entry is not used up: each call of that name fails until ClearAudioFailures or a new result.
HRESULT InjectedFailure(const char* call) {
    std::lock_guard<std::mutex> lock(failureMutex);
    auto found = Failures().find(call);
    return found == Failures().end() ? S_OK : found->second;
}

}  // namespace platform::internal

namespace platform::testing {

void FailAudioCall(const char* call, HRESULT result) {
    std::lock_guard<std::mutex> lock(internal::failureMutex);
    internal::Failures()[call] = result;
}

void ClearAudioFailures() {
    std::lock_guard<std::mutex> lock(internal::failureMutex);
    internal::Failures().clear();
}

int ComInitCount() { return threadCount; }

}  // namespace platform::testing
