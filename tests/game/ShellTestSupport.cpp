/*
 * Gives tests a private working folder, a small windowed display and injected mouse input, all
 * acting on process-wide state: the working directory, the shell's globals and the platform's
 * adapter list. Constructors set that state up and destructors put it back, so these objects must
 * be destroyed in the reverse order of their making. Clicks go through the platform's event queue
 * and need the main window that ShellDisplay creates.
 */
#include "tests/game/ShellTestSupport.h"

#include "engine/D3DClass.h"
#include "gui/GUIWindow.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

ScopedGameFolder::ScopedGameFolder(bool withData) {
    previous = fs::current_path().string();
    std::string pattern = (fs::current_path() / "run-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer with the name it made. On failure path stays empty,
    // which tells the destructor that there is nothing to undo.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a folder under " << previous;
        return;
    }
    path = pattern;
    if (withData) {
        std::error_code error;
        fs::create_directory_symlink(fs::path(TESS_DATA_SET_DIR) / "data", fs::path(path) / "data", error);
        EXPECT_FALSE(error) << error.message();
    }
    fs::current_path(path);
}

ScopedGameFolder::~ScopedGameFolder() {
    if (path.empty()) return;
    // The process leaves the folder before it is deleted, so later relative paths still resolve.
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(path, error);  // removes the data link, not the data set
}

std::string ScopedGameFolder::ReadFile(const char* name) const {
    std::ifstream in(fs::path(path) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ScopedGameFolder::WriteFile(const char* name, const std::vector<unsigned char>& bytes) const {
    std::ofstream out(fs::path(path) / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ShellDisplay::ShellDisplay() {
    platform::testing::AdapterDesc adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {kWidth, kHeight, 60, D3DFMT_X8R8G8B8}};
    adapter.desktop = {kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    adapter.workArea = {0, 0, LONG(kWidth), LONG(kHeight)};
    // The adapters and renderer are chosen before D3DClass is built, so that it finds this made-up
    // display.
    platform::testing::SetAdapters({adapter});
    platform::testing::SetRenderer(platform::testing::Renderer::OpenGL);

    d3d = new D3DClass(nullptr, SW_SHOW, WndProc, MAKEINTRESOURCE(32512), nullptr, "Tessarandel", false, 300, 200);
    // Windowed: the device takes the desktop's mode, whatever index is given.
    ready = d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f) == 0;
    if (ready) PRS = CreatePrimitiveRenderStack(d3d, 0);
}

ShellDisplay::~ShellDisplay() {
    // The device goes first, while the adapters it was made on are still in place.
    DeInit();
    platform::testing::ResetAdapters();
    platform::testing::SetRenderer(platform::testing::Renderer::Default);
}

void DispatchMessages() {
    platform::testing::PumpEvents();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void InjectButton(bool down, float x, float y) {
    HWND window = d3d->GetMainWindow();
    RECT client{};
    GetClientRect(window, &client);
    const int px = int(x * float(client.right - client.left));
    // GUI y runs upwards and window y downwards: 0.25 in a client area 256 high becomes pixel row
    // 192.
    const int py = int((1.0f - y) * float(client.bottom - client.top));
    platform::testing::InjectMouseButton(window, 0, down, px, py);
    DispatchMessages();
}

void InjectClick(float x, float y) {
    // Each half is dispatched before the next is injected, so the press has been handled when the
    // release arrives.
    InjectButton(true, x, y);
    InjectButton(false, x, y);
}

void ClickCentreOf(const GUIWindow* window) {
    InjectClick(window->screenX + window->screenWidth / 2, window->screenY + window->screenHeight / 2);
}

void TakeThroughLoadSteps(GameState* state) {
    state->LoadStart();
    state->LoadContinue();
    state->LoadComplete();
    state->Begin();
}

std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last mark counts as a line too: "a<br>b" gives a and b, while "a<br>" gives
    // only a.
    for (size_t end; (end = text.find("<br>", start)) != std::string::npos; start = end + 4)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}
