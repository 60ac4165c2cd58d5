// Running the game's real executable from a test: its environment, its end
// (by itself, by a signal or by the deadline), a virtual X display with the
// X tools that drive it, and what its log must show.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Each expected line appears, in this order, as the start of a log line.
void ExpectLinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

// The log ends with the registry's report of nothing left and the closing banner.
void ExpectClosedCleanly(const std::vector<std::string>& lines);

struct RunOptions {
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    // Asked to end (SIGTERM, which quits as the window's destruction does) once that long has passed.
    double stopAfterSeconds = 0.0;
    // Called about every 20 ms while the program runs, with the seconds since it started;
    // returning true asks the program to end as stopAfterSeconds does.
    std::function<bool(double)> whileRunning;
};

// Runs the game's executable in the working directory; its exit code, or -1
// when it did not end in time.
int RunExecutable(const std::vector<std::string>& arguments, int timeoutSeconds, const RunOptions& options = {});

// An X server of its own (Xvfb, 1024 x 768) for one test, ended with it.
class VirtualXDisplay {
public:
    VirtualXDisplay();
    ~VirtualXDisplay();
    VirtualXDisplay(const VirtualXDisplay&) = delete;
    VirtualXDisplay& operator=(const VirtualXDisplay&) = delete;

    // True when Xvfb and xdotool are installed and the server is up.
    bool Ready() const { return ready; }
    const std::string& Name() const { return name; }
    // The game's environment for this display: the x11 driver, silent audio.
    std::vector<std::string> GameEnvironment() const;
    // Runs xdotool with these arguments on the display; its exit code.
    int Xdotool(const std::vector<std::string>& arguments) const;

private:
    std::string name;
    pid_t server = -1;
    bool ready = false;
};
