// A level for the path search: a map loaded through the real reader with
// water wherever a mask says, tiles taken by hand-placed buildings, units or
// bare occupancy, and a path finder with a node grid of its own. Also a
// plain search that follows the game's rules step by step, against which
// the game's search is held.
#pragma once

#include "tests/world/level_fixture.h"
#include "tests/world/pathfinding/reference_search.h"
#include "tests/world/unit_fixture.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pathtest {

using Tiles = std::vector<std::pair<int, int>>;

inline Tiles TilesOf(const std::deque<POINT>& stretch) {
    Tiles tiles;
    for (const POINT& p : stretch) tiles.emplace_back(p.x, p.y);
    return tiles;
}

inline std::string Describe(const Tiles& tiles) {
    std::ostringstream out;
    for (auto [x, y] : tiles) out << "(" << x << "," << y << ")";
    return out.str();
}

class PathLevelTest : public leveltest::LevelTest {
protected:
    // A map of 2^log2Map tiles a side (32 or more) in leaves of 16; a vertex for which wet is true lies
    // under water, and with it the four tiles around it.
    void LoadMap(unsigned int log2Map, std::function<bool(unsigned int, unsigned int)> wet) {
        folder.Write("three.dat", leveltest::kThreeTextures);
        ASSERT_TRUE(MakeLevel("three.dat"));
        terrain_test::MapShape shape;
        shape.log2Map = log2Map;
        shape.log2Leaf = 4;
        shape.hspace = 0.5f;
        shape.minZ = [](unsigned int, unsigned int) { return -4.0f; };
        shape.height = [wet](unsigned int, unsigned int, unsigned int gx, unsigned int gy) {
            return static_cast<uint8_t>(wet(gx, gy) ? 12 : 0);
        };
        shape.ground = [](unsigned int, unsigned int) { return uint8_t{1}; };
        ASSERT_TRUE(LoadShape(shape));
        manager = level->objectManager;
        ASSERT_NE(manager, nullptr);
        // Walker a unit, Wall a one-tile building, Block a 2 x 2 one.
        folder.Write("units.xml", unittest::kUnitTypes);
        manager->LoadUnitDefinitions("units.xml");
        ASSERT_GE(manager->GetType("Block"), 0);

        size = static_cast<int>(shape.MapSize());
        nodes.assign(static_cast<size_t>(size) * size, PathSearchNode{});
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                nodes[y * size + x].x = static_cast<unsigned short>(x);
                nodes[y * size + x].y = static_cast<unsigned short>(y);
            }
        finder = std::make_unique<PathFinder>(level.get());
        finder->SetSearchNodes(nodes.data(), static_cast<unsigned short>(size));
    }
    void TearDown() override {
        finder.reset();
        LevelTest::TearDown();
    }

    // A tile counted as taken with no object filed on it.
    void Take(int x, int y) { level->occupancy[static_cast<size_t>(y) * size + x] += 1; }

    // An object of the type with (x, y) its first tile, filed by the level.
    RTSGameObject* Place(const char* typeName, int x, int y) {
        const int type = manager->GetType(typeName);
        const TypeInfo* info = manager->GetInfo(type);
        RTSGameObject* object = manager->CreateInstance(type);
        if (!object || !info) {
            ADD_FAILURE() << "no " << typeName;
            return nullptr;
        }
        const int w = static_cast<int>(info->dimensions.x), h = static_cast<int>(info->dimensions.y);
        object->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + w),
                        static_cast<unsigned short>(y), static_cast<unsigned short>(y + h));
        object->SetPos(x + w / 2.0f, y + h / 2.0f, 0.0f);
        level->AddObject(object);
        return object;
    }
    RTSUnit* Walker(int x, int y) {
        auto* unit = dynamic_cast<RTSUnit*>(Place("Walker", x, y));
        EXPECT_NE(unit, nullptr) << "units are made as RTSUnit";
        return unit;
    }

    // The game's search; the stretch as tiles, empty when none was found.
    Tiles Search(int sx, int sy, int gx, int gy, bool startFirst = true, RTSSquadron* squadron = nullptr) {
        const auto u = [](int v) { return static_cast<unsigned short>(v); };
        const bool found = finder->CalculatePath(u(sx), u(sy), u(gx), u(gy), squadron, startFirst);
        EXPECT_EQ(found, !finder->stretch.empty());
        return TilesOf(finder->stretch);
    }

    RTSGameObjectManager* manager = nullptr;
    int size = 0;
    std::vector<PathSearchNode> nodes;
    std::unique_ptr<PathFinder> finder;
};

}  // namespace pathtest
