// A whole in-game frame of the campaign's large mission at 1024 x 768 on the
// OpenGL renderer (llvmpipe without a GPU): the world steps that fall due in
// a frame at 60 frames a second, then the drawing of the world and the HUD,
// then the present. Reports frames per second and each stage's share.
#include "game/GameShell.h"
#include "game/GameStateInGame.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

constexpr unsigned int kWidth = 1024, kHeight = 768;

// The data set of the build tree this benchmark was built in (<build>/bench/..).
std::filesystem::path DataSetRoot() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "dataset";
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void InGameFrame(benchmark::State& state) {
    std::filesystem::current_path(DataSetRoot());
    Logger::Initialise("/dev/null", Logger::PLAIN);
    platform::testing::AdapterDesc adapter;
    adapter.modes = {{kWidth, kHeight, 60, D3DFMT_X8R8G8B8}};
    adapter.desktop = {kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    adapter.workArea = {0, 0, LONG(kWidth), LONG(kHeight)};
    platform::testing::SetAdapters({adapter});
    platform::testing::SetRenderer(platform::testing::Renderer::OpenGL);
    d3d = new D3DClass(nullptr, SW_SHOW, WndProc, MAKEINTRESOURCE(32512), nullptr, "Tessarandel", false, 300, 200);
    if (d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f) != 0) {
        state.SkipWithError("no device");
        DeInit();
        return;
    }
    PRS = CreatePrimitiveRenderStack(d3d, 0);
    GameState::TheGameSession.savedGameFile = "data\\campaign\\mission_3.sav";
    auto* mission = new GameStateInGame(keys, d3d, PRS, nullptr, nullptr, nullptr);
    CurrentState = mission;
    if (!mission->LoadStart() || !mission->LoadContinue() || !mission->LoadComplete() || !mission->Begin()) {
        state.SkipWithError("the mission did not load");
        DeInit();
        return;
    }
    double world = 0, draw = 0, present = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        mission->Update(1.0f / 60.0f);
        world += Seconds(t);
        t = std::chrono::steady_clock::now();
        d3d->BeginScene(0);
        d3d->SetViewPort(0, 0, kWidth, kHeight, 0);
        d3d->Clear(0, 0);
        mission->Render();
        d3d->EndScene(0);
        draw += Seconds(t);
        t = std::chrono::steady_clock::now();
        d3d->Present(0);
        present += Seconds(t);
        ++frames;
    }
    const double total = world + draw + present;
    state.counters["fps"] = frames / total;
    state.counters["world_share"] = world / total;
    state.counters["draw_share"] = draw / total;
    state.counters["present_share"] = present / total;
    state.counters["game_s"] = mission->time;
    DeInit();
    platform::testing::ResetAdapters();
}
BENCHMARK(InGameFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
