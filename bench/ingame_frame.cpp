// A whole in-game frame of the campaign's large mission at 1024 x 768 on the
// OpenGL renderer (llvmpipe without a GPU): the world steps that fall due in
// a frame at 60 frames a second, then the drawing of the world and the HUD,
// then the present. Reports frames per second and each stage's share. With
// an argument of 10, ten of the player's units are shown in a squadron on
// the control panel, each patrolling a path, so the frame also draws their
// boxes, health bars and paths.
#include "game/GameShell.h"
#include "game/GameStateInGame.h"
#include "game/hud/ControlPanelDlg.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "platform/testing.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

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

// The player's units, made at its first factory up to the count when it has fewer.
std::vector<RTSUnit*> OwnUnits(GameStateInGame* mission, size_t count) {
    RTSHumanPlayer* human = mission->humanPlayer;
    RTSGameObjectManager* objects = mission->level->objectManager;
    std::vector<RTSUnit*> units;
    RTSBuilding* factory = nullptr;
    for (int attempt = 0; attempt < 2 && units.size() < count; ++attempt) {
        units.clear();
        for (unsigned int id : human->owned_objects) {
            RTSGameObject* object = objects->GetObject(id);
            if (auto* unit = dynamic_cast<RTSUnit*>(object)) units.push_back(unit);
            auto* building = dynamic_cast<RTSBuilding*>(object);
            if (!factory && building && building->GetTypeInfo() && !building->GetTypeInfo()->constructible.empty())
                factory = building;
        }
        for (size_t i = units.size(); factory && i < count; ++i)
            human->RequestConstructUnit(factory, *factory->GetTypeInfo()->constructible.begin());
    }
    if (units.size() > count) units.resize(count);
    return units;
}

void ShowPatrollingSquadron(GameStateInGame* mission, size_t count) {
    RTSSquadron* squadron = mission->humanPlayer->NewSquadron("Bench");
    const unsigned short size = mission->level->mapSize;
    for (RTSUnit* unit : OwnUnits(mission, count)) {
        squadron->AddUnit(unit);
        const auto x = static_cast<unsigned short>(size - unit->Area.X1 - 1);
        mission->level->pathFinder.GeneratePath(unit, x, unit->Area.Y1);
        mission->level->pathFinder.Activate(unit);
        mission->level->pathFinder.Repeat(unit, true);
        unit->SetMode(3);
    }
    mission->controlPanel->ShowSquadron(squadron);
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
    if (state.range(0) > 0) ShowPatrollingSquadron(mission, size_t(state.range(0)));
    state.counters["selected"] = mission->controlPanel->GetSelectedSquadronData()->Count();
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
BENCHMARK(InGameFrame)->Arg(0)->Arg(10)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
