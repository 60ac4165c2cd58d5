// A small level for the player, building and squadron tests: a 32 x 32 map
// loaded through the real reader, dry and flat except a pond in one corner
// and a patch of Energium in another; hand-written types with a build tree;
// two players registered with the types of their sides.
//
//   tiles x 27 .. 31, y 0 .. 4: water (vertices x >= 28, y <= 4 wet)
//   tiles x 4 .. 5, y 24 .. 25: Energium (vertices x 4 .. 6, y 24 .. 26)
#pragma once

#include "tests/world/level_fixture.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSMine.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathFinder.h"

#include <gtest/gtest.h>

#include <string>

namespace playertest {

// HQ: the worked example (hp 100, buildtime 40, cost 200) and storage.
// Factory: 3 x 2, needs the HQ, makes Walkers and Gunners. Mine: 1 x 1 on
// four counted tiles of rate 10. Depot needs the mine. Shed: hp 10 over 40
// ticks. Walker: 40 ticks at 80. Raider: the other side's unit.
inline const char* const kPlayerTypes = R"(<?xml version="1.0" ?>
<Tessarandel_Unit_List>
  <Tessarandel_Building name="HQ" side="1">
    <dimensions x="2" y="2" z="2" />
    <stats hp="100" buildtime="40" resource_cost="200" resource_storage="500" />
  </Tessarandel_Building>
  <Tessarandel_Building name="Factory" side="1">
    <dimensions x="3" y="2" z="2" />
    <stats hp="100" buildtime="10" resource_cost="100" sight="6" />
  </Tessarandel_Building>
  <Tessarandel_Mine name="Mine" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="50" buildtime="5" resource_cost="50" mining_rate="10" />
  </Tessarandel_Mine>
  <Tessarandel_Building name="Depot" side="1">
    <dimensions x="2" y="2" z="1" />
    <stats hp="50" buildtime="5" resource_cost="10" resource_storage="500" />
  </Tessarandel_Building>
  <Tessarandel_Building name="Shed" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="10" buildtime="40" resource_cost="40" />
  </Tessarandel_Building>
  <Tessarandel_Unit name="Walker" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="100" speed="10" sight="4" buildtime="40" resource_cost="80" />
  </Tessarandel_Unit>
  <Tessarandel_Unit name="Gunner" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="100" speed="10" sight="8" buildtime="4" resource_cost="4" />
    <weapon fire_rate="5" fire_damage="30" fire_type="Cannon" fire_speed="10" range="5" />
  </Tessarandel_Unit>
  <Tessarandel_Unit name="Raider" side="2">
    <dimensions x="1" y="1" z="1" />
    <stats hp="100" speed="10" sight="8" />
    <weapon fire_rate="5" fire_damage="30" fire_type="Cannon" fire_speed="10" range="5" />
  </Tessarandel_Unit>
</Tessarandel_Unit_List>
<Tessarandel_Construction_Bindings>
  <Construction_Binding constructor="Factory" constructible="Walker" />
  <Construction_Binding constructor="Factory" constructible="Gunner" />
  <Construction_Binding constructor="HQ" constructible="Walker" />
</Tessarandel_Construction_Bindings>
<Tessarandel_Building_Dependencies>
  <Building_Dependency building="Factory" dependency="HQ" />
  <Building_Dependency building="Mine" dependency="HQ" />
  <Building_Dependency building="Depot" dependency="Mine" />
</Tessarandel_Building_Dependencies>
)";

inline terrain_test::MapShape PlayerMap() {
    terrain_test::MapShape shape;
    shape.log2Map = 5;
    shape.log2Leaf = 4;
    shape.minZ = [](unsigned int, unsigned int) { return 0.0f; };
    shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) {
        return static_cast<uint8_t>(gx >= 28 && gy <= 4 ? 4 : 0);
    };
    shape.ground = [](unsigned int gx, unsigned int gy) {
        return static_cast<uint8_t>(gx >= 4 && gx <= 6 && gy >= 24 && gy <= 26 ? 2 : 1);
    };
    return shape;
}

class PlayerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        RTSGameObject::NextObjectID = 1;
        folder.Write("three.dat", leveltest::kThreeTextures);
        ASSERT_TRUE(MakeLevel("three.dat"));
        ASSERT_TRUE(LoadShape(PlayerMap()));
        manager = level->objectManager;
        folder.Write("units.xml", kPlayerTypes);
        manager->LoadUnitDefinitions("units.xml");
        ASSERT_EQ(manager->GetNumTypes(), 8);
        paths = &level->pathFinder;
        red = new RTSHumanPlayer(1, level.get());
        // A level's players are written as human players or computer
        // opponents; a bare player has no element of its own in the level.
        blue = new RTSHumanPlayer(2, level.get());
        level->RegisterPlayer(red, true);
        level->RegisterPlayer(blue, true);
    }

    int Type(const char* name) const { return manager->GetType(name); }

    // A building placed by the player's request; null when refused.
    RTSBuilding* Build(RTSPlayer* player, const char* typeName, int x, int y, int facing = 0) {
        const size_t before = player->owned_objects.size();
        if (!player->RequestBeginBuild(Type(typeName), x, y, facing)) return nullptr;
        EXPECT_EQ(player->owned_objects.size(), before + 1);
        return manager->GetBuilding(*player->owned_objects.rbegin());
    }
    // As if its construction had run its course.
    static RTSBuilding* Finish(RTSBuilding* building) {
        if (!building) return nullptr;
        building->hpbuilt = building->GetTypeInfo()->hp;
        building->SetHealth(building->hpbuilt);
        building->ready = true;
        return building;
    }
    RTSBuilding* Built(RTSPlayer* player, const char* typeName, int x, int y, int facing = 0) {
        return Finish(Build(player, typeName, x, y, facing));
    }

    // A finished unit of the player on tile (x, y), as production leaves one.
    RTSUnit* Unit(RTSPlayer* player, const char* typeName, int x, int y) {
        auto* unit = dynamic_cast<RTSUnit*>(manager->CreateInstance(Type(typeName)));
        if (!unit) return nullptr;
        unit->SetPlayer(player);
        unit->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + 1),
                      static_cast<unsigned short>(y), static_cast<unsigned short>(y + 1));
        unit->SetPos(x + 0.5f, y + 0.5f, 0.0f);
        level->AddObject(unit);
        player->owned_objects.insert(unit->id);
        return unit;
    }

    // The owner's units in id order (new units come last).
    std::vector<RTSUnit*> UnitsOf(RTSPlayer* player) const {
        std::vector<RTSUnit*> units;
        for (unsigned int id : player->owned_objects)
            if (RTSUnit* unit = manager->GetUnit(id)) units.push_back(unit);
        return units;
    }

    // World steps of 0.02 s, every fifth starting with the 100 ms update.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i, ++stepCount) {
            if (stepCount % 5 == 0) level->LowFrequencyUpdate();
            level->Update(0.02f);
        }
    }
    // Whole 100 ms ticks: the update and the five steps after it.
    void Ticks(int ticks) {
        while (stepCount % 5 != 0) Run(1);
        Run(5 * ticks);
    }

    RTSGameObjectManager* manager = nullptr;
    PathFinder* paths = nullptr;
    RTSHumanPlayer* red = nullptr;
    RTSPlayer* blue = nullptr;
    int stepCount = 0;
};

}  // namespace playertest
