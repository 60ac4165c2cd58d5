// The data set's starting positions, read through the level's own reader:
// two players of different sides, each with a finished HQ, a mine on
// Energium, a factory and its units, that write back the same document; and
// the world stepped from the small map's position as the in-game state steps
// it, 0.02 s a step and the 100 ms update every fifth, through fights and
// lost buildings.
#include "tests/support/XmlDamage.h"
#include "tests/world/level_fixture.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSMine.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture that builds a level at a named starting position and steps it. The counters and limits
// at its end are shared state: a scenario's set step notes values there and its check step reads
// them after the world has run.
class StartPositionTest : public leveltest::LevelTest {
public:
    // For the scenario table.
    using LevelTest::level;

    // The map and the position of that name; the position's text in *text.
    void Start(const std::string& map, std::string* text = nullptr) {
        // The ASSERT macros return without a value, so this method is void and hands the text out
        // through the pointer.
        ASSERT_TRUE(MakeLevel());
        ASSERT_TRUE(level->LoadData());
        ASSERT_TRUE(level->LoadFromFile(map.c_str()));
        manager = level->objectManager;
        std::ifstream file(folder.path / "data" / "starts" / (map + ".xml"), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        // A file that could not be opened leaves this string empty, so a missing position is
        // caught here and not as a parse error.
        ASSERT_FALSE(bytes.str().empty()) << map;
        TiXmlDocument doc;
        doc.Parse(bytes.str().c_str());
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        level->ReadFromXMLFile(doc.RootElement());
        // The parsed document is printed again instead of keeping the raw bytes, so a later
        // comparison is between two outputs of the same printer and the file's own layout does not
        // matter.
        if (text) *text = xmldamage::Print(doc);
    }
    // Every owned object of the player that passes the test.
    std::vector<RTSGameObject*> Owned(RTSPlayer* player, const std::function<bool(RTSGameObject*)>& keep) const {
        std::vector<RTSGameObject*> found;
        // Ids that no longer lead to an object are skipped, so callers can use the pointers
        // without a null check.
        for (unsigned int id : player->owned_objects)
            if (RTSGameObject* object = manager->GetObject(id); object && keep(object)) found.push_back(object);
        return found;
    }
    std::vector<RTSGameObject*> OfRole(RTSPlayer* player, const char* role) const {
        return Owned(player, [role](RTSGameObject* o) {
            // Matches the end of the type name, and the name must be longer than the role. With "
            // HQ", "Human HQ" has 8 characters and the role 3, so the comparison starts at 5.
            const std::string& name = o->GetTypeInfo()->name;
            return name.size() > std::string(role).size() && name.compare(name.size() - std::string(role).size(),
                                                                          std::string::npos, role) == 0;
        });
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i, ++stepCount) {
            // The count carries on over several calls, so the slow update keeps its rhythm. It
            // comes before the step it shares, and step 0 has one: 500 steps give 100 slow updates
            // and 10 s of world time.
            if (stepCount % 5 == 0) level->LowFrequencyUpdate();
            level->Update(0.02f);
        }
    }
    // Puts a unit on another tile, as if it had walked there.
    void MoveTo(RTSUnit* unit, int x, int y) {
        ::Area old = unit->Area;
        // The unit stands in the middle of its tile. The old area was copied above, because the
        // level must be told both the tiles left and the tiles taken once the area has changed.
        unit->SetPos(x + 0.5f, y + 0.5f, unit->Pos().z);
        unit->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + 1),
                      static_cast<unsigned short>(y), static_cast<unsigned short>(y + 1));
        level->ObjectUpdated(unit, old, unit->Area);
    }
    // The building and unit types the player could use now.
    int Usable(RTSPlayer* player) const {
        int n = 0;
        // A building type counts when its dependencies are met; a unit type counts when some
        // finished object of the player can construct it.
        for (int type : player->available_buildings) n += player->DependenciesSatisfied(type) ? 1 : 0;
        for (int type : player->available_units)
            for (RTSGameObject* o : Owned(player, [](RTSGameObject* b) { return b->ready; }))
                if (o->GetTypeInfo()->constructible.count(type)) {
                    ++n;
                    // One constructor is enough; without the break a unit type would count once
                    // for each object able to build it.
                    break;
                }
        return n;
    }

    RTSGameObjectManager* manager = nullptr;
    int stepCount = 0;
    int usableBefore = 0;
    float limitBefore = 0;
};

// The parameter is the map's name, which also names its file of starting positions.
class EveryStart : public StartPositionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryStart, TwoSidesEachHaveAnHQAMineOnEnergiumAFactoryAndUnits) {
    std::string text;
    Start(GetParam(), &text);
    ASSERT_EQ(level->players.size(), 2u);
    EXPECT_NE(level->players[0]->side, level->players[1]->side);
    for (RTSPlayer* player : level->players) {
        SCOPED_TRACE(player->name);
        ASSERT_EQ(OfRole(player, " HQ").size(), 1u);
        ASSERT_EQ(OfRole(player, " Factory").size(), 1u);
        ASSERT_EQ(OfRole(player, " Mine").size(), 1u);
        for (RTSGameObject* o : Owned(player, [](RTSGameObject*) { return true; })) {
            EXPECT_EQ(o->GetPlayer(), player);
            EXPECT_TRUE(o->ready);
            // Set on sloping ground, yet a true rotation.
            EXPECT_NEAR(D3DXQuaternionLength(&o->Quat()), 1.0f, 1e-5f) << o->GetTypeInfo()->name;
            // The area's upper bounds are exclusive: X1 = 4 and X2 = 6 cover the columns 4 and 5.
            for (int x = o->Area.X1; x < o->Area.X2; ++x)
                for (int y = o->Area.Y1; y < o->Area.Y2; ++y) {
                    EXPECT_FALSE(level->IsWaterTile(x, y)) << o->GetTypeInfo()->name;
                    EXPECT_EQ(level->FindTileObject(x, y), o);
                }
        }
        auto* mine = dynamic_cast<RTSMine*>(OfRole(player, " Mine").front());
        ASSERT_NE(mine, nullptr);
        const Area& a = mine->Area;
        // This call is given the last tile of each direction, hence X2 - 1 and Y2 - 1 from the
        // exclusive bounds.
        EXPECT_GE(level->CountResourceTilesInArea(a.X1, a.X2 - 1, a.Y1, a.Y2 - 1), 1) << "its own tiles are Energium";
        EXPECT_GT(mine->num_resource_tiles, 0);
        EXPECT_GE(player->GetNumUnits(), 2);
        EXPECT_EQ(player->GetNumUnfinishedBuildings(), 0);
        EXPECT_EQ(player->queued_units, 0);
        EXPECT_FALSE(player->available_buildings.empty());
        EXPECT_GT(Usable(player), 2);
    }
    TiXmlDocument again;
    // No step has run since the position was read, so the level must still hold exactly what the
    // document said.
    level->WriteToXMLFile(&again);
    EXPECT_EQ(xmldamage::Print(again), text) << "written back alike";
}

INSTANTIATE_TEST_SUITE_P(Maps, EveryStart, ::testing::Values("small", "large"));

TEST_F(StartPositionTest, TheWorldSteppedFromTheSmallMapsStart) {
    const struct {
        const char* what;
        // Set runs on a fresh start before the steps, check after them. Both get the fixture as an
        // argument, so the lambdas need no capture.
        std::function<void(StartPositionTest&)> set;
        int steps;
        std::function<void(StartPositionTest&)> check;
    } cases[] = {
        {"quiet bases mine and lose nothing",
         [](StartPositionTest&) {}, 500,
         [](StartPositionTest& t) {
             for (RTSPlayer* p : t.level->players) {
                 EXPECT_GE(p->GetNumUnits(), 4);
                 EXPECT_GT(p->total_resource, 350.0f) << "the mine went on yielding";
             }
         }},
        {"units brought together fight until one falls",
         [](StartPositionTest& t) {
             RTSPlayer* raiders = t.level->players[1];
             RTSGameObject* hq = t.OfRole(t.level->players[0], " HQ").front();
             // Gives each raider a tile of its own, in a row that starts three tiles past the HQ's
             // corner: with X2 = 10 they stand at x = 13, 14, 15 and so on.
             int i = 0;
             for (RTSGameObject* o : t.Owned(raiders, [](RTSGameObject* u) { return dynamic_cast<RTSUnit*>(u); }))
                 t.MoveTo(static_cast<RTSUnit*>(o), hq->Area.X2 + 3 + i++, hq->Area.Y2 + 3);
         },
         3000,
         [](StartPositionTest& t) {
             // The quiet case holds each side to at least four units, eight together, so a sum
             // below eight means that one fell.
             EXPECT_LT(t.level->players[0]->GetNumUnits() + t.level->players[1]->GetNumUnits(), 8);
             for (RTSPlayer* p : t.level->players)
                 for (unsigned int id : p->owned_objects) EXPECT_NE(t.manager->GetObject(id), nullptr) << id;
         }},
        {"a factory destroyed takes what it made and what it allowed",
         [](StartPositionTest& t) {
             RTSPlayer* p = t.level->players[1];
             // Taken from player 1 but also the mark for player 0 in the check, which works only
             // while both sides start with equally many usable types.
             t.usableBefore = t.Usable(p);
             t.OfRole(p, " Factory").front()->SetHealth(0);
         },
         5,
         [](StartPositionTest& t) {
             RTSPlayer* p = t.level->players[1];
             EXPECT_TRUE(t.OfRole(p, " Factory").empty());
             // Of the three buildings at the start, the HQ and the mine remain.
             EXPECT_EQ(p->GetNumBuildings(), 2);
             EXPECT_LT(t.Usable(p), t.usableBefore) << "its lists shrink";
             EXPECT_EQ(t.Usable(t.level->players[0]), t.usableBefore) << "the other side keeps its own";
         }},
        {"an HQ blown up lowers the storage and everything that needed it",
         [](StartPositionTest& t) {
             RTSPlayer* p = t.level->players[0];
             t.limitBefore = p->max_resource;
             t.usableBefore = t.Usable(p);
             D3DXVECTOR3 at = t.OfRole(p, " HQ").front()->Pos();
             // The damage is dealt to a place and not to an object, so the HQ's position is copied
             // first and stays valid when the HQ goes. The blows add up to 40 * 400 = 16000.
             for (int i = 0; i < 40; ++i) t.level->ApplyDamage(at, 400);
         },
         5,
         [](StartPositionTest& t) {
             RTSPlayer* p = t.level->players[0];
             EXPECT_TRUE(t.OfRole(p, " HQ").empty());
             EXPECT_FLOAT_EQ(p->max_resource, t.limitBefore - 2000.0f);
             // The stock must have been cut to the lowered limit as well.
             EXPECT_LE(p->resource, p->max_resource);
             EXPECT_LT(t.Usable(p), t.usableBefore);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old level goes before the ids restart at 1, so that its objects and the new ones
        // never share numbers. With the step count back at 0 too, no case depends on the one
        // before it.
        level.reset();
        RTSGameObject::NextObjectID = 1;
        stepCount = 0;
        Start("small");
        c.set(*this);
        Run(c.steps);
        c.check(*this);
    }
}

}  // namespace
