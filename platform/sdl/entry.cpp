/*
 * Runs a WinMain-style entry point: signal handlers and video are set up first and undone in
 * reverse order, and the arguments after the program name are joined with single spaces.
 */
#include "platform/internal.h"
#include "platform/win32.h"

#include <string>

namespace platform {

int RunWinMain(int argc, char** argv, int(WINAPI* entry)(HINSTANCE, HINSTANCE, LPSTR, int)) {
    internal::InstallQuitSignalHandlers();
    internal::EnsureVideo();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int result = entry(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    internal::ShutdownVideo();
    internal::RemoveQuitSignalHandlers();
    return result;
}

}  // namespace platform
