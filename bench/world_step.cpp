// The world's fixed steps on the generated large map with the data set's
// starting position read as a saved game (the human player and the computer
// opponent, their bases and first units): a thousand armed objects of the
// two players in a standing fight, and two armies of 250 to 2,000 units a
// side that walk their paths across the map toward each other, meet and
// fight to the death. Each gives the 0.02 s step (objects, effects and shots
// in flight) and the low-frequency step (path following, target searches,
// aiming, firing, the players' Think); the armies also the median, 99th
// percentile and worst of each kind of step, what a player feels as a
// stutter, and the process's peak memory.
#include "particles/cParticleEngine.h"
#include "tests/support/Armies.h"
#include "tests/support/HeadlessMatch.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathFinder.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;
// Empty rows between two bands of different ranges: more than the longest
// range, so every object's nearest enemy stays its own opponent.
constexpr int kBandGap = 12;
// Steps before timing: longer than the slowest weapon's reload, so every
// weapon has fired and the shots in flight have reached their steady count.
constexpr int kWarmUpSteps = 400;
// First shots spread over this many 100 ms updates, the slowest reload.
constexpr int kStaggerTicks = 41;

// The data set of the build tree this benchmark was built in (<build>/bench/..).
std::filesystem::path DataSetRoot() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "dataset";
}

using armies::Owner;
using armies::Place;

void Discard(RTSGameLevel& level, RTSGameObject* object) {
    Owner(level, object->player)->owned_objects.erase(object->id);
    level.RemoveObject(object);
    level.objectManager->DeleteInstance(object);
}

// Two objects of the type on row y, `gap` tiles apart, each the other's
// target, their first shots put off by a share of the stagger. False, with
// nothing left behind, when a tile of the lane between them is taken or
// wet, or either cannot see the other over the ground.
bool PlaceDuel(RTSGameLevel& level, int type, int x, int y, int gap, bool mirrored, int stagger) {
    const auto x1 = static_cast<unsigned short>(x), x2 = static_cast<unsigned short>(x + gap + 1);
    const auto y1 = static_cast<unsigned short>(y), y2 = static_cast<unsigned short>(y + 1);
    if (level.GetAreaTileStatus(x1, x2, y1, y2) || !level.IsDryArea(x1, x2, y1, y2, nullptr)) return false;
    const int west = mirrored ? 1 : 0;
    RTSGameObject* a = Place(level, type, x, y, west, 0.0f);
    RTSGameObject* b = a ? Place(level, type, x + gap, y, 1 - west, 180.0f) : nullptr;
    if (!b || !level.HasLineOfSight(a, b) || !level.HasLineOfSight(b, a)) {
        if (b) Discard(level, b);
        if (a) Discard(level, a);
        return false;
    }
    a->SetTarget(b);
    b->SetTarget(a);
    // Reloads out of step, so the shots in flight hold a steady count rather
    // than coming in volleys.
    a->time_since_fire = -0.1f * static_cast<float>(stagger % kStaggerTicks);
    b->time_since_fire = -0.1f * static_cast<float>((stagger + kStaggerTicks / 2) % kStaggerTicks);
    // Units keep choosing their target themselves; buildings keep this one.
    a->SetMode(RTSUnit::ENGAGE);
    b->SetMode(RTSUnit::ENGAGE);
    return true;
}

// Duels in rows two tiles apart, one band of rows per weapon range with the
// two fighters range - 1 tiles apart, so that each stays where it stands
// and fires at its nearest enemy as often as it can reload. Along a row the
// duels alternate their sides, so that the nearest tile of a neighbouring
// duel holds a friend.
int PlaceArmies(RTSGameLevel& level, const std::map<int, std::vector<int>>& typesByRange, std::string* error) {
    const int n = static_cast<int>(level.mapSize);
    const int duels = kObjects / 2, bands = static_cast<int>(typesByRange.size());
    int placed = 0, band = 0, y = 4;
    for (const auto& [range, types] : typesByRange) {
        const int gap = range - 1;
        const int quota = (duels - placed) / (bands - band++);
        int made = 0, next = 0;
        for (; y < n - 4 && made < quota; y += 2) {
            for (int slot = 0;; ++slot) {
                const int x = 4 + slot * (gap + 2);
                if (x + gap >= n - 4 || made == quota) break;
                const int type = types[static_cast<size_t>(next) % types.size()];
                if (PlaceDuel(level, type, x, y, gap, slot % 2 == 1, placed + made)) {
                    ++made;
                    ++next;
                }
            }
        }
        placed += made;
        y += kBandGap;
    }
    if (placed < duels) *error = "the map had room for " + std::to_string(2 * placed) + " objects only";
    return 2 * placed;
}

using headless::HeadlessMatch;

// The large map and its starting position, its players registered with the
// level as a saved game registers them; the game's wall clock follows the
// steps.
std::unique_ptr<HeadlessMatch> LoadMatch(std::string* error) {
    const std::filesystem::path root = DataSetRoot();
    if (!std::filesystem::exists(root / "data" / "starts" / "large.xml")) {
        *error = "no data set; build the dataset target first";
        return nullptr;
    }
    auto match = std::make_unique<HeadlessMatch>();
    if (!match->Load(root, "large", error)) return nullptr;
    return match;
}

std::unique_ptr<HeadlessMatch> MakeWorld(std::string* error) {
    std::unique_ptr<HeadlessMatch> match = LoadMatch(error);
    if (!match) return nullptr;
    RTSGameLevel* level = match->Level();
    RTSGameObjectManager& manager = *level->objectManager;
    std::map<int, std::vector<int>> typesByRange;
    for (int t = 0; t < manager.GetNumTypes(); ++t) {
        TypeInfo* info = manager.GetInfo(t);
        // Damage is dealt, but nobody dies while it is measured.
        info->hp = 1 << 30;
        const bool oneTile = info->dimensions.x == 1 && info->dimensions.y == 1;
        // A range of 2 or less would leave no free tile for the shot to leave by.
        if (!info->weapon.fire_type.empty() && oneTile && info->weapon.range > 2 && info->sight >= info->weapon.range)
            typesByRange[info->weapon.range].push_back(t);
    }
    if (typesByRange.empty()) {
        *error = "no armed one-tile types";
        return nullptr;
    }
    if (PlaceArmies(*level, typesByRange, error) < kObjects) return nullptr;
    for (int step = 0; step < kWarmUpSteps; ++step) match->StepAsPlayed();
    return match;
}

// Objects that have a living enemy as their target.
int Engaged(RTSGameLevel& level) {
    int count = 0;
    for (const auto& [id, object] : level.objectManager->GetObjects()) {
        RTSGameObject* target = object->GetTarget();
        if (target && target->player != object->player) ++count;
    }
    return count;
}

// Objects the players have built and no longer own: each forgets an object
// of its own when the death notice reaches it. The difference between two
// counts is the deaths between them.
long Forgotten(const RTSGameLevel& level) {
    long count = 0;
    for (const RTSPlayer* player : level.players)
        count += player->buildings_built + player->units_built - static_cast<long>(player->owned_objects.size());
    return count;
}

// What the world held after each timed step, summed over the steps.
struct Load {
    double shots = 0;
    double effects = 0;
    void Add(const RTSGameLevel& level) {
        shots += static_cast<double>(level.activeProjectiles.size());
        if (level.particleEngine) effects += static_cast<double>(level.particleEngine->GetSystems().size());
    }
};

// Shots in flight and running particle effects are averages over the steps.
void Report(benchmark::State& state, RTSGameLevel& level, const Load& load) {
    state.counters["objects"] = level.objectManager->GetNumObjects();
    state.counters["engaged"] = Engaged(level);
    state.counters["shots"] = benchmark::Counter(load.shots, benchmark::Counter::kAvgIterations);
    state.counters["effects"] = benchmark::Counter(load.effects, benchmark::Counter::kAvgIterations);
}

void WorldStep(benchmark::State& state) {
    std::string error;
    std::unique_ptr<HeadlessMatch> match = MakeWorld(&error);
    if (!match) {
        state.SkipWithError(error.c_str());
        return;
    }
    RTSGameLevel* level = match->Level();
    Load load;
    for (auto _ : state) {
        // Keep the fight going without timing the slow step.
        if (match->Steps() % 5 == 0) {
            state.PauseTiming();
            match->StepAsPlayed();
            state.ResumeTiming();
        }
        match->StepAsPlayed();
        load.Add(*level);
    }
    Report(state, *level, load);
}
BENCHMARK(WorldStep)->Unit(benchmark::kMicrosecond);

void LowFrequencyStep(benchmark::State& state) {
    std::string error;
    std::unique_ptr<HeadlessMatch> match = MakeWorld(&error);
    if (!match) {
        state.SkipWithError(error.c_str());
        return;
    }
    RTSGameLevel* level = match->Level();
    Load load;
    for (auto _ : state) {
        // The four fixed steps between two slow ones, untimed.
        state.PauseTiming();
        while (match->Steps() % 5 != 0) match->StepAsPlayed();
        state.ResumeTiming();
        match->StepAsPlayed();
        load.Add(*level);
    }
    Report(state, *level, load);
}
BENCHMARK(LowFrequencyStep)->Unit(benchmark::kMicrosecond);

// ----- Two armies on the march ----------------------------------------------------

// Steps timed per run, 80 s of play: the march, the meeting of the fronts
// after about 15 s, and the fight, in which units die.
constexpr int kArmySteps = 4000;

// Walking units: those with an active path cursor.
int Walking(RTSGameLevel& level) {
    int count = 0;
    for (const PathLocation* location : level.pathFinder.locations) count += location->active ? 1 : 0;
    return count;
}

// The process's peak resident memory since the last reset (VmHWM).
double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    long kib = usage.ru_maxrss;
    if (std::ifstream status("/proc/self/status"); status) {
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) kib = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return static_cast<double>(kib) / 1024.0;
}

// Starts the peak memory over from what the process holds now, the heap
// freed by earlier runs handed back first, where the kernel allows it;
// otherwise the peak is the process's whole run's.
void ResetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The share q of the durations (seconds) that are at most the result, by
// nearest rank: q = 0.5 the median, 1 the worst. Sorts the durations.
double Quantile(std::vector<double>& seconds, double q) {
    if (seconds.empty()) return 0;
    std::sort(seconds.begin(), seconds.end());
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(seconds.size())));
    return seconds[std::clamp<size_t>(rank, 1, seconds.size()) - 1];
}

// The median, 99th percentile and worst of the durations, in microseconds.
void ReportTicks(benchmark::State& state, const std::string& name, std::vector<double>& seconds) {
    state.counters[name + "_p50_us"] = 1e6 * Quantile(seconds, 0.5);
    state.counters[name + "_p99_us"] = 1e6 * Quantile(seconds, 0.99);
    state.counters[name + "_max_us"] = 1e6 * Quantile(seconds, 1.0);
}

// range(0): units a side. The fixed steps are timed one by one: the 0.02 s
// step of the four between two slow ones, and the slow one with its own step.
void Armies(benchmark::State& state) {
    ResetPeakMemory();
    std::string error;
    std::unique_ptr<HeadlessMatch> match = armies::March(LoadMatch(&error), static_cast<int>(state.range(0)), &error);
    if (!match) {
        state.SkipWithError(error.c_str());
        return;
    }
    RTSGameLevel* level = match->Level();
    const int atStart = level->objectManager->GetNumObjects();
    const long forgottenAtStart = Forgotten(*level);
    using Clock = std::chrono::steady_clock;
    double stepSeconds = 0, slowSeconds = 0, walking = 0, engaged = 0, objects = 0;
    int steps = 0, slowSteps = 0;
    // Every step's duration, for the worst ticks.
    std::vector<double> stepTicks, slowTicks;
    stepTicks.reserve(kArmySteps);
    slowTicks.reserve(kArmySteps / 4);
    Load load;
    for (auto _ : state) {
        for (int step = 0; step < kArmySteps; ++step) {
            const auto started = Clock::now();
            const bool slow = match->StepAsPlayed();
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            if (slow) {
                slowSeconds += seconds;
                ++slowSteps;
                slowTicks.push_back(seconds);
            } else {
                stepSeconds += seconds;
                ++steps;
                stepTicks.push_back(seconds);
            }
            objects += level->objectManager->GetNumObjects();
            if (step % 100 == 0) {
                state.PauseTiming();
                walking += Walking(*level);
                engaged += Engaged(*level);
                load.Add(*level);
                state.ResumeTiming();
            }
        }
    }
    const double samples = static_cast<double>(state.iterations()) * (kArmySteps / 100);
    const double meanObjects = objects / (steps + slowSteps);
    state.counters["objects_start"] = atStart;
    state.counters["objects_end"] = level->objectManager->GetNumObjects();
    state.counters["objects_mean"] = meanObjects;
    state.counters["deaths"] = static_cast<double>(Forgotten(*level) - forgottenAtStart);
    state.counters["walking"] = walking / samples;
    state.counters["engaged"] = engaged / samples;
    state.counters["shots"] = load.shots / samples;
    state.counters["effects"] = load.effects / samples;
    state.counters["step_us"] = 1e6 * stepSeconds / steps;
    state.counters["slow_step_us"] = 1e6 * slowSeconds / slowSteps;
    state.counters["mean_step_us"] = 1e6 * (stepSeconds + slowSeconds) / (steps + slowSteps);
    ReportTicks(state, "step", stepTicks);
    ReportTicks(state, "slow", slowTicks);
    // Against the objects the world held on average, as the fight thins them.
    state.counters["ns_per_object_step"] = 1e9 * (stepSeconds + slowSeconds) / (steps + slowSteps) / meanObjects;
    state.counters["peak_MiB"] = PeakMemoryMiB();
}
// From small to large, so that each run's peak memory is its own even where
// the kernel cannot start it over.
BENCHMARK(Armies)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
