#include "tests/fuzz/FuzzSupport.h"

#include "engine/Logger.h"
#include "platform/testing.h"
#include "platform/win32.h"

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
        const char* log = std::getenv("TESS_FUZZ_LOG");  // a file, to see what a target does
        Logger::Initialise(log && *log ? log : "/dev/null", Logger::PLAIN);
        LinkFolder(DataSet(), "data", 1);
        return true;
    }();
    (void)done;
}

void WriteInput(const std::string& gamePath, const uint8_t* data, size_t size) {
    std::string path = gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code ec;
    // A folder the data set lacks (the save folder) is made, or the reader would see nothing.
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    fs::remove(path, ec);  // a link into the data set is replaced, never written through
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

D3DClass* D3D() {
    static D3DClass* d3d = [] {
        Setup();
        platform::testing::SetRenderer(platform::testing::Renderer::Null);
        platform::testing::AdapterDesc adapter;
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        platform::testing::SetAdapters({adapter});
        auto* made = new D3DClass(nullptr, SW_SHOW, DefWindowProc, nullptr, nullptr, "Tessarandel", false, 300, 200);
        made->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f);
        return made;  // kept for the whole run
    }();
    return d3d;
}

IDirect3DDevice8* Device() { return D3D()->GetDevice(0); }

}  // namespace fuzzsupport
