// A unit's mode changes and what they drop, and its saved-game element.
#include "tests/support/Mutation.h"
#include "tests/world/pathfinding/saved_world_fixture.h"
#include "tests/world/unit_fixture.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <functional>
#include <string>

using namespace unittest;

namespace {

using UnitState = UnitTest;

std::string Text(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

TEST_F(UnitState, SetModeClampsAndDropsWhatTheModeDoesNotKeep) {
    const struct {
        int mode, stored;
        bool keepsTarget, keepsCursor;
    } cases[] = {
        {9, 6, true, true},   {-2, 0, true, false}, {0, 0, true, false}, {1, 1, false, true},
        {3, 3, false, true},  {5, 5, true, true},   {4, 4, true, true},  {2, 2, true, true},
    };
    RTSGameObject* wall = Building("Wall", 9, 9, Blue());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RTSUnit* unit = Unit("Gunner", 3, 3, Red());
        ASSERT_TRUE(paths->GeneratePath(unit, 6, 3));
        unit->SetTarget(wall);
        unit->SetMode(c.mode);
        EXPECT_EQ(unit->GetMode(), c.stored);
        EXPECT_EQ(unit->GetTarget() == wall, c.keepsTarget);
        EXPECT_EQ(paths->FindPathLocation(unit) != nullptr, c.keepsCursor);
        Remove(unit);
    }
}

TEST_F(UnitState, ANewUnitIsReadyAndIdleInNoSquadron) {
    RTSUnit* unit = Unit("Walker", 3, 3);
    EXPECT_TRUE(unit->ready);
    EXPECT_EQ(unit->GetMode(), RTSUnit::IDLE);
    EXPECT_EQ(unit->GetSquadron(), -1);
    EXPECT_EQ(unit->desired_direction, 0.0f);
    POINT next{};
    EXPECT_FALSE(unit->GetNextTile(next));
    EXPECT_EQ(next.x, -1);
    unit->AssignedToSquadron(nullptr);
    EXPECT_EQ(unit->GetSquadron(), -1);
}

TEST_F(UnitState, TheElementReadsBackAsWritten) {
    RTSUnit* unit = Unit("Gunner", 4, 6, Blue());
    unit->desired_direction = 123.456f;
    unit->mode = 9;  // as a file may hold it: kept, not clamped
    unit->squadron = 3;
    unit->direction = 77.25f;
    TiXmlElement parent("RTSGameObjectManager");
    unit->WriteToXMLFile(&parent);
    TiXmlElement* element = parent.FirstChildElement("RTSUnit");
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->FirstChildElement("RTSGameObject"), nullptr);

    const unsigned int id = unit->id;
    Remove(unit);
    manager->ReadFromXMLFile(&parent);
    auto* copy = dynamic_cast<RTSUnit*>(manager->GetObject(id));
    ASSERT_NE(copy, nullptr) << "the manager reads a unit back as a unit";
    EXPECT_EQ(copy->desired_direction, 123.456f);
    EXPECT_EQ(copy->GetMode(), 9);
    EXPECT_EQ(copy->GetSquadron(), 3);
    EXPECT_EQ(copy->direction, 77.25f);
    EXPECT_TRUE(level->GetTileStatus(4, 6)) << "back on its tile";

    TiXmlElement again("RTSGameObjectManager");
    copy->WriteToXMLFile(&again);
    EXPECT_EQ(Text(again), Text(parent));
}

TEST_F(UnitState, ReadingRefusesOtherNodes) {
    RTSUnit unit(nullptr, manager);
    TiXmlElement other("RTSBuilding");
    TiXmlText text("RTSUnit");
    const struct {
        TiXmlNode* node;
        const char* message;
    } cases[] = {
        {&other, "This is not an RTSUnit Node"},
        {&text, "This is not an RTSUnit Element"},
    };
    for (const auto& c : cases) {
        try {
            unit.ReadFromXMLFile(c.node);
            ADD_FAILURE() << "no refusal for " << c.message;
        } catch (const char* message) {
            EXPECT_STREQ(message, c.message);
        }
    }

    // Without its object element a unit has no id; the manager skips it.
    TiXmlElement parent("RTSGameObjectManager");
    TiXmlElement bare("RTSUnit");
    bare.SetAttribute("mode", 1);
    parent.InsertEndChild(bare);
    const int before = manager->GetNumObjects();
    manager->ReadFromXMLFile(&parent);
    EXPECT_EQ(manager->GetNumObjects(), before);
}

TEST_F(UnitState, ADeletedUnitTakesItsCursorWithIt) {
    RTSUnit* unit = Unit("Walker", 3, 3);
    ASSERT_TRUE(paths->GeneratePath(unit, 8, 3));
    ASSERT_EQ(paths->locations.size(), 1u);
    Remove(unit);
    EXPECT_TRUE(paths->locations.empty());
    EXPECT_TRUE(paths->paths.empty());
}

}  // namespace

namespace {

// A unit's element as written, with its position and area as given.
std::string UnitXml(int id, int mode, int target, const char* x, const char* y, const std::string& area) {
    return "<RTSUnit mode=\"" + std::to_string(mode) + "\"><RTSGameObject id=\"" + std::to_string(id) +
           "\" player=\"" + std::to_string(id % 2) + "\" health=\"100\" target_id=\"" + std::to_string(target) +
           "\" type=\"Gunner\">" + area + "<Updateable><Position x=\"" + x + "\" y=\"" + y +
           "\" z=\"0\" /></Updateable></RTSGameObject></RTSUnit>";
}

TEST_F(UnitState, UnitsReadOffTheTileNumbersStayOffTheMap) {
    const struct {
        const char* what;
        std::string units;
        int steps;
        std::function<void()> check;
    } cases[] = {
        // Beyond tile 65535 the integer part once wrapped round onto the map.
        {"a unit far beyond the right edge",
         UnitXml(1, 0, 0, "65539.5", "10.5", ""), 5,
         [this] {
             EXPECT_FALSE(level->GetTileStatus(3, 10));
             EXPECT_EQ(manager->GetObject(1)->Area.X2, 0);
         }},
        // Tile 65535 has no tile after it: its area once spanned the row.
        {"a unit on the last tile number",
         UnitXml(1, 0, 0, "-1.5", "5.5", "<Area X1=\"65535\" X2=\"65535\" Y1=\"5\" Y2=\"6\" />"), 5,
         [this] {
             EXPECT_FALSE(level->GetTileStatus(4, 5));
             const ::Area& a = manager->GetObject(1)->Area;
             EXPECT_LE(a.X2 - a.X1, 1);
         }},
        // It once got a path to the tile the wrapped number named.
        {"a pursuer whose target is far beyond the right edge",
         UnitXml(1, 0, 0, "65539.5", "10.5", "") +
             UnitXml(2, RTSUnit::PURSUE, 1, "3.5", "3.5", "<Area X1=\"3\" X2=\"4\" Y1=\"3\" Y2=\"4\" />"),
         6,
         [this] {
             EXPECT_EQ(paths->FindPathLocation(manager->GetUnit(2)), nullptr);
             EXPECT_EQ(Speed(manager->GetUnit(2)), 0.0f);
         }},
        // The target's position is beyond what an int holds.
        {"a pursuer whose target is beyond any integer",
         UnitXml(1, 0, 0, "1e10", "10.5", "") +
             UnitXml(2, RTSUnit::PURSUE, 1, "3.5", "3.5", "<Area X1=\"3\" X2=\"4\" Y1=\"3\" Y2=\"4\" />"),
         6,
         [this] { EXPECT_EQ(paths->FindPathLocation(manager->GetUnit(2)), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument doc;
        doc.Parse(("<RTSGameObjectManager>" + c.units + "</RTSGameObjectManager>").c_str());
        ASSERT_FALSE(doc.Error());
        manager->ReadFromXMLFile(doc.RootElement());
        ASSERT_NE(manager->GetUnit(1), nullptr);
        Run(c.steps);
        c.check();
        while (!manager->GetObjects().empty()) Remove(manager->GetObjects().begin()->second);
    }
}

using SavedObjects = savedworld::SavedWorldTest;

// Damaged object elements (ids, types, owners, tiles, modes, targets and
// health set to edge values or to one another's, elements missing, twice,
// renamed or misplaced) are read or refused with a reader's text, leave
// the level's indexes matching the objects, and can be played on.
TEST_F(SavedObjects, DamagedObjectElementsAreReadOrRefusedAndPlayOn) {
    RunDamageRounds("RTSGameObjectManager", 3117, testsupport::MutationRounds(30));
}

}  // namespace
