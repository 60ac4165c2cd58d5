#include "platform/win32.h"

#include <string>

namespace platform {

int RunWinMain(int argc, char** argv, int(WINAPI* entry)(HINSTANCE, HINSTANCE, LPSTR, int)) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return entry(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}

}  // namespace platform
