// A unit's mode changes and what they drop, and its saved-game element.
#include "tests/world/unit_fixture.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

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
