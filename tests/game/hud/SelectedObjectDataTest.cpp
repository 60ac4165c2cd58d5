// The selection: what each operation keeps, how often it tells its panel,
// its room, its kinds and the move and attack checks; and the human
// player's notices reaching the selection and the panel.
#include "game/hud/SelectedObjectData.h"

#include "tests/world/world_fixture.h"
#include "world/ControlPanelLink.h"
#include "world/RTSHumanPlayer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace worldtest;

namespace {

// Stands in for both listeners: the selection's panel, whose calls are only counted, and the
// player's panel link, whose notices are kept by name in the order they came.
struct CountingPanel : SelectedObjectData::Panel, ControlPanelLink {
    void OnSelectionChanged() override { ++changes; }
    void NotifyBuildingCreated() override { events.push_back("created"); }
    void NotifyBuildingDestroyed() override { events.push_back("building lost"); }
    void NotifyUnitDestroyed(RTSGameObject*) override { events.push_back("unit lost"); }
    int changes = 0;
    std::vector<std::string> events;
};

// Gives each test a selection with room for ten objects and a panel that counts. Told wraps a call
// and returns how many changes it reported, so a test can check both the result and the number of
// notices.
class Selection : public WorldTest {
protected:
    RTSGameObject* Own(const char* type, int x, int y, RTSPlayer* owner) {
        RTSGameObject* object = Place(type, x, y, owner);
        owner->NotifyOwnGameObjectCreated(object);
        return object;
    }
    // Places the gunners in a row with a gap of one tile, at x = 2, 4, 6 and so on.
    std::vector<RTSGameObject*> Units(int n, RTSPlayer* owner) {
        std::vector<RTSGameObject*> units;
        for (int i = 0; i < n; ++i) units.push_back(Own("Gunner", 2 + i * 2, 2, owner));
        return units;
    }
    // Changes told to the panel by one call.
    template <class Call>
    int Told(Call call) {
        // Takes the difference, so notices from earlier steps in the same test do not count.
        const int before = panel.changes;
        call();
        return panel.changes - before;
    }

    CountingPanel panel;
    // Holds the panel's address. The panel is declared first and is therefore destroyed after the
    // selection.
    SelectedObjectData selection{10, &panel, nullptr};
};

}  // namespace

TEST_F(Selection, SetReplacesTheSelectionAndTellsThePanelTwice) {
    std::vector<RTSGameObject*> units = Units(11, Red());
    for (int i = 0; i < 10; ++i) selection.Add(units[size_t(i)]);
    ASSERT_EQ(selection.Count(), 10);
    // The selection is full, so Set has to empty it before adding or the eleventh unit would find
    // no room. Emptying and adding each tell the panel once, which makes two.
    EXPECT_EQ(Told([&] { selection.Set(units[10]); }), 2);
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Get(0), units[10]);
    // Null goes the same way: one notice for emptying and one for adding nothing.
    EXPECT_EQ(Told([&] { selection.Set(nullptr); }), 2);
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(selection.Get(0), nullptr);
    EXPECT_EQ(selection.Get(-1), nullptr);
    EXPECT_EQ(selection.otherCount + selection.buildingCount, 0);
}

TEST_F(Selection, AddAndToggleNeverPassTheRoomButStillTell) {
    std::vector<RTSGameObject*> units = Units(11, Red());
    for (int i = 0; i < 10; ++i) selection.Add(units[size_t(i)]);
    // Add tells the panel once whether or not anything was added, so a notice does not prove that
    // the selection changed.
    EXPECT_EQ(Told([&] { selection.Add(units[0]); }), 1) << "a duplicate";
    EXPECT_EQ(Told([&] { selection.Add(units[10]); }), 1) << "no room";
    EXPECT_EQ(Told([&] { selection.Toggle(units[10]); }), 1);
    EXPECT_EQ(selection.Count(), 10);
    // The count, here 10, is the answer for an object that is not held; callers compare it with
    // Count().
    EXPECT_EQ(selection.FindObject(units[10]), 10) << "not held";
    // Toggling a held unit removes it even from a full selection, and those behind it move up by
    // one place.
    EXPECT_EQ(Told([&] { selection.Toggle(units[3]); }), 1);
    EXPECT_EQ(selection.Count(), 9);
    EXPECT_EQ(selection.Get(3), units[4]) << "the order of the rest kept";
    EXPECT_EQ(selection.otherCount, 9);
    EXPECT_EQ(Told([&] { selection.Add(nullptr); }), 1);
    EXPECT_EQ(selection.Count(), 9) << "null is never held";
}

TEST_F(Selection, ABuildingNeverJoinsUnitsAndOnlyLeavesByToggle) {
    RTSGameObject* depot = Own("Depot", 20, 20, Red());
    RTSGameObject* gunner = Own("Gunner", 10, 10, Red());
    selection.Set(depot);
    EXPECT_EQ(selection.buildingCount, 1);
    // This refusal is silent, unlike a toggle that fails for lack of room, which still tells the
    // panel once.
    EXPECT_EQ(Told([&] { selection.Toggle(gunner); }), 0);
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_EQ(Told([&] { selection.Toggle(depot); }), 1);
    EXPECT_EQ(selection.Count(), 0);
    selection.Set(gunner);
    // The rule holds the other way round as well: a building cannot be toggled into a selection of
    // units.
    EXPECT_EQ(Told([&] { selection.Toggle(depot); }), 0);
    EXPECT_EQ(Told([&] { selection.Toggle(nullptr); }), 0);
    EXPECT_EQ(Told([&] { selection.Remove(depot); }), 0) << "not held";
    // A destroyed object that is held leaves like a removed one, with a single notice.
    EXPECT_EQ(Told([&] { selection.ObjectDestroyed(gunner); }), 1);
    EXPECT_EQ(selection.Count(), 0);
}

TEST_F(Selection, AnObjectOfAnUnknownTypeCountsAsAUnit) {
    RTSGameObject* gunner = Own("Gunner", 10, 10, Red());
    // There is no TypeInfo to ask whether this is a building, so it is counted with the others.
    // Adding and removing must judge it alike, or otherCount would not return to zero.
    gunner->type = -1;
    selection.Set(gunner);
    EXPECT_EQ(selection.otherCount, 1);
    selection.Remove(gunner);
    EXPECT_EQ(selection.otherCount, 0);
}

TEST_F(Selection, MoveNeedsOwnUnitsOnlyAndAttackOwnReadyObjects) {
    RTSGameObject* mine = Own("Gunner", 10, 10, Red());
    RTSGameObject* theirs = Own("Gunner", 12, 10, Blue());
    RTSGameObject* depot = Own("Depot", 20, 20, Red());
    EXPECT_FALSE(selection.IsMoveValidCommand()) << "no player yet";
    selection.player = Red();
    EXPECT_FALSE(selection.IsMoveValidCommand()) << "empty";
    EXPECT_FALSE(selection.IsAttackValidCommand());
    selection.Set(mine);
    EXPECT_TRUE(selection.IsMoveValidCommand());
    EXPECT_TRUE(selection.IsAttackValidCommand());
    selection.Add(theirs);
    EXPECT_FALSE(selection.IsMoveValidCommand());
    EXPECT_FALSE(selection.IsAttackValidCommand());
    selection.Set(mine);
    // Add, unlike Toggle, lets a building join a unit. That makes the mixed selection which tells
    // the two checks apart: move refuses any building, while attack asks that everything be own
    // and ready and that not everything be a building.
    selection.Add(depot);
    EXPECT_FALSE(selection.IsMoveValidCommand()) << "a building in the selection";
    EXPECT_TRUE(selection.IsAttackValidCommand()) << "an own finished building beside an own unit";
    depot->ready = false;
    EXPECT_FALSE(selection.IsAttackValidCommand()) << "still under construction";
    // The depot is made ready again first, so the refusal comes from there being no unit beside it
    // and not from construction.
    selection.Set(depot);
    depot->ready = true;
    EXPECT_FALSE(selection.IsAttackValidCommand()) << "buildings only";
}

TEST_F(Selection, TheHumanPlayerTellsTheSelectionOfEveryDeathAndThePanelOfItsOwn) {
    auto* human = new RTSHumanPlayer(1, level.get());
    level->RegisterPlayer(human, false);
    // The player reaches the selection and the panel through two separate links, so each can be
    // checked and replaced by itself.
    human->selection = &selection;
    human->controlPanel = &panel;
    RTSGameObject* gunner = Own("Gunner", 10, 10, human);
    RTSGameObject* depot = Own("Depot", 20, 20, human);
    RTSGameObject* enemy = Own("Gunner", 30, 30, Blue());
    selection.Set(enemy);
    level->NotifyGameObjectDestroyed(enemy);
    EXPECT_EQ(selection.Count(), 0) << "an enemy's death still reaches the selection";
    // The panel hears only of the player's own losses, so the enemy's death adds no event.
    EXPECT_TRUE(panel.events.empty());

    // The building list is rebuilt only once the player has struck the
    // building off, so it never offers what the lost building allowed.
    struct Watch : ControlPanelLink {
        void NotifyBuildingCreated() override {}
        // Asks about ownership at the very moment of the notice, since afterwards the order of the
        // two steps could no longer be seen.
        void NotifyBuildingDestroyed() override { stillOwned = player->OwnsObject(object); }
        void NotifyUnitDestroyed(RTSGameObject*) override {}
        RTSPlayer* player;
        RTSGameObject* object;
        // Starts as true, so the check also fails if the notice never comes.
        bool stillOwned = true;
    } watch;
    watch.player = human;
    watch.object = depot;
    // While this link is in place the panel hears nothing, which is why the depot's loss is
    // missing from the events compared at the end.
    human->controlPanel = &watch;
    level->NotifyGameObjectDestroyed(depot);
    EXPECT_FALSE(watch.stillOwned);

    human->controlPanel = &panel;
    level->NotifyGameObjectDestroyed(gunner);
    // The finished object may be null; the notice still goes on to the panel as "created".
    human->NotifyBuildComplete(nullptr);
    EXPECT_EQ(panel.events, (std::vector<std::string>{"unit lost", "created"}));
    // Both links are plain pointers to members of this fixture, so they are cut before teardown
    // takes the level and its players apart.
    human->selection = nullptr;
    human->controlPanel = nullptr;
}
