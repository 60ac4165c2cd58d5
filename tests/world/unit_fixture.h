// A small level for the unit and path-order tests: a 32 x 32 map loaded
// through the real reader, dry and flat except a pond in one corner with a
// one-tile island in the middle and a small pool near the top; a handful of
// hand-written types; world steps of 0.02 s with the 100 ms update first in
// every fifth step, as the in-game state runs them.
//
//   tiles x 19 .. 30, y 19 .. 30: water, except the island tile (25, 25)
//   tiles x 9 .. 10, y 1 .. 2: water
#pragma once

#include "tests/world/level_fixture.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/pathfinding/PathFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unittest {

// Walker: unarmed, one tile per second. Gunner: armed, range 5, sight 8.
// Wall: a one-tile building. Block: a 2 x 2 building.
inline const char* const kUnitTypes = R"(<?xml version="1.0" ?>
<Tessarandel_Unit_List>
  <Tessarandel_Unit name="Walker" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="100" speed="10" sight="4" />
  </Tessarandel_Unit>
  <Tessarandel_Unit name="Gunner" side="1">
    <dimensions x="1" y="1" z="1" />
    <stats hp="100" speed="10" sight="8" />
    <weapon fire_rate="5" fire_damage="1" fire_type="Cannon" fire_speed="10" range="5" />
  </Tessarandel_Unit>
  <Tessarandel_Building name="Wall" side="2">
    <dimensions x="1" y="1" z="1" />
    <stats hp="1000" />
  </Tessarandel_Building>
  <Tessarandel_Building name="Block" side="2">
    <dimensions x="2" y="2" z="1" />
    <stats hp="1000" />
  </Tessarandel_Building>
</Tessarandel_Unit_List>
)";

inline bool WetVertex(unsigned int gx, unsigned int gy) {
    const bool pond = gx >= 20 && gx <= 30 && gy >= 20 && gy <= 30;
    const bool island = (gx == 25 || gx == 26) && (gy == 25 || gy == 26);
    return (pond && !island) || (gx == 10 && gy == 2);
}

inline terrain_test::MapShape UnitMap() {
    terrain_test::MapShape shape;
    shape.log2Map = 5;
    shape.log2Leaf = 4;
    shape.hspace = 0.5f;
    // Dry ground at z 0, so objects stand with their centres at minus half
    // their height; a wet vertex at +2.
    shape.minZ = [](unsigned int, unsigned int) { return 0.0f; };
    shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) {
        return static_cast<uint8_t>(WetVertex(gx, gy) ? 4 : 0);
    };
    shape.ground = [](unsigned int, unsigned int) { return uint8_t{1}; };
    return shape;
}

class UnitTest : public leveltest::LevelTest {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        folder.Write("three.dat", leveltest::kThreeTextures);
        ASSERT_TRUE(MakeLevel("three.dat"));
        ASSERT_TRUE(LoadShape(UnitMap()));
        manager = level->objectManager;
        ASSERT_NE(manager, nullptr);
        folder.Write("units.xml", kUnitTypes);
        manager->LoadUnitDefinitions("units.xml");
        ASSERT_GE(manager->GetType("Block"), 0);
        paths = &level->pathFinder;
        // The level owns its players, and tells them of every death.
        red = new RTSPlayer(1, level.get());
        blue = new RTSPlayer(2, level.get());
        level->RegisterPlayer(red, false);
        level->RegisterPlayer(blue, false);
    }

    // Players 0 and 1 of the level.
    RTSPlayer* Red() const { return red; }
    RTSPlayer* Blue() const { return blue; }

    // A new unit of the type on tile (x, y), at the tile's centre.
    RTSUnit* Unit(const char* typeName, int x, int y, RTSPlayer* owner = nullptr) {
        RTSGameObject* object = Place(typeName, x, y, 1, owner);
        auto* unit = dynamic_cast<RTSUnit*>(object);
        EXPECT_NE(unit, nullptr) << typeName << " is not made as a unit";
        return unit;
    }

    // A building of the type with (x, y) its first tile.
    RTSGameObject* Building(const char* typeName, int x, int y, RTSPlayer* owner = nullptr) {
        const TypeInfo* info = manager->GetInfo(manager->GetType(typeName));
        return Place(typeName, x, y, info->dimensions.x, owner);
    }

    // World steps; every fifth, counted over the whole test, starts with the
    // 100 ms update.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i, ++stepCount) {
            if (stepCount % 5 == 0) level->LowFrequencyUpdate();
            level->Update(kStep);
        }
    }
    // Steps up to and including the next 100 ms update.
    void RunTick() {
        do Run(1);
        while (stepCount % 5 != 1);
    }

    // Puts a unit somewhere else on the map, as if it had walked there.
    void MoveTo(RTSUnit* unit, float x, float y) {
        ::Area old = unit->Area;
        unit->SetPos(x, y, unit->Pos().z);
        unit->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + 1),
                      static_cast<unsigned short>(y), static_cast<unsigned short>(y + 1));
        level->ObjectUpdated(unit, old, unit->Area);
    }

    // The points of the unit's path, as (x, y) pairs.
    std::vector<std::pair<int, int>> PathPoints(RTSUnit* unit) {
        std::vector<std::pair<int, int>> out;
        PathLocation* cursor = paths->FindPathLocation(unit);
        IPathData* path = cursor ? paths->GetPath(cursor->path_id) : nullptr;
        for (int i = 0; path && i < path->GetNumPoints(); ++i) {
            unsigned short x = 0, y = 0;
            path->GetPoint(i, x, y);
            out.emplace_back(x, y);
        }
        return out;
    }

    // Takes the object off the map and deletes it, as a destroyed object goes.
    void Remove(RTSGameObject* object) {
        level->RemoveObject(object);
        manager->DeleteInstance(object);
    }

    float Speed(RTSUnit* unit) { return D3DXVec3Length(&unit->Vel()); }

    RTSGameObjectManager* manager = nullptr;
    PathFinder* paths = nullptr;
    int stepCount = 0;

private:
    RTSGameObject* Place(const char* typeName, int x, int y, int size, RTSPlayer* owner) {
        RTSGameObject* object = manager->CreateInstance(manager->GetType(typeName));
        if (!object) {
            ADD_FAILURE() << "no " << typeName;
            return nullptr;
        }
        object->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + size),
                        static_cast<unsigned short>(y), static_cast<unsigned short>(y + size));
        object->SetPos(x + size / 2.0f, y + size / 2.0f, 0.0f);
        object->SetPlayer(owner);
        // A building stands finished, as one that has been built.
        if (auto* building = dynamic_cast<RTSBuilding*>(object)) {
            building->hpbuilt = building->GetTypeInfo()->hp;
            building->ready = true;
        }
        level->AddObject(object);
        return object;
    }

    RTSPlayer* red = nullptr;
    RTSPlayer* blue = nullptr;
};

}  // namespace unittest
