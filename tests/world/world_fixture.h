// A small world for the object and world-step tests: a flat, dry 64 x 64 map
// of 16-tile leaves at height 0, a handful of hand-written object types, and
// a particle engine that knows "Explosion" and the types' fire effects.
//
//   TEST_F(WorldTest, ...) {
//       RTSGameObject* gunner = Place(gunnerType, 10, 10, Red());
//       level->LowFrequencyUpdate();
//       level->Update(0.02f);
//   }
#pragma once

#include "particles/cParticleEngine.h"
#include "tests/support/LogCapture.h"
#include "world/InGameNotice.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSProjectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace worldtest {

// Effects with a short life, so tests can watch them end; "Smoke" emits for ever.
inline const char* const kParticleSettings =
    "Explosion\n"
    "1, 0\n"
    "2, 0.1, 1, 0.05 burst\n"
    "0, 1, 1, 0.5, 0, 0, 1\n"
    "0.2, 0, 1, 0, 0, 0, 1\n"
    "Shell\n"
    "1, 0\n"
    "2, 0.1, 1, 0.05\n"
    "0, 1, 1, 1, 1, 0, 0.5\n"
    "0.2, 0, 1, 1, 1, 0, 0.5\n"
    "Smoke\n"
    "1, 0\n"
    "2, -1, 0, 0.05\n"
    "0, 1, 0.5, 0.5, 0.5, 0, 1\n"
    "0.2, 0, 0.5, 0.5, 0.5, 0, 1\n";

// The same settings without an "Explosion".
inline const char* const kSettingsWithoutExplosion =
    "Shell\n"
    "1, 0\n"
    "2, 0.1, 1, 0.05\n"
    "0, 1, 1, 1, 1, 0, 0.5\n"
    "0.2, 0, 1, 1, 1, 0, 0.5\n";

// Gunner: armed unit; Dummy: unarmed unit; Depot: armed 2 x 2 building;
// Bomber: a unit that may blow itself up with a blast of 400.
inline const char* const kUnitDefinitions = R"(<?xml version="1.0" ?>
<Tessarandel_Unit_List>
  <Tessarandel_Unit name="Gunner" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="100" sight="8" />
    <weapon fire_rate="5" fire_damage="10" fire_type="Shell" fire_speed="10" range="6" />
  </Tessarandel_Unit>
  <Tessarandel_Unit name="Dummy" side="1">
    <dimensions x="1" y="1" z="2" />
    <stats hp="1000" sight="8" />
  </Tessarandel_Unit>
  <Tessarandel_Building name="Depot" side="2">
    <dimensions x="2" y="2" z="2" />
    <stats hp="5000" />
    <weapon fire_type="Shell" range="8" />
  </Tessarandel_Building>
  <Tessarandel_Unit name="Bomber" side="2">
    <dimensions x="1" y="1" z="1" />
    <stats hp="50" self_destruct="1" self_destruct_damage="400" />
  </Tessarandel_Unit>
</Tessarandel_Unit_List>
)";

class WorldTest : public ::testing::Test {
protected:
    static constexpr int kMapSize = 64;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        RTSGameObject::NextObjectID = 1;
        level = std::make_unique<RTSGameLevel>(nullptr, FakeGameState());
        ASSERT_TRUE(level->D3DInit(nullptr, Write("ground.dat", "1\ndata\\textures\\ground.dds\n").c_str(), nullptr));
        manager = level->objectManager;
        ASSERT_NE(manager, nullptr);
        manager->LoadUnitDefinitions(Write("units.xml", kUnitDefinitions).c_str());
        ASSERT_EQ(manager->GetNumTypes(), 4);
        MakeFlatMap(level.get());
        UseParticleSettings(kParticleSettings);
        // The level owns its players, and tells them of every death.
        red = new RTSPlayer(1, level.get());
        blue = new RTSPlayer(2, level.get());
        level->RegisterPlayer(red, false);
        level->RegisterPlayer(blue, false);
    }
    void TearDown() override {
        InGameNotice::ObjectDestroyed = nullptr;
        level.reset();
    }

    // Height 0 everywhere, no leaves drawn; the object indexes sized for the map.
    static void MakeFlatMap(RTSGameLevel* l) {
        l->Init(6, 4, 1.0f, 1.0f);
        l->leafObjects = std::vector<LeafObjectsInfo>(static_cast<size_t>(l->leavesPerSide) * l->leavesPerSide);
        l->occupancy.assign(static_cast<size_t>(kMapSize) * kMapSize, 0);
    }

    void UseParticleSettings(const char* settings) {
        delete level->particleEngine;
        level->particleEngine = new cParticleEngine();
        level->particleEngine->Init(nullptr, Write("particles.txt", settings).c_str(), nullptr);
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    // Players 0 and 1 of the level.
    RTSPlayer* Red() const { return red; }
    RTSPlayer* Blue() const { return blue; }
    // The in-game state is only handed back to the notice's receiver.
    static GameStateInGame* FakeGameState() { return reinterpret_cast<GameStateInGame*>(&playerTokens[2]); }

    // A new object of the type on its footprint with (x, y) the first tile,
    // centred on it, filed by the level.
    RTSGameObject* Place(const char* typeName, int x, int y, RTSPlayer* owner = nullptr) {
        int type = manager->GetType(typeName);
        const TypeInfo* info = manager->GetInfo(type);
        RTSGameObject* object = manager->CreateInstance(type);
        object->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + info->dimensions.x),
                        static_cast<unsigned short>(y), static_cast<unsigned short>(y + info->dimensions.y));
        object->SetPos(x + info->dimensions.x / 2.0f, y + info->dimensions.y / 2.0f, 0.0f);
        object->SetPlayer(owner);
        // A building stands finished, as one that has been built.
        if (auto* building = dynamic_cast<RTSBuilding*>(object)) {
            building->hpbuilt = info->hp;
            building->ready = true;
        }
        level->AddObject(object);
        return object;
    }

    // Running effects whose emitter sits at the point (within a small error).
    size_t EffectsAt(const D3DXVECTOR3& p) const {
        size_t n = 0;
        if (!level->particleEngine) return 0;
        for (const cParticleSystem& system : level->particleEngine->GetSystems()) {
            const D3DXMATRIX& t = system.GetEmitter()->transform;
            if (std::fabs(t._41 - p.x) < 1e-4f && std::fabs(t._42 - p.y) < 1e-4f && std::fabs(t._43 - p.z) < 1e-4f) ++n;
        }
        return n;
    }
    size_t EffectCount() const { return level->particleEngine ? level->particleEngine->GetSystems().size() : 0; }

    alignas(16) static inline unsigned char playerTokens[3][16] = {};

    std::filesystem::path folder = std::filesystem::absolute("world-fixture");
    LogCapture log{"world-test-log.txt"};
    std::unique_ptr<RTSGameLevel> level;
    RTSGameObjectManager* manager = nullptr;
    RTSPlayer* red = nullptr;
    RTSPlayer* blue = nullptr;
};

}  // namespace worldtest
