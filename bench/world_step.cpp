// The world's fixed steps on the generated large map: a thousand armed
// objects of two sides in a standing fight, and two armies of 250 to 2,000
// units a side that walk their paths across the map toward each other, meet
// and fight. Each gives the 0.02 s step (objects, effects and shots in
// flight) and the low-frequency step (path following, target searches,
// aiming, firing); the armies also the process's peak memory.
#include "particles/cParticleEngine.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathFinder.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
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

// Two owners that the objects tell apart by address; nothing asks them anything.
alignas(16) unsigned char ownerTokens[2][16];
RTSPlayer* Owner(int side) { return reinterpret_cast<RTSPlayer*>(&ownerTokens[side][0]); }

// One object of a one-tile type on tile (x, y) facing the heading.
RTSGameObject* Place(RTSGameLevel& level, int type, int x, int y, int side, float heading) {
    RTSGameObject* object = level.objectManager->CreateInstance(type);
    if (!object) return nullptr;
    const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
    object->SetArea(tx, static_cast<unsigned short>(tx + 1), ty, static_cast<unsigned short>(ty + 1));
    object->SetPos(x + 0.5f, y + 0.5f, 0.0f);
    object->SetPlayer(Owner(side));
    object->direction = object->weapon_direction = object->desired_weapon_direction = heading;
    object->ready = true;
    level.AddObject(object);
    return object;
}

void Discard(RTSGameLevel& level, RTSGameObject* object) {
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

// The large map with the data set's object types and two owners registered.
std::unique_ptr<RTSGameLevel> LoadLevel(std::string* error) {
    const std::filesystem::path root = DataSetRoot();
    if (!std::filesystem::exists(root / "data" / "maps" / "large.lev")) {
        *error = "no data set; build the dataset target first";
        return nullptr;
    }
    std::filesystem::current_path(root);
    auto level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
    if (!level->D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr) || !level->LoadData() ||
        !level->LoadFromFile("large")) {
        *error = "the large map or the object types did not load";
        return nullptr;
    }
    RTSGameObjectManager& manager = *level->objectManager;
    manager.RegisterPlayer(Owner(0), false);
    manager.RegisterPlayer(Owner(1), false);
    return level;
}

std::unique_ptr<RTSGameLevel> MakeWorld(std::string* error) {
    std::unique_ptr<RTSGameLevel> level = LoadLevel(error);
    if (!level) return nullptr;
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
    for (int step = 0; step < kWarmUpSteps; ++step) {
        if (step % 5 == 0) level->LowFrequencyUpdate();
        level->Update(0.02f);
    }
    return level;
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
    std::unique_ptr<RTSGameLevel> level = MakeWorld(&error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    int step = 0;
    Load load;
    for (auto _ : state) {
        // Keep the fight going without timing the slow step.
        if (++step % 5 == 0) {
            state.PauseTiming();
            level->LowFrequencyUpdate();
            state.ResumeTiming();
        }
        level->Update(0.02f);
        load.Add(*level);
    }
    Report(state, *level, load);
}
BENCHMARK(WorldStep)->Unit(benchmark::kMicrosecond);

void LowFrequencyStep(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RTSGameLevel> level = MakeWorld(&error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    Load load;
    for (auto _ : state) {
        level->LowFrequencyUpdate();
        load.Add(*level);
        // The five fixed steps between two slow ones, untimed.
        state.PauseTiming();
        for (int i = 0; i < 5; ++i) level->Update(0.02f);
        state.ResumeTiming();
    }
    Report(state, *level, load);
}
BENCHMARK(LowFrequencyStep)->Unit(benchmark::kMicrosecond);

// ----- Two armies on the march ----------------------------------------------------

// Side 0 gathers in the west band, side 1 in the east one; each unit walks
// to where its opposite number started, two tiles apart in rows and columns.
constexpr int kWestFrom = 40, kWestTo = 100, kEastFrom = 156, kEastTo = 216;
// Steps timed per run, 40 s of play: the march, the meeting and the fight.
constexpr int kArmySteps = 2000;

// The armed one-tile unit types.
std::vector<int> ArmedUnitTypes(RTSGameLevel& level) {
    RTSGameObjectManager& manager = *level.objectManager;
    std::vector<int> types;
    for (int t = 0; t < manager.GetNumTypes(); ++t) {
        TypeInfo* info = manager.GetInfo(t);
        if (info->weapon.fire_type.empty() || info->dimensions.x != 1 || info->dimensions.y != 1) continue;
        RTSGameObject* probe = manager.CreateInstance(t);
        if (dynamic_cast<RTSUnit*>(probe) && info->speed > 0) types.push_back(t);
        manager.DeleteInstance(probe);
    }
    return types;
}

std::unique_ptr<RTSGameLevel> MakeArmies(int perSide, std::string* error) {
    std::unique_ptr<RTSGameLevel> level = LoadLevel(error);
    if (!level) return nullptr;
    RTSGameObjectManager& manager = *level->objectManager;
    // Damage is dealt, but nobody dies while it is measured.
    for (int t = 0; t < manager.GetNumTypes(); ++t) manager.GetInfo(t)->hp = 1 << 30;
    const std::vector<int> types = ArmedUnitTypes(*level);
    if (types.empty()) {
        *error = "no armed one-tile unit types";
        return nullptr;
    }
    const int n = static_cast<int>(level->mapSize);
    std::vector<RTSUnit*> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int from = side == 0 ? kWestFrom : kEastFrom, to = side == 0 ? kWestTo : kEastTo;
        for (int y = 4; y < n - 4 && static_cast<int>(sides[side].size()) < perSide; y += 2)
            for (int x = from; x < to && static_cast<int>(sides[side].size()) < perSide; x += 2) {
                const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
                if (level->GetTileStatus(tx, ty) || !level->IsDryArea(tx, tx + 1, ty, ty + 1, nullptr)) continue;
                const int type = types[sides[side].size() % types.size()];
                auto* unit = dynamic_cast<RTSUnit*>(Place(*level, type, x, y, side, side == 0 ? 0.0f : 180.0f));
                if (unit) sides[side].push_back(unit);
            }
        if (static_cast<int>(sides[side].size()) < perSide) {
            *error = "the map had room for " + std::to_string(sides[side].size()) + " units a side only";
            return nullptr;
        }
    }
    // Everyone marches on the tile the opposite number started on.
    for (int side = 0; side < 2; ++side)
        for (size_t i = 0; i < sides[side].size(); ++i) {
            RTSUnit* unit = sides[side][i];
            const RTSUnit* opposite = sides[1 - side][i];
            const auto gx = static_cast<unsigned short>(opposite->Area.X1), gy = static_cast<unsigned short>(opposite->Area.Y1);
            if (!level->pathFinder.GeneratePath(unit, gx, gy)) continue;
            level->pathFinder.Activate(unit);
            unit->SetMode(RTSUnit::ATTACK_MOVE);
        }
    return level;
}

// Walking units: those with an active path cursor.
int Walking(RTSGameLevel& level) {
    int count = 0;
    for (const PathLocation* location : level.pathFinder.locations) count += location->active ? 1 : 0;
    return count;
}

long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// range(0): units a side. The fixed steps are timed one by one: the 0.02 s
// step of the four between two slow ones, and the slow one with its own step.
void Armies(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RTSGameLevel> level = MakeArmies(static_cast<int>(state.range(0)), &error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    double stepSeconds = 0, slowSeconds = 0, walking = 0, engaged = 0;
    int steps = 0, slowSteps = 0;
    Load load;
    for (auto _ : state) {
        for (int step = 0; step < kArmySteps; ++step) {
            const auto started = Clock::now();
            const bool slow = step % 5 == 0;
            if (slow) level->LowFrequencyUpdate();
            level->Update(0.02f);
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            if (slow) {
                slowSeconds += seconds;
                ++slowSteps;
            } else {
                stepSeconds += seconds;
                ++steps;
            }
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
    state.counters["units"] = level->objectManager->GetNumObjects();
    state.counters["walking"] = walking / samples;
    state.counters["engaged"] = engaged / samples;
    state.counters["shots"] = load.shots / samples;
    state.counters["effects"] = load.effects / samples;
    state.counters["step_us"] = 1e6 * stepSeconds / steps;
    state.counters["slow_step_us"] = 1e6 * slowSeconds / slowSteps;
    state.counters["us_per_unit_step"] = 1e6 * (stepSeconds + slowSeconds) / (steps + slowSteps) /
                                         level->objectManager->GetNumObjects();
    state.counters["peak_MiB"] = static_cast<double>(PeakMemoryKiB()) / 1024.0;
}
// From small to large, so that each run's peak memory is its own.
BENCHMARK(Armies)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
