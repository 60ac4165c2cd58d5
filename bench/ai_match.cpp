// A headless match from the data set's starting position on the large map:
// its computer side (Robot) left with its HQ alone, and two more (Pirate,
// Zombie) with their HQs, against a first player that does nothing. Each
// iteration is one low-frequency step (five world steps); the time measured
// is what the players' Think took in it. The milestones of each side (game
// seconds of its first mine, factory, Energium, unit and attack) and the
// first damage to the first player's buildings are printed at the end.
#include "tests/support/HeadlessMatch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace headless;

// Ten minutes of game time.
constexpr int kLowFrequencySteps = 6000;

// The data set of the build tree this benchmark was built in (<build>/bench/..).
std::filesystem::path DataSetRoot() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "dataset";
}

void PrintMilestones(const HeadlessMatch& match) {
    const char* names[] = {"", "robot", "pirate", "zombie"};
    for (size_t i = 1; i < 4; ++i) {
        const Milestones m = match.MilestonesOf(i);
        std::printf("%-7s mine %6.1f  factory %6.1f  energium %6.1f  unit %6.1f  attack %6.1f (s)\n", names[i],
                    m.minePlaced, m.factoryPlaced, m.mined, m.unit, m.attack);
    }
    std::printf("first player's buildings damaged at %.1f s\n", match.FirstPlayerDamagedAt());
}

void ComputerSidesThink(benchmark::State& state) {
    HeadlessMatch match;
    std::string error;
    // The other two start sites of the map, as the starting position lays them out.
    if (!match.Load(DataSetRoot(), "large", &error) || !match.AddOpponent({"pirate", 3, 219, 35, 208, 24}, &error) ||
        !match.AddOpponent({"zombie", 4, 35, 219, 24, 208}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    match.KeepOnlyHQ(1);
    for (auto _ : state) {
        const double before = match.ThinkSeconds();
        for (int i = 0; i < 5; ++i) match.Step();
        state.SetIterationTime(match.ThinkSeconds() - before);
    }
    state.counters["think_us_per_world_step"] = match.ThinkSeconds() * 1e6 / static_cast<double>(match.Steps());
    state.counters["objects"] = match.Manager()->GetNumObjects();
    state.counters["game_s"] = match.Seconds();
    PrintMilestones(match);
}
BENCHMARK(ComputerSidesThink)->UseManualTime()->Iterations(kLowFrequencySteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
