// Squadrons: joining and leaving (at most ten), moving between squadrons,
// disbanding; modes and targets passed to every member; the squadron forms
// of the path orders with their goal offsets; members crossing one another
// in the search; and a squadron read with more than ten members.
#include "tests/world/player_fixture.h"

#include "tests/support/LogCapture.h"

#include <tinyxml.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using playertest::PlayerTest;

class SquadronTest : public PlayerTest {
protected:
    // n Walkers of the player in a row from (x, y).
    std::vector<RTSUnit*> Row(RTSPlayer* player, int n, int x, int y) {
        // Even places get a Walker and odd ones a Gunner, so a row of four is Walker, Gunner,
        // Walker, Gunner. Ids rise along the row, which makes the order of the members set the
        // order of this vector.
        std::vector<RTSUnit*> units;
        for (int i = 0; i < n; ++i) units.push_back(Unit(player, i % 2 ? "Gunner" : "Walker", x + i, y));
        return units;
    }
    std::pair<int, int> End(RTSUnit* unit) {
        // Zeroed, so a unit without a path fails the expectation and still returns a defined tile,
        // (0, 0).
        POINT end{};
        EXPECT_TRUE(paths->GetPathDestination(unit, &end));
        return {end.x, end.y};
    }
};

TEST_F(SquadronTest, AtMostTenUnitsOfItsPlayerJoinAndEachLeavesAsItCame) {
    RTSSquadron* squadron = red->NewSquadron("Squadron 1");
    EXPECT_EQ(squadron->id, 1);
    EXPECT_EQ(red->next_squadron_id, 2);
    // Two more than fit: units[10] for the refusals, and units[11] to fill the place that units[0]
    // gives up.
    std::vector<RTSUnit*> units = Row(red, 12, 2, 2);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(squadron->AddUnit(units[i])) << i;
    EXPECT_FALSE(squadron->AddUnit(units[10])) << "the eleventh";
    // Toggling a unit that is not a member tries to add it, so the limit of ten holds here too.
    // The refused unit keeps -1, the value for no squadron.
    EXPECT_FALSE(squadron->ToggleUnit(units[10]));
    EXPECT_EQ(units[10]->GetSquadron(), -1);
    EXPECT_EQ(squadron->members.size(), 10u);
    // The refusal changes nothing: the unit still names this squadron.
    EXPECT_FALSE(squadron->AddUnit(units[3])) << "a member already";
    EXPECT_EQ(units[3]->GetSquadron(), squadron->id);

    EXPECT_TRUE(squadron->ToggleUnit(units[0])) << "a member of a full squadron leaves";
    EXPECT_EQ(units[0]->GetSquadron(), -1);
    // There is room again, as units[0] has just left.
    EXPECT_TRUE(squadron->ToggleUnit(units[11]));
    EXPECT_TRUE(squadron->ContainsUnit(units[11]));
    EXPECT_TRUE(squadron->RemoveUnit(units[11]));
    EXPECT_FALSE(squadron->RemoveUnit(units[11]));
    EXPECT_FALSE(squadron->ContainsUnit(nullptr));

    RTSUnit* raider = Unit(blue, "Raider", 20, 20);
    // Nine members are left at this point, so the refusal comes from the owner and not from a full
    // squadron.
    EXPECT_FALSE(squadron->AddUnit(raider)) << "another player's unit";
    EXPECT_EQ(raider->GetSquadron(), -1);

    // Membership is kept twice, as ids in members and as a number in the unit. Clear must undo
    // both, or a unit would name a squadron that no longer lists it.
    squadron->Clear();
    EXPECT_TRUE(squadron->members.empty());
    for (RTSUnit* unit : units) EXPECT_EQ(unit->GetSquadron(), -1);
    EXPECT_EQ(red->GetSquadron(squadron->id), squadron) << "disbanded, still filed";
}

TEST_F(SquadronTest, AUnitJoiningAnotherSquadronOfItsPlayerLeavesTheFirst) {
    RTSSquadron* first = red->NewSquadron("Squadron 1");
    RTSSquadron* second = red->NewSquadron("Squadron 2");
    RTSUnit* unit = Unit(red, "Walker", 4, 4);
    ASSERT_TRUE(first->AddUnit(unit));
    // The unit is moved, not shared: joining the second takes it out of the first, with no
    // RemoveUnit by the caller.
    EXPECT_TRUE(second->AddUnit(unit));
    EXPECT_FALSE(first->ContainsUnit(unit));
    EXPECT_EQ(unit->GetSquadron(), second->id);
    // The unit is not in first at this point, so the toggle adds it and thereby takes it from
    // second.
    EXPECT_TRUE(first->ToggleUnit(unit));
    EXPECT_FALSE(second->ContainsUnit(unit));

    // A squadron that names a unit whose own squadron is gone still takes it.
    unit->squadron = 42;
    EXPECT_TRUE(second->AddUnit(unit));
    EXPECT_EQ(unit->GetSquadron(), second->id);
}

TEST_F(SquadronTest, MembersWhoseUnitsAreGoneAreSkippedAndClearStillEnds) {
    RTSSquadron* squadron = red->NewSquadron("Squadron 1");
    std::vector<RTSUnit*> units = Row(red, 3, 2, 2);
    for (RTSUnit* unit : units) ASSERT_TRUE(squadron->AddUnit(unit));
    // Members are ids, not pointers, so an id can outlast its unit. Here one never had a unit, and
    // the next lines delete another without the usual death notice.
    squadron->members.insert(999);
    level->RemoveObject(units[1]);
    manager->DeleteInstance(units[1]);
    squadron->SetMode(RTSUnit::ENGAGE);
    EXPECT_EQ(units[0]->GetMode(), RTSUnit::ENGAGE);
    // Ids that find no unit must be erased as well. A loop that ran until the set was empty and
    // removed members through their units would never end here.
    squadron->Clear();
    EXPECT_TRUE(squadron->members.empty());
}

TEST_F(SquadronTest, ModesAreClampedAndTargetsGoToEveryMemberButTheTarget) {
    RTSSquadron* squadron = red->NewSquadron("Squadron 1");
    std::vector<RTSUnit*> units = Row(red, 3, 2, 2);
    for (RTSUnit* unit : units) ASSERT_TRUE(squadron->AddUnit(unit));
    RTSUnit* outsider = Unit(red, "Walker", 10, 10);
    // Modes run from 0 to 6: 8 becomes 6, and further down -1 becomes 0, which is IDLE. The units
    // get the clamped value, not the one passed in.
    squadron->SetMode(8);
    EXPECT_EQ(squadron->mode, 6);
    for (RTSUnit* unit : units) EXPECT_EQ(unit->GetMode(), 6);
    EXPECT_EQ(outsider->GetMode(), RTSUnit::IDLE);

    // Gives the members paths, so that the change to idle has something to drop; the next check
    // makes sure of it.
    ASSERT_TRUE(paths->GeneratePath(squadron, 20, 20));
    ASSERT_NE(paths->FindPathLocation(units[0]), nullptr);
    squadron->SetMode(-1);
    EXPECT_EQ(squadron->mode, 0);
    for (RTSUnit* unit : units) {
        EXPECT_EQ(unit->GetMode(), RTSUnit::IDLE);
        EXPECT_EQ(paths->FindPathLocation(unit), nullptr) << "idle drops the path";
    }

    RTSUnit* raider = Unit(blue, "Raider", 20, 20);
    squadron->SetTarget(raider);
    for (RTSUnit* unit : units) EXPECT_EQ(unit->GetTarget(), raider);
    // The raider must have been set before this, since it is the old target that units[1] is
    // expected to keep.
    squadron->SetTarget(units[1]);
    EXPECT_EQ(units[0]->GetTarget(), units[1]);
    EXPECT_EQ(units[1]->GetTarget(), raider) << "a member never takes itself as target";
    squadron->SetTarget(nullptr);
    for (RTSUnit* unit : units) EXPECT_EQ(unit->GetTarget(), nullptr);
}

TEST_F(SquadronTest, SquadronOrdersSendEachMemberToTheGoalPlusItsOffset) {
    RTSSquadron* squadron = red->NewSquadron("Squadron 1");
    std::vector<RTSUnit*> units = Row(red, 4, 2, 10);
    for (RTSUnit* unit : units) ASSERT_TRUE(squadron->AddUnit(unit));
    ASSERT_TRUE(paths->GeneratePath(squadron, 15, 15));
    // The offsets by place in the squadron are (0, 0), (+2, 0), (-2, 0) and (+1, -2), added here
    // to (15, 15).
    const std::vector<std::pair<int, int>> goals = {{15, 15}, {17, 15}, {13, 15}, {16, 13}};
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(paths->FindPathLocation(units[i])->active);
        EXPECT_EQ(End(units[i]), goals[i]);
    }

    ASSERT_TRUE(paths->ExtendPath(squadron, 15, 20));
    // The same offsets are added to the new goal, so the fourth member ends at (15 + 1, 20 - 2) =
    // (16, 18).
    const std::vector<std::pair<int, int>> extended = {{15, 20}, {17, 20}, {13, 20}, {16, 18}};
    for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(End(units[i]), extended[i]) << i;
    paths->Repeat(squadron, true);
    for (RTSUnit* unit : units) EXPECT_TRUE(paths->FindPathLocation(unit)->repeat);
    paths->Activate(squadron);

    // A goal whose offset wraps off the map fails the order: nobody starts.
    ASSERT_TRUE(paths->GeneratePath(squadron, 1, 20) == false);
    for (RTSUnit* unit : units) {
        PathLocation* cursor = paths->FindPathLocation(unit);
        EXPECT_TRUE(cursor == nullptr || !cursor->active);
    }
    EXPECT_EQ(paths->FindPathLocation(units[2]), nullptr) << "the member whose goal wrapped has no path";
}

TEST_F(SquadronTest, TheSearchCrossesMembersOfTheSquadronAndNoStandingStranger) {
    // A wall of sheds across x = 15 from y 0 to 20, but for a gap at y 10.
    for (int y = 0; y <= 20; ++y) {
        if (y == 10) continue;
        // Twenty Sheds at 40 each cost 800, which the 1000 a new player holds covers. The ASSERT
        // stops the test if one is refused, as a second gap would spoil the checks below.
        ASSERT_NE(Built(blue, "Shed", 15, y), nullptr) << y;
    }
    RTSSquadron* squadron = red->NewSquadron("Squadron 1");
    RTSUnit* walker = Unit(red, "Walker", 10, 10);
    RTSUnit* inTheGap = Unit(red, "Walker", 15, 10);
    ASSERT_TRUE(squadron->AddUnit(walker));
    ASSERT_TRUE(squadron->AddUnit(inTheGap));
    RTSSquadron* other = red->NewSquadron("Squadron 2");

    auto crosses = [this](RTSSquadron* s) {
        // A path is expected for each squadron, even one that may not use the gap: the wall ends
        // at y 20 on a map of 32 rows, so there is a way round.
        EXPECT_TRUE(paths->CalculatePath(10, 10, 20, 10, s, true));
        for (const POINT& p : paths->stretch)
            if (p.x == 15 && p.y == 10) return true;
        return false;
    };
    EXPECT_TRUE(paths->IsValidPathTile(15, 10, squadron));
    EXPECT_TRUE(crosses(squadron)) << "a member's tile is open to its squadron";
    EXPECT_FALSE(paths->IsValidPathTile(15, 10, other));
    EXPECT_FALSE(crosses(other)) << "a standing unit of another squadron blocks";
    EXPECT_FALSE(paths->IsValidPathTile(15, 10, nullptr));
    EXPECT_FALSE(crosses(nullptr));
    EXPECT_FALSE(paths->IsValidPathTile(15, 11, squadron)) << "buildings always block";

    // The path is made before the mode is set. The walker is first in the squadron and goes to
    // (20, 10) itself, the unit in the gap to (22, 10).
    ASSERT_TRUE(paths->GeneratePath(squadron, 20, 10));
    squadron->SetMode(RTSUnit::MOVE);
    // 750 steps of 0.02 s are 15 seconds of play, time enough to pass the wall at x 15 and reach
    // at least x 18.
    Run(5 * 150);
    EXPECT_GE(walker->Pos().x, 18.0f) << "the walker got through the gap";
}

TEST_F(SquadronTest, ASquadronWrittenAndReadKeepsItsFirstTenMembers) {
    LogCapture log("squadron-log.txt");
    RTSSquadron* squadron = red->NewSquadron("Tigers");
    for (RTSUnit* unit : Row(red, 4, 2, 2)) squadron->AddUnit(unit);
    squadron->SetMode(5);
    TiXmlElement parent("RTSPlayer");
    squadron->WriteToXMLFile(&parent);
    const TiXmlElement* written = parent.FirstChildElement("RTSSquadron");
    ASSERT_NE(written, nullptr);
    // Built straight from the element and not filed with red, so it can carry the same id as the
    // original.
    RTSSquadron read(const_cast<TiXmlElement*>(written), manager, red);
    EXPECT_EQ(read.name, "Tigers");
    EXPECT_EQ(read.id, squadron->id);
    EXPECT_EQ(read.mode, 5);
    EXPECT_EQ(read.members, squadron->members);
    read.Release();

    std::string xml = "<RTSSquadron name=\"Many\" id=\"3\" mode=\"9\">";
    // Only four units exist, so most of these ids name nothing. The reader keeps them all the
    // same, and the limit of ten is what cuts the list.
    for (int id = 1; id <= 12; ++id) xml += "<Squadron_Unit id=\"" + std::to_string(id) + "\" />";
    xml += "<Squadron_Unit id=\"-3\" /><Squadron_Unit /></RTSSquadron>";
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    RTSSquadron many(doc.RootElement(), manager, red);
    EXPECT_EQ(many.members.size(), 10u);
    // Ids are taken in the order of the text, so 11 and 12 are the ones left out. -3 read as
    // unsigned would be the largest id of all, so this check also shows that it was dropped.
    EXPECT_EQ(*many.members.rbegin(), 10u);
    EXPECT_EQ(many.mode, 6);
    EXPECT_EQ(log.Count("RTSPlayer::ReadFromXMLFile : found a RTSSquadron"), 2u);
    // At least one message each for 11 and 12.
    EXPECT_GE(log.Count("already holds 10 units"), 2u);
    many.Release();

    TiXmlElement wrong("RTSSquadrons");
    EXPECT_THROW(RTSSquadron(&wrong, manager, red), const char*);
    // In TinyXML the value of a text node is its text, so this node passes a check of the name
    // alone. The reader must also see that it is not an element.
    TiXmlText text("RTSSquadron");
    try {
        RTSSquadron s(&text, manager, red);
        // Reached only if the constructor accepts the node.
        ADD_FAILURE();
    } catch (const char* message) {
        EXPECT_STREQ(message, "This is not an RTSSquadron Element");
    }
}

}  // namespace
