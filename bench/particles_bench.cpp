// The particle engine's share of a world step: emission and motion of many
// shot trails and explosions at once, with the generated settings file.
#include "particles/cParticleEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The data set of the build tree this benchmark was built in (<build>/bench/..).
std::string SettingsFile() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "dataset" / "data" / "GFX" / "PSSettings.txt").string();
}

// range(0) shot trails in flight, with an explosion started every tenth step.
void WorldStep(benchmark::State& state) {
    const std::string settings = SettingsFile();
    if (!std::filesystem::exists(settings)) {
        state.SkipWithError("no data set; build the dataset target first");
        return;
    }
    cParticleEngine engine;
    engine.Init(nullptr, settings.c_str(), nullptr);
    const char* const shots[] = {"Laser", "Plasma", "Cannon", "Missile"};
    for (int i = 0; i < state.range(0); ++i) {
        cPEEmitter* e = engine.Create(shots[i % 4], 0.5f);
        if (e) D3DXMatrixTranslation(&e->transform, float(i % 32), float(i / 32), -1.0f);
    }
    // Let the trails fill up before measuring.
    for (int step = 0; step < 100; ++step) engine.Frame(0.02f);
    int step = 0;
    for (auto _ : state) {
        if (++step % 10 == 0) {
            cPEEmitter* e = engine.Create("Explosion", 0.5f);
            if (e) D3DXMatrixTranslation(&e->transform, float(step % 64), 8.0f, -1.0f);
        }
        engine.Frame(0.02f);
    }
    size_t particles = 0;
    for (const cParticleSystem& system : engine.GetSystems()) particles += size_t(system.GetParticleCount());
    state.counters["particles"] = double(particles);
}
BENCHMARK(WorldStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
