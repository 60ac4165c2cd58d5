// A computer opponent on a hand-made 64 x 64 map, for the thinking tests.
//
// The map is dry land at height -4 but for a pool (tiles 30 .. 37 x 2 .. 7)
// and Energium ground on the vertices 40 .. 44 x 40 .. 44. Player 0 is a
// plain player; player 1 the opponent, read from a saved-game element with
// its start tile, its two files and an "RTSPlayer" of side 2. The wall
// clock is the test's `now`.
#pragma once

#include "platform/testing.h"
#include "tests/support/LogCapture.h"
#include "tests/world/level_fixture.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSMine.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/ai/RTSAIPlayerBase.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace aitest {

inline const char* const kTypes = R"(<?xml version="1.0" ?>
<Tessarandel_Unit_List>
  <Tessarandel_Building name="AI HQ" side="2">
    <dimensions x="3" y="3" z="2" />
    <stats hp="100" buildtime="10" resource_cost="10" resource_storage="1000" />
  </Tessarandel_Building>
  <Tessarandel_Mine name="AI Mine" side="2">
    <dimensions x="2" y="2" z="1" />
    <stats hp="100" buildtime="10" resource_cost="10" mining_rate="10" />
  </Tessarandel_Mine>
  <Tessarandel_Building name="AI Factory" side="2">
    <dimensions x="3" y="3" z="2" />
    <stats hp="100" buildtime="10" resource_cost="10" />
  </Tessarandel_Building>
  <Tessarandel_Unit name="AI Grunt" side="2">
    <dimensions x="1" y="1" z="1" />
    <stats hp="50" speed="20" sight="4" buildtime="5" resource_cost="5" />
  </Tessarandel_Unit>
  <Tessarandel_Unit name="AI Tank" side="2">
    <dimensions x="1" y="1" z="1" />
    <stats hp="80" speed="10" sight="4" buildtime="5" resource_cost="5" />
  </Tessarandel_Unit>
  <Tessarandel_Building name="Base" side="1">
    <dimensions x="2" y="2" z="2" />
    <stats hp="500" />
  </Tessarandel_Building>
</Tessarandel_Unit_List>
<Tessarandel_Construction_Bindings>
  <Construction_Binding constructor="AI HQ" constructible="AI Grunt" />
  <Construction_Binding constructor="AI Factory" constructible="AI Tank" />
</Tessarandel_Construction_Bindings>
<Tessarandel_Building_Dependencies>
  <Building_Dependency building="AI Mine" dependency="AI HQ" />
  <Building_Dependency building="AI Factory" dependency="AI HQ" />
</Tessarandel_Building_Dependencies>
)";

inline const char* const kConfig = R"(<Tessarandel_AI_Config_Parameters>
  <Parameter name="primary_building" value="AI HQ" />
  <Parameter name="mine" value="AI Mine" />
  <Parameter name="unit_construction_level1" value="AI Factory" />
  <Parameter name="unit_level1" value="AI Grunt" />
  <Parameter name="unit_level2" value="AI Tank" />
  <Parameter name="unit_level3" value="No Such Type" />
</Tessarandel_AI_Config_Parameters>
)";

// The base plan of the data set, with an attack once five stand idle.
inline std::string Script(const std::string& goals = R"(
  <Goal class="number_of" type="primary_building" number="1" comparison="greater_equal" />
  <Goal class="number_of" type="mine" number="1" comparison="greater_equal" />
  <Goal class="number_of" type="unit_construction_level1" number="1" comparison="greater_equal" />
  <Goal class="number_of_idle" type="unit_level1" number="2" comparison="greater_equal" />)",
                          const std::string& rules = R"(
  <Rule>
    <Condition class="if" check_type="number_of" check_param="idle_units" comparison="greater_equal" number="5" />
    <Action class="launch_attack" target="nearest_building_location" player="0" num_units="3" />
  </Rule>)") {
    return "<Tessarandel_Base_Construction_AI_Goals>" + goals + "\n</Tessarandel_Base_Construction_AI_Goals>\n" +
           "<Tessarandel_Game_Rules>" + rules + "\n</Tessarandel_Game_Rules>\n";
}

inline uint8_t HeightByte(unsigned int gx, unsigned int gy) {
    return gx >= 30 && gx <= 38 && gy >= 2 && gy <= 8 ? 12 : 0;
}
inline uint8_t GroundByte(unsigned int gx, unsigned int gy) {
    return gx >= 40 && gx <= 44 && gy >= 40 && gy <= 44 ? 2 : 1;
}

class AIPlayerTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        platform::testing::SetTickSource([this] { return now; });
        RTSGameObject::NextObjectID = 1;
        folder.Write("three.dat", leveltest::kThreeTextures);
        ASSERT_TRUE(MakeLevel("three.dat"));
        terrain_test::MapShape shape;
        shape.log2Map = 6;
        shape.log2Leaf = 4;
        shape.minZ = [](unsigned int, unsigned int) { return -4.0f; };
        shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int gy) { return HeightByte(gx, gy); };
        shape.ground = GroundByte;
        ASSERT_TRUE(LoadShape(shape));
        folder.Write("types.xml", kTypes);
        manager()->LoadUnitDefinitions("types.xml");
        ASSERT_EQ(manager()->GetNumTypes(), 6);
        std::filesystem::create_directories(folder.path / "ai");
        folder.Write("ai/config.xml", kConfig);
        folder.Write("ai/script.xml", Script());
    }
    void TearDown() override {
        level.reset();
        platform::testing::SetTickSource(nullptr);
        LevelTest::TearDown();
    }

    RTSGameObjectManager* manager() const { return level->objectManager; }
    int Type(const char* name) const { return manager()->GetType(name); }

    // The opponent's saved-game element with the start tile and the files.
    static std::string OpponentElement(int x, int y, const std::string& extra = "",
                                       const std::string& script = "ai\\script.xml") {
        return "<RTSAIPlayerBase><start_point X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) +
               "\" /><AI_cfg path=\"ai\\config.xml\" /><AI_script path=\"" + script + "\" />" + extra +
               "<RTSPlayer side=\"2\" name=\"Opponent\" resource=\"1000\" max_resource=\"5000\" /></RTSAIPlayerBase>";
    }

    // Player 0, then the opponent read from its element.
    RTSAIPlayerBase* MakePlayers(int startX = 20, int startY = 20, const std::string& extra = "") {
        human = new RTSPlayer(1, level.get());
        level->RegisterPlayer(human, false);
        TiXmlDocument doc;
        doc.Parse(OpponentElement(startX, startY, extra).c_str());
        ai = new RTSAIPlayerBase(level.get(), doc.RootElement());
        level->RegisterPlayer(ai, false);
        return ai;
    }

    // A finished building of the type with its corner at (x, y).
    RTSBuilding* Build(RTSPlayer* owner, const char* typeName, int x, int y) {
        const float resource = owner->resource;
        owner->resource = std::max(resource, 1.0f);
        EXPECT_TRUE(owner->RequestBeginBuild(Type(typeName), x, y, 0)) << typeName << " at " << x << ", " << y;
        owner->resource = resource;
        RTSBuilding* building = LastBuilding();
        if (!building) return nullptr;
        building->hpbuilt = building->GetTypeInfo()->hp;
        building->SetHealth(building->hpbuilt);
        building->ready = true;
        return building;
    }

    // A unit of the type on tile (x, y), told to its owner as made for it.
    RTSUnit* Unit(RTSPlayer* owner, const char* typeName, int x, int y) {
        auto* unit = dynamic_cast<RTSUnit*>(manager()->CreateInstance(Type(typeName)));
        const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
        unit->SetPlayer(owner);
        unit->SetArea(tx, static_cast<unsigned short>(tx + 1), ty, static_cast<unsigned short>(ty + 1));
        unit->SetPos(x + 0.5f, y + 0.5f, 0.0f);
        level->AddObject(unit);
        owner->NotifyOwnGameObjectCreated(unit);
        return unit;
    }

    RTSBuilding* LastBuilding() const {
        const auto& objects = manager()->GetObjects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (auto* building = dynamic_cast<RTSBuilding*>(it->second)) return building;
        return nullptr;
    }
    int Count(const char* typeName) const {
        int n = 0;
        for (const auto& [id, object] : manager()->GetObjects()) n += object->type == Type(typeName);
        return n;
    }

    // Moves the clock past the wait and thinks once.
    void ThinkAfterWait() {
        now += RTSAIPlayerBase::kActionInterval + 1;
        ai->Think(1);
    }

    DWORD now = 100000;
    LogCapture log{"ai-think-log.txt"};
    RTSPlayer* human = nullptr;
    RTSAIPlayerBase* ai = nullptr;
};

// The seed after which the generator's next draws are the given 15-bit
// values (the original platform's generator: state * 214013 + 2531011,
// result bits 16 .. 30).
inline bool SeedForDraws(std::initializer_list<int> draws, unsigned int* seed) {
    const int first = *draws.begin();
    for (uint32_t high = 0; high < 2; ++high) {
        for (uint32_t low = 0; low < 65536; ++low) {
            const uint32_t state = (high << 31) | (static_cast<uint32_t>(first) << 16) | low;
            uint32_t s = state;
            bool ok = true;
            for (auto it = draws.begin() + 1; it != draws.end() && ok; ++it) {
                s = s * 214013u + 2531011u;
                ok = static_cast<int>((s >> 16) & 0x7fff) == *it;
            }
            if (!ok) continue;
            // state = seed * 214013 + 2531011: undo it with 214013's inverse mod 2^32.
            uint32_t inverse = 1;
            for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
            *seed = (state - 2531011u) * inverse;
            return true;
        }
    }
    return false;
}

}  // namespace aitest
