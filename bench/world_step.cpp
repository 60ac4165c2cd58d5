// The world's fixed steps with a thousand objects of two sides facing each
// other on the generated large map: the 0.02 s step (objects, effects and
// shots in flight) and the low-frequency step (aiming, firing, orders).
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;

// The data set of the build tree this benchmark was built in (<build>/bench/..).
std::filesystem::path DataSetRoot() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "dataset";
}

// Two owners that the objects tell apart by address; nothing asks them anything.
alignas(16) unsigned char ownerTokens[2][16];
RTSPlayer* Owner(int side) { return reinterpret_cast<RTSPlayer*>(&ownerTokens[side][0]); }

// Places one object of the type with (x, y) its first tile, when its
// footprint is free and dry.
bool TryPlace(RTSGameLevel& level, int type, int x, int y, int side) {
    RTSGameObjectManager& manager = *level.objectManager;
    const TypeInfo* info = manager.GetInfo(type);
    const auto x1 = static_cast<unsigned short>(x), y1 = static_cast<unsigned short>(y);
    const auto x2 = static_cast<unsigned short>(x + info->dimensions.x);
    const auto y2 = static_cast<unsigned short>(y + info->dimensions.y);
    if (level.GetAreaTileStatus(x1, x2, y1, y2) || !level.IsDryArea(x1, x2, y1, y2, nullptr)) return false;
    RTSGameObject* object = manager.CreateInstance(type);
    if (!object) return false;
    object->SetArea(x1, x2, y1, y2);
    object->SetPos(x + info->dimensions.x / 2.0f, y + info->dimensions.y / 2.0f, 0.0f);
    object->SetPlayer(Owner(side));
    object->ready = true;
    level.AddObject(object);
    return true;
}

// Side 0 west of the middle column, side 1 east of it, in rows two tiles
// apart, with every armed type taking its turn.
std::unique_ptr<RTSGameLevel> MakeWorld(std::string* error) {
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
    std::vector<int> armed;
    for (int t = 0; t < manager.GetNumTypes(); ++t) {
        TypeInfo* info = manager.GetInfo(t);
        // Enough health that the count stays the same while it is measured.
        info->hp = 1 << 30;
        if (!info->weapon.fire_type.empty()) armed.push_back(t);
    }
    if (armed.empty()) {
        *error = "no armed types";
        return nullptr;
    }
    const int n = static_cast<int>(level->mapSize), middle = n / 2;
    int placed = 0, next = 0;
    for (int y = 4; y < n - 8 && placed < kObjects; y += 2) {
        for (int dx = 1; dx < middle - 8 && placed < kObjects; dx += 2) {
            for (int side = 0; side < 2 && placed < kObjects; ++side) {
                const int x = side == 0 ? middle - 1 - dx - 2 : middle + dx;
                const int type = armed[static_cast<size_t>(next) % armed.size()];
                if (TryPlace(*level, type, x, y, side)) {
                    ++placed;
                    ++next;
                }
            }
        }
    }
    if (placed < kObjects) {
        *error = "the map had room for " + std::to_string(placed) + " objects only";
        return nullptr;
    }
    // Let the sides find each other and fill the air with shots.
    for (int step = 0; step < 100; ++step) {
        if (step % 5 == 0) level->LowFrequencyUpdate();
        level->Update(0.02f);
    }
    return level;
}

void Report(benchmark::State& state, RTSGameLevel& level) {
    state.counters["objects"] = level.objectManager->GetNumObjects();
    state.counters["shots"] = static_cast<double>(level.activeProjectiles.size());
}

void WorldStep(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RTSGameLevel> level = MakeWorld(&error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Keep the shots coming without timing the slow step.
        if (++step % 5 == 0) {
            state.PauseTiming();
            level->LowFrequencyUpdate();
            state.ResumeTiming();
        }
        level->Update(0.02f);
    }
    Report(state, *level);
}
BENCHMARK(WorldStep)->Unit(benchmark::kMicrosecond);

void LowFrequencyStep(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RTSGameLevel> level = MakeWorld(&error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        level->LowFrequencyUpdate();
        // The five fixed steps between two slow ones, untimed.
        state.PauseTiming();
        for (int i = 0; i < 5; ++i) level->Update(0.02f);
        state.ResumeTiming();
    }
    Report(state, *level);
}
BENCHMARK(LowFrequencyStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
