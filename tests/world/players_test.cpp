// Players: what a new one holds; what it owns and counts as objects are made
// and lost; the types it may place and produce as buildings are finished and
// lost; paying and being paid; the nearest-object queries; and its
// saved-game element, written and read back and read broken.
#include "tests/world/player_fixture.h"

#include "tests/support/LogCapture.h"
#include "tests/support/XmlDamage.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using playertest::PlayerTest;

// A player that counts what it hears.
class ListeningPlayer : public RTSPlayer {
public:
    using RTSPlayer::RTSPlayer;
    // The id is noted before the base class runs, as that call takes the object out of
    // owned_objects and out of its squadron. Without the base call the player would go on listing
    // the dead object.
    void NotifyGameObjectDestroyed(RTSGameObject* object) override {
        heard.push_back(object->id);
        RTSPlayer::NotifyGameObjectDestroyed(object);
    }
    // Just the id is recorded here and the base class is not called, so a test can compare the
    // whole list and see a repeated call as a repeated id.
    void NotifyBuildComplete(RTSBuilding* building) override { finished.push_back(building->id); }
    // Ticks are summed, not calls: two updates of one tick each give 2.
    void Think(unsigned long ticks) override { thought += static_cast<int>(ticks); }
    std::vector<unsigned int> heard, finished;
    int thought = 0;
};

// Helpers that turn the player's type lists into names, kept in the order of the lists, so that a
// test can compare them with a literal vector.
class PlayersTest : public PlayerTest {
protected:
    // The types of the list that the player may place now.
    std::vector<std::string> Placeable(RTSPlayer* player) const {
        std::vector<std::string> names;
        // The list itself does not shrink when a building is lost; what changes is the answer of
        // DependenciesSatisfied, asked anew for each type.
        for (int type : player->available_buildings)
            if (player->DependenciesSatisfied(type)) names.push_back(manager->GetInfo(type)->name);
        return names;
    }
    // The types of the list that a finished building of the player makes.
    std::vector<std::string> Producible(RTSPlayer* player) const {
        std::vector<std::string> names;
        for (int type : player->available_units) {
            bool made = false;
            // Units are among the owned ids too. GetBuilding gives null for them, and the test of
            // b passes them over before ready and the type info are read.
            for (unsigned int id : player->owned_objects) {
                const RTSBuilding* b = manager->GetBuilding(id);
                made = made || (b && b->ready && b->GetTypeInfo()->constructible.count(type));
            }
            // Added after the scan of the owned objects, so a type made by two buildings, as
            // Walker is by HQ and Factory, is named once.
            if (made) names.push_back(manager->GetInfo(type)->name);
        }
        return names;
    }
    // Health 0 alone does not clear the object from its owner's lists. The death is dealt with in
    // the world step that follows, so the result may be checked only after Run.
    void Destroy(RTSGameObject* object) {
        object->SetHealth(0);
        Run(1);
    }
    std::string Written(RTSPlayer* player) {
        // WriteToXMLFile adds the player below a parent, so the text has this outer element around
        // it. A caller who wants to read the player back must cut it off first.
        TiXmlElement root("RTSGameLevel");
        player->WriteToXMLFile(&root);
        return xmldamage::Print(root);
    }
    // A player read from the first element of the text.
    template <class Player>
    Player* ReadPlayer(const std::string& xml) {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
        // A constructor that refuses the element throws here, before the player is registered, so
        // the level never gets a half-read one.
        auto* player = new Player(level.get(), doc.RootElement());
        // With false the types of the side are not handed out, so the available lists hold what
        // the element named and nothing more.
        level->RegisterPlayer(player, false);
        return player;
    }
};

TEST_F(PlayersTest, ANewPlayerHasAThousandInStoreAndNothingElse) {
    // The capture must stand before the player is made, since the line it counts is written by the
    // constructor.
    LogCapture log("new-player-log.txt");
    RTSPlayer player(3, level.get());
    EXPECT_EQ(log.Count("RTSPlayer created for side 3"), 1u);
    EXPECT_EQ(player.side, 3);
    EXPECT_FLOAT_EQ(player.resource, 1000.0f);
    EXPECT_FLOAT_EQ(player.max_resource, 1000.0f);
    EXPECT_FLOAT_EQ(player.total_resource, 0.0f);
    EXPECT_EQ(player.colour, 0xFFAF0000u);
    EXPECT_EQ(player.next_squadron_id, 1);
    EXPECT_TRUE(player.name.empty());
    EXPECT_TRUE(player.owned_objects.empty());
    EXPECT_TRUE(player.squadrons.empty());
    EXPECT_TRUE(player.available_buildings.empty());
    // One sum covers five counters, all expected to start at zero.
    EXPECT_EQ(player.buildings_built + player.units_built + player.buildings_destroyed + player.units_destroyed +
                  player.queued_units,
              0);
}

TEST_F(PlayersTest, RegisteredWithTheirSidesTypesPlayersMayBuildThoseOnly) {
    // Works on the member manager through this, so it looks up names in whichever manager that
    // points to at the time of the call.
    auto names = [this](const std::vector<int>& list) {
        std::vector<std::string> out;
        for (int type : list) out.push_back(manager->GetInfo(type)->name);
        return out;
    };
    EXPECT_EQ(names(red->available_buildings), (std::vector<std::string>{"HQ", "Factory", "Mine", "Depot", "Shed"}));
    EXPECT_EQ(names(red->available_units), (std::vector<std::string>{"Walker", "Gunner"}));
    // Raider is the one type of side 2 and it is a unit, so blue's list of buildings stays empty.
    EXPECT_TRUE(blue->available_buildings.empty());
    EXPECT_EQ(names(blue->available_units), (std::vector<std::string>{"Raider"}));

    // One registered before the types are read is handed each as it comes.
    RTSGameObject::NextObjectID = 1;
    // The old level goes first. From here red, blue and paths belong to a level that is gone and
    // must not be used in the rest of the test.
    level.reset();
    ASSERT_TRUE(MakeLevel("three.dat"));
    auto* early = new RTSPlayer(2, level.get());
    level->RegisterPlayer(early, false);
    level->objectManager->LoadUnitDefinitions("units.xml");
    // names must look in the new level's manager; the old pointer died with the old level.
    manager = level->objectManager;
    EXPECT_EQ(names(early->available_units), (std::vector<std::string>{"Raider"}));
}

TEST_F(PlayersTest, WhatMayBePlacedAndProducedFollowsTheBuildingsFinishedAndLost) {
    const std::vector<std::string> none;
    EXPECT_EQ(Placeable(red), (std::vector<std::string>{"HQ", "Shed"}));
    EXPECT_EQ(Producible(red), none);

    // HQ and Shed have no dependency, so they can be placed from the start. Factory and Mine wait
    // for a finished HQ, and Depot for a finished Mine.
    RTSBuilding* hq = Build(red, "HQ", 10, 10);
    EXPECT_EQ(Placeable(red), (std::vector<std::string>{"HQ", "Shed"})) << "not while it is built";
    EXPECT_EQ(Producible(red), none);
    // 170 steps are 34 updates of 100 ms. The HQ must be ready by then, although its buildtime
    // says 40.
    Run(5 * 34);
    ASSERT_TRUE(hq->ready);
    EXPECT_EQ(Placeable(red), (std::vector<std::string>{"HQ", "Factory", "Mine", "Shed"}));
    EXPECT_EQ(Producible(red), (std::vector<std::string>{"Walker"}));

    // Both need the HQ, so they are requested while it stands. Built then finishes them at once,
    // with no steps run, and the Mine's tile lies on the Energium patch.
    RTSBuilding* factory = Built(red, "Factory", 20, 10);
    Built(red, "Mine", 4, 24);
    EXPECT_EQ(Placeable(red), (std::vector<std::string>{"HQ", "Factory", "Mine", "Depot", "Shed"}));
    EXPECT_EQ(Producible(red), (std::vector<std::string>{"Walker", "Gunner"}));

    // Factory and Mine lose their dependency, but Depot stays, because the Mine it needs still
    // stands. Dependencies are looked up one level deep. Walker stays producible too, as the
    // Factory makes it as well as the HQ.
    Destroy(hq);
    EXPECT_EQ(Placeable(red), (std::vector<std::string>{"HQ", "Depot", "Shed"}));
    EXPECT_EQ(Producible(red), (std::vector<std::string>{"Walker", "Gunner"}));
    Destroy(factory);
    EXPECT_EQ(Producible(red), none);
    // The tiles are the ones the Factory stood on a moment ago; the request is refused for want of
    // an HQ.
    EXPECT_EQ(Build(red, "Factory", 20, 10), nullptr);
}

TEST_F(PlayersTest, CountsFollowWhatIsOwnedFinishedOrNot) {
    Built(red, "HQ", 10, 10);
    Build(red, "Shed", 20, 20);
    Build(red, "Shed", 22, 20);
    RTSUnit* a = Unit(red, "Walker", 3, 3);
    RTSUnit* b = Unit(red, "Walker", 5, 3);
    Unit(red, "Gunner", 7, 3);
    Unit(blue, "Raider", 9, 3);
    // An id that names nothing (a saved game's) is passed over.
    red->owned_objects.insert(999);

    // Two Walkers and a Gunner; the Raider is blue's. The buildings are the HQ and two Sheds, and
    // just the Sheds are unfinished.
    EXPECT_EQ(red->GetNumUnits(), 3);
    EXPECT_EQ(red->GetNumBuildings(), 3);
    EXPECT_EQ(red->GetNumUnfinishedBuildings(), 2);
    // The last argument says whether unfinished buildings count: the two Sheds give 0 without it
    // and 2 with it. Units made by the fixture count either way.
    EXPECT_EQ(red->GetObjectCount(Type("Shed"), red->owned_objects, false), 0);
    EXPECT_EQ(red->GetObjectCount(Type("Shed"), red->owned_objects, true), 2);
    EXPECT_EQ(red->GetObjectCount(Type("Walker"), red->owned_objects, false), 2);
    EXPECT_EQ(red->GetObjectCount(-1, red->owned_objects, true), 0);
    // The vector starts with a stray id to show that the call replaces its contents instead of
    // adding to them. An unknown type leaves it empty.
    std::vector<unsigned int> ids = {77};
    red->GetAllObjectsOfType(Type("Walker"), ids);
    EXPECT_EQ(ids, (std::vector<unsigned int>{a->id, b->id}));
    red->GetAllObjectsOfType(-1, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(red->OwnsObject(a));
    EXPECT_FALSE(blue->OwnsObject(a));
    EXPECT_FALSE(red->OwnsObject(nullptr));
    EXPECT_FALSE(red->DependenciesSatisfied(-1));
    EXPECT_TRUE(red->DependenciesSatisfied(Type("HQ")));
}

TEST_F(PlayersTest, TheNearestObjectOfAPlayerIsFoundByHorizontalDistanceTheSmallerIdOnATie) {
    RTSUnit* west = Unit(red, "Walker", 4, 10);
    RTSUnit* east = Unit(red, "Walker", 16, 10);
    RTSBuilding* hq = Built(red, "HQ", 20, 20);
    // The fixture puts the Walkers at (4.5, 10.5) and (16.5, 10.5). From (10, 10) the squared
    // distances are 30.5 and 42.5, so west is nearer.
    const POINT middle{10, 10};
    EXPECT_EQ(blue->FindNearestPlayerObjectToPoint(0, middle), west) << "asked by any player";
    EXPECT_EQ(blue->FindNearestPlayerObjectToPoint(0, POINT{15, 11}), east);
    // West is at 30.25 + 90.25 = 120.5 squared. The HQ's first tile, (20, 20), would win with 100,
    // so this answer holds only while a building is not measured to that corner.
    EXPECT_EQ(blue->FindNearestPlayerObjectToPoint(0, POINT{10, 20}), west);
    EXPECT_EQ(red->FindNearestPlayerBuildingToPoint(0, middle), hq);
    // The first argument is the player's place in the order of registration, not the side: 0 is
    // red, whose side is 1, and 1 is blue. 2 and -1 are outside the list and must give null.
    EXPECT_EQ(red->FindNearestPlayerObjectToPoint(1, middle), nullptr) << "a player without objects";
    EXPECT_EQ(red->FindNearestPlayerObjectToPoint(2, middle), nullptr);
    EXPECT_EQ(red->FindNearestPlayerObjectToPoint(-1, middle), nullptr);
    EXPECT_EQ(red->FindNearestPlayerBuildingToPoint(1, middle), nullptr);
}

TEST_F(PlayersTest, ResourceIsTakenWhenHeldAndMinedUpToTheLimit) {
    const struct {
        const char* what;
        float resource, limit, mined;
        float resourceAfter, totalAfter;
    } mined[] = {
        {"within the limit", 100, 1000, 50, 150, 50},
        {"cut to the free storage", 980, 1000, 50, 1000, 20},
        {"at the limit", 1000, 1000, 50, 1000, 0},
        {"above the limit (a saved game)", 1200, 1000, 50, 1000, 0},
    };
    for (const auto& c : mined) {
        SCOPED_TRACE(c.what);
        red->resource = c.resource;
        red->max_resource = c.limit;
        // Reset in each round, because ResourceMined adds to it and the table expects the gain of
        // one call.
        red->total_resource = 0;
        // The gain is cut to the room left and the total grows by the cut amount: 980 + 50 stops
        // at 1000 and counts 20. From 1200 the store drops to 1000, yet the total stays 0 instead
        // of falling by 200.
        red->ResourceMined(c.mined);
        EXPECT_FLOAT_EQ(red->resource, c.resourceAfter);
        EXPECT_FLOAT_EQ(red->total_resource, c.totalAfter) << "what was mined is never taken back";
    }
    red->resource = 5;
    // A request is met in full or not at all: 5.5 from 5 is refused and takes nothing, while
    // exactly 5 is granted and leaves 0.
    EXPECT_FALSE(red->RequestResource(5.5f));
    EXPECT_FLOAT_EQ(red->resource, 5.0f);
    EXPECT_TRUE(red->RequestResource(5.0f));
    EXPECT_FLOAT_EQ(red->resource, 0.0f);
}

TEST_F(PlayersTest, ADeathReachesEveryPlayerOnceAndOnlyTheOwnerForgetsIt) {
    auto* green = new ListeningPlayer(3, level.get());
    auto* grey = new ListeningPlayer(4, level.get());
    level->RegisterPlayer(green, false);
    level->RegisterPlayer(grey, false);
    RTSUnit* unit = Unit(green, "Walker", 10, 10);
    RTSSquadron* squadron = green->NewSquadron("Squadron 1");
    ASSERT_TRUE(squadron->AddUnit(unit));
    RTSBuilding* hq = Built(green, "HQ", 20, 20);
    green->NotifyOwnGameObjectCreated(hq);  // counted in storage as placing does
    Built(grey, "HQ", 2, 2);
    // Grey has an HQ of its own, so a loss of storage charged to the wrong player would show in
    // this limit.
    const float greyLimit = grey->max_resource;
    Run(10);
    EXPECT_EQ(green->thought, 2) << "each player thinks every 100 ms";

    // Copied while the objects are alive; after the step the test works with ids alone.
    const unsigned int unitId = unit->id, hqId = hq->id;
    unit->SetHealth(0);
    // Below zero counts as dead just like zero. Both deaths fall in the same step, and the unit,
    // made first, is expected to be heard first.
    hq->SetHealth(-5);
    Run(1);
    EXPECT_EQ(green->heard, (std::vector<unsigned int>{unitId, hqId}));
    EXPECT_EQ(grey->heard, green->heard) << "every player hears, owner or not";
    EXPECT_FALSE(green->owned_objects.count(unitId));
    EXPECT_FALSE(green->owned_objects.count(hqId));
    EXPECT_TRUE(squadron->members.empty()) << "the dead member leaves its squadron";
    EXPECT_EQ(green->GetSquadron(squadron->id), squadron) << "the squadron stays";
    EXPECT_FLOAT_EQ(grey->max_resource, greyLimit);
    EXPECT_EQ(grey->GetNumBuildings(), 1);
    // Two more updates, in which the same deaths must not be told again.
    Run(10);
    EXPECT_EQ(green->heard.size(), 2u) << "once";
}

TEST_F(PlayersTest, AFinishedBuildingTellsItsOwnerOnce) {
    // Shares side 1 with red, which the level allows, and is registered with true to get that
    // side's types.
    auto* green = new ListeningPlayer(1, level.get());
    level->RegisterPlayer(green, true);
    RTSBuilding* shed = Build(green, "Shed", 10, 10);
    ASSERT_NE(shed, nullptr);
    // Twelve updates are enough for the Shed. A second notice would put its id in the list twice.
    Run(5 * 12);
    EXPECT_EQ(green->finished, (std::vector<unsigned int>{shed->id}));
}

TEST_F(PlayersTest, APlayerWrittenAndReadBackWritesTheSameElement) {
    red->name = "Commander";
    red->colour = 0xFF102030u;
    // This value and the two after it are exact in binary, so writing them as decimal text and
    // reading them back can give the same floats.
    red->resource = 123.25f;
    red->max_resource = 4567.5f;
    red->total_resource = 89.125f;
    red->buildings_built = 4;
    red->units_built = 5;
    red->buildings_destroyed = 6;
    red->units_destroyed = 7;
    red->queued_units = 2;
    RTSUnit* a = Unit(red, "Walker", 3, 3);
    RTSUnit* b = Unit(red, "Walker", 5, 3);
    RTSSquadron* first = red->NewSquadron("Alpha");
    RTSSquadron* second = red->NewSquadron("Beta");
    first->AddUnit(a);
    second->AddUnit(b);
    second->SetMode(3);
    const std::string written = Written(red);
    // The colour is written as a signed number: 0xFF102030 is 4279246896, and less 4294967296 that
    // is -15720400.
    EXPECT_NE(written.find("colour=\"-15720400\""), std::string::npos);

    // The units' own elements hold their squadron; the read player's squadron
    // names them by id.
    const size_t from = written.find("<RTSHumanPlayer>");
    // The cut drops the outer level element, so that RTSHumanPlayer is the root ReadPlayer takes.
    auto* read = ReadPlayer<RTSHumanPlayer>(written.substr(from, written.rfind("</RTSGameLevel>") - from));
    EXPECT_EQ(read->name, "Commander");
    EXPECT_EQ(read->side, 1);
    EXPECT_EQ(read->colour, 0xFF102030u);
    EXPECT_EQ(read->owned_objects, red->owned_objects);
    EXPECT_EQ(read->available_units, red->available_units);
    ASSERT_NE(read->GetSquadron(second->id), nullptr);
    EXPECT_EQ(read->GetSquadron(second->id)->members, std::set<unsigned int>{b->id});
    EXPECT_EQ(read->GetSquadron(second->id)->mode, 3);
    // Comparing the whole text also covers the resources and counters that are not checked one by
    // one above.
    EXPECT_EQ(Written(read), written);
}

TEST_F(PlayersTest, ABrokenPlayerElementIsRefusedOrReadSafely) {
    LogCapture log("broken-player-log.txt");
    const struct {
        const char* what;
        std::string xml;
        // Null means that the element must be read without a throw.
        const char* thrown;
    } refused[] = {
        {"another name", "<RTSPlayers />", "This is not an RTSHumanPlayer Node"},
        {"no RTSPlayer inside", "<RTSHumanPlayer><Player /></RTSHumanPlayer>", "This is not an RTSPlayer Node"},
        {"an empty human player", "<RTSHumanPlayer />", "This is not an RTSPlayer Node"},
        {"a squadron of another name",
         "<RTSHumanPlayer><RTSPlayer><RTSSquadron /></RTSPlayer></RTSHumanPlayer>", nullptr},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            ReadPlayer<RTSHumanPlayer>(c.xml);
            // Reached when nothing was thrown, which is right only for a row whose thrown is null.
            EXPECT_EQ(c.thrown, nullptr);
        } catch (const char* message) {
            // ASSERT leaves the test here, so the string comparison below never gets a null
            // pointer.
            ASSERT_NE(c.thrown, nullptr) << message;
            EXPECT_STREQ(message, c.thrown);
        }
    }
    EXPECT_THROW(RTSPlayer(level.get(), nullptr), const char*);

    RTSHumanPlayer* read = ReadPlayer<RTSHumanPlayer>(
        "<RTSHumanPlayer><RTSPlayer side=\"1\" next_squadron_id=\"2\">"
        "<Available_Unit>Walker</Available_Unit><Available_Unit>Zeppelin</Available_Unit><Available_Unit />"
        "<Available_Building>HQ</Available_Building><GameObject id=\"-4\" /><GameObject id=\"12\" /><GameObject />"
        "<RTSSquadron name=\"A\" id=\"5\" /><RTSSquadron name=\"B\" id=\"5\" /><RTSSquadron name=\"C\" id=\"2\" />"
        "</RTSPlayer></RTSHumanPlayer>");
    EXPECT_EQ(read->available_units, std::vector<int>{Type("Walker")}) << "names of no type give no entry";
    EXPECT_EQ(read->available_buildings, std::vector<int>{Type("HQ")});
    // A negative id and a missing one are both dropped; 12 is kept although no object has it.
    EXPECT_EQ(read->owned_objects, std::set<unsigned int>{12});
    ASSERT_EQ(read->squadrons.size(), 2u);
    EXPECT_EQ(read->GetSquadron(5)->name, "A") << "the first of one id is kept";
    EXPECT_EQ(log.Count("a second squadron with id 5"), 1u);
    // The element says 2, but squadrons 5 and 2 were read, so the counter moves to 5 + 1 = 6.
    // Starting from 2 would clash with squadron C.
    EXPECT_EQ(read->next_squadron_id, 6) << "a new squadron takes no read one's id";
    RTSSquadron* fresh = read->NewSquadron("D");
    EXPECT_EQ(fresh->id, 6);
    EXPECT_EQ(read->GetSquadron(5)->name, "A");
}

}  // namespace
