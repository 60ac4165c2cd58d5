/*
 * Starts child programs, waits for them and turns their end into an exit code or a negative
 * number. The game, the X server and xdotool take the same way: an environment is built from this
 * process's own with some entries replaced, then a program is spawned with it. The game is polled
 * until it ends or its deadline passes; the X server lives from the display's constructor to its
 * destructor; an xdotool run is waited for at once. The display's name, read from the server
 * through a pipe, ties the game and xdotool to that server.
 */
#include "tests/game/ExecutableRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The environment of this process with the entries given replacing those of
// the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // The child unloads the graphics drivers before its leak report, so
        // their allocations can no longer be named or suppressed; the game's
        // own allocations are checked by the in-process runs.
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) entry += ":detect_leaks=0";
        bool replaced = false;
        // The name is compared with its '=': "DISPLAY=:5" replaces "DISPLAY=:0" but leaves
        // "DISPLAYS=1". An entry given must hold a '=', as npos + 1 wraps to 0 and the empty
        // prefix then matches every inherited variable.
        for (const std::string& e2 : entries) replaced |= entry.rfind(e2.substr(0, e2.find('=') + 1), 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), entries.begin(), entries.end());
    return environment;
}

// Starts a program found on the path; its id, or -1. A quiet one's standard
// output goes nowhere.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            bool quiet = false) {
    // The spawn call wants pointers to writable characters, so the strings are copied; the copies
    // must live until it returns, as argv and envp point into them.
    std::vector<std::string> args = arguments, env = environment;
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Carried out in the child alone, so this process keeps its own output.
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

bool OnPath(const char* program) {
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A failed Spawn's -1 is turned away first: waitpid would take it as "any child" and might collect
// the X server instead.
int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void ExpectLinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want;
        // Steps past the matched line, so that one log line cannot serve two expected entries.
        ++at;
    }
}

void ExpectClosedCleanly(const std::vector<std::string>& lines) {
    // Also keeps size() - 2 from wrapping below zero.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "*****************Opened a log file*****************");
    EXPECT_EQ(lines[lines.size() - 2], "MemLogger::Report - 0 elements stored");
    EXPECT_EQ(lines.back(), "*******************Closing log file...");
}

// Besides the exit code and -1 it gives -2 when the program did not start and -3 when a signal
// ended it.
int RunExecutable(const std::vector<std::string>& arguments, int timeoutSeconds, const RunOptions& options) {
    std::vector<std::string> argv = {TESS_EXE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = Spawn(argv, EnvironmentWith(options.environment));
    if (pid < 0) return -2;
    const auto started = std::chrono::steady_clock::now();
    auto deadline = started + std::chrono::seconds(timeoutSeconds);
    bool stopSent = false;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        bool stop = options.stopAfterSeconds > 0.0 && seconds > options.stopAfterSeconds;
        if (options.whileRunning && !stopSent) stop |= options.whileRunning(seconds);
        // Sent once; the deadline is not moved, so the program has the rest of its time to close.
        if (stop && !stopSent) {
            kill(pid, SIGTERM);
            stopSent = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

VirtualXDisplay::VirtualXDisplay() {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return;
    // The server takes a display number no other server has (tests run side
    // by side) and writes it to the pipe once it accepts connections.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    server = Spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                    "tcp"},
                   EnvironmentWith({}));
    // With this copy closed, a server that dies leaves no writer, and the read below sees the end
    // of the pipe instead of waiting.
    close(pipeEnds[1]);
    std::string number;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    // The ten seconds count for each character, not for the whole number.
    while (server > 0 && poll(&readable, 1, 10000) == 1) {
        char c;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(pipeEnds[0]);
    ready = !number.empty();
    name = ":" + number;
}

VirtualXDisplay::~VirtualXDisplay() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    Wait(server);
}

std::vector<std::string> VirtualXDisplay::GameEnvironment() const {
    return {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
}

int VirtualXDisplay::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Wait(Spawn(argv, EnvironmentWith({"DISPLAY=" + name}), true));
}
