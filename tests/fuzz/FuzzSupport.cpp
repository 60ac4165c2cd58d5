#include "tests/fuzz/FuzzSupport.h"

#include "engine/Logger.h"
#include "tests/support/HeadlessDevice.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace fuzzsupport {
namespace {

fs::path DataSet() {
    const char* dir = std::getenv("TESS_DATA_DIR");
    return dir && *dir ? fs::path(dir) : fs::path(TESS_DATA_SET_DIR) / "data";
}

// Links every entry of `from` into `to`; folders one level down become real
// folders of links too, so an input written into them stays ours.
void LinkFolder(const fs::path& from, const fs::path& to, int depth) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const fs::path target = to / entry.path().filename();
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        if (entry.is_directory(ec) && depth > 0)
            LinkFolder(entry.path(), target, depth - 1);
        else
            fs::create_symlink(entry.path(), target, ec);
    }
}

}  // namespace

void Setup() {
    static const bool done = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Logger::Initialise("/dev/null", Logger::PLAIN);
        LinkFolder(DataSet(), "data", 1);
        return true;
    }();
    (void)done;
}

void WriteInput(const std::string& gamePath, const uint8_t* data, size_t size) {
    std::string path = gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code ec;
    fs::remove(path, ec);  // a link into the data set is replaced, never written through
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

IDirect3DDevice8* Device() {
    static HeadlessDevice* device = [] {
        Setup();
        return new HeadlessDevice();  // kept for the whole run
    }();
    return device->device;
}

}  // namespace fuzzsupport
