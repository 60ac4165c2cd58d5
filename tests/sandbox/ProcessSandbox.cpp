// CTest runs every test case as its own process, many at once, in one working
// folder per test binary. Files the game writes into its working folder (the
// log, saved games) would then collide; each process gets a folder of its own,
// and runs on SDL's headless drivers unless told otherwise.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ProcessSandbox {
public:
    ProcessSandbox() {
        // Headless whatever the runner passes on: ctest hands the discovered
        // tests only the first entry of their environment list.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::error_code ec;
        std::filesystem::path base = std::filesystem::current_path(ec);
        if (ec) return;
        std::string pattern = (base / "proc-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        std::filesystem::current_path(dir_, ec);
        if (ec) dir_.clear();
    }
    ~ProcessSandbox() {
        if (dir_.empty() || getenv("TESS_KEEP_TEST_DIRS")) return;
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::path(dir_).parent_path(), ec);
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

// Constructed before any test runs, destroyed after the last.
ProcessSandbox sandbox;

}  // namespace
