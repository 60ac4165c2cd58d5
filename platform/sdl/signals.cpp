/*
 * Turns SIGINT and SIGTERM into a flag that is set in the handler and polled through
 * TakeQuitSignal, with the earlier handlers saved on installing and put back on removal.
 */
#include "platform/internal.h"
#include "platform/sdl/sdl_shared.h"

#include <atomic>
#include <csignal>

namespace platform::sdl {

namespace {
std::atomic<bool> quitSignalled{false};
bool handlersInstalled = false;
struct sigaction previousInt, previousTerm;

void OnQuitSignal(int) { quitSignalled.store(true); }
}  // namespace

// Reads and clears in one step, so a signal arriving in between is not lost.
bool TakeQuitSignal() { return quitSignalled.exchange(false); }

}  // namespace platform::sdl

namespace platform::internal {

void InstallQuitSignalHandlers() {
    // Installing twice would save our own handler as the previous one.
    if (sdl::handlersInstalled) return;
    struct sigaction action {};
    action.sa_handler = sdl::OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the process at once, should the quit path hang.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &sdl::previousInt);
    sigaction(SIGTERM, &action, &sdl::previousTerm);
    sdl::handlersInstalled = true;
}

void RemoveQuitSignalHandlers() {
    if (!sdl::handlersInstalled) return;
    sigaction(SIGINT, &sdl::previousInt, nullptr);
    sigaction(SIGTERM, &sdl::previousTerm, nullptr);
    sdl::handlersInstalled = false;
    // A signal not yet taken must not show up after a later install.
    sdl::quitSignalled.store(false);
}

}  // namespace platform::internal
