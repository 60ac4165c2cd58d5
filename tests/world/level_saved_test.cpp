// The level's saved-game element: a level with players, buildings with
// queues, mines, units on their paths, squadrons and shots in flight is
// written, read into a fresh level and written again alike; broken elements
// are refused with their texts or logged, and leave nothing half-read on the
// map.
#include "tests/world/player_fixture.h"

#include "tests/support/LogCapture.h"
#include "tests/support/XmlDamage.h"
#include "world/RTSProjectile.h"

#include <tinyxml.h>

#include <string>

namespace {

using playertest::PlayerTest;

// Builds on the player fixture to test saving: Written turns the whole level into text, FreshLevel
// replaces it with one on the same map and types, and Read feeds text to the new one. Filed and
// TilesHeld count what the reading left on the map.
class SavedLevelTest : public PlayerTest {
protected:
    std::string Written() {
        TiXmlDocument doc;
        level->WriteToXMLFile(&doc);
        return xmldamage::Print(doc);
    }
    // A fresh level on the same map and types, without players.
    void FreshLevel() {
        // The old level is destroyed before its successor is made, so the two never stand side by
        // side.
        level.reset();
        ASSERT_TRUE(MakeLevel("three.dat"));
        ASSERT_TRUE(LoadShape(playertest::PlayerMap()));
        // The shortcuts still point into the level just destroyed, so they are taken anew here.
        // The two players went with it, and tests reach the read ones through level->players.
        manager = level->objectManager;
        manager->LoadUnitDefinitions("units.xml");
        paths = &level->pathFinder;
        red = nullptr;
        blue = nullptr;
    }
    // A parse error ends this helper before the level is touched, but not the calling test. Texts
    // thrown by the level pass through to the caller, and the document lives only until the
    // return, so the level must keep no pointer to its nodes.
    void Read(const std::string& xml) {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        level->ReadFromXMLFile(doc.RootElement());
    }
    // The objects filed under the leaves, and the tiles marked.
    size_t Filed() const {
        // An object filed under two leaves would count twice.
        size_t n = 0;
        for (const LeafObjectsInfo& leaf : level->leafObjects) n += leaf.objects.size();
        return n;
    }
    // Counts marked tiles, not objects: two objects sharing a tile give 1. The loops stop at
    // mapSize because a tile past the edge also reads as occupied.
    size_t TilesHeld() const {
        size_t n = 0;
        for (int y = 0; y < level->mapSize; ++y)
            for (int x = 0; x < level->mapSize; ++x) n += level->GetTileStatus(x, y) ? 1 : 0;
        return n;
    }
};

// The comparison is of text, so it covers just what the writer puts out; the object count and the
// manager's player are checked on their own.
TEST_F(SavedLevelTest, ALevelInPlayIsWrittenReadAndWrittenAgainAlike) {
    RTSBuilding* hq = Built(red, "HQ", 10, 10);
    RTSBuilding* factory = Built(red, "Factory", 14, 10, 3);
    ASSERT_TRUE(hq && factory);
    ASSERT_TRUE(red->AddToQueue(factory, Type("Walker")));
    ASSERT_TRUE(red->AddToQueue(factory, Type("Gunner")));
    ASSERT_TRUE(red->AddToQueue(hq, Type("Walker")));
    // Gives the paused="1" that is looked for in the text below.
    factory->paused = true;
    auto* mine = dynamic_cast<RTSMine*>(Build(red, "Mine", 4, 24));
    ASSERT_NE(mine, nullptr);
    RTSSquadron* squadron = red->NewSquadron("Squadron 1");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(squadron->AddUnit(Unit(red, "Gunner", 3 + i, 5)));
    ASSERT_TRUE(paths->GeneratePath(squadron, 12, 20));
    squadron->SetMode(RTSUnit::MOVE);
    Unit(blue, "Raider", 3, 9);
    Unit(blue, "Raider", 20, 20);
    // Goes one step at a time and stops at the first shot, so that it is still flying when the
    // level is written. The bound of 1000 turns a battle that never starts into a failure at the
    // next line instead of an endless loop.
    for (int step = 0; step < 1000 && level->activeProjectiles.empty(); ++step) Run(1);
    ASSERT_FALSE(level->activeProjectiles.empty()) << "shots in flight";
    ASSERT_FALSE(level->pathFinder.locations.empty());

    const std::string first = Written();
    // Without this, two texts that both lack an element would still compare equal. The space after
    // a name keeps longer names from matching.
    for (const char* element : {"<RTSHumanPlayer>", "<RTSPlayer ", "<RTSSquadron ", "<RTSMine ", "<Queue paused=\"1\"",
                                "<QueueItem ", "<RTSUnit ", "<PathFinder", "<PathLocation "})
        EXPECT_NE(first.find(element), std::string::npos) << element;
    // Taken now because FreshLevel replaces the manager.
    const int objects = manager->GetNumObjects();

    FreshLevel();
    Read(first);
    ASSERT_EQ(level->players.size(), 2u);
    EXPECT_NE(dynamic_cast<RTSHumanPlayer*>(level->players[0]), nullptr);
    EXPECT_EQ(manager->GetNumObjects(), objects);
    EXPECT_EQ(manager->GetPlayer(1), level->players[1]);
    EXPECT_EQ(Written(), first);
    // Nothing is checked afterwards: the restored queues, paths and targets just have to survive
    // being used.
    Run(50);
}

TEST_F(SavedLevelTest, TheElementHoldsThePlayersInOrderAndSkipsWhatItDoesNotKnow) {
    LogCapture log("saved-level-log.txt");
    FreshLevel();
    const std::string player = "<RTSHumanPlayer><RTSPlayer side=\"1\" /></RTSHumanPlayer>";
    // The second player stands behind the note and the unknown element, so a count of 2 shows that
    // skipping them does not end the reading.
    Read("<RTSGameLevel>" + player + "<!-- a note --><Spectator />" + player +
         "<RTSGameObjectManager /><PathFinder /></RTSGameLevel>");
    EXPECT_EQ(level->players.size(), 2u);
    EXPECT_EQ(manager->GetNumPlayers(), 2);
    EXPECT_EQ(log.Count("RTSGameLevel::ReadFromXMLFile : found a RTSGameObjectManager"), 1u);
    EXPECT_EQ(log.Count("RTSGameLevel::ReadFromXMLFile : found a PathFinder"), 1u);
    const std::string written = Written();
    EXPECT_EQ(written.find("Spectator"), std::string::npos);
    EXPECT_EQ(written.find("a note"), std::string::npos);
    EXPECT_EQ(written.find("RTSGameObjectManager"), std::string::npos) << "no objects, no element";

    // Read players are added to those the level has.
    Read("<RTSGameLevel>" + player + "</RTSGameLevel>");
    EXPECT_EQ(level->players.size(), 3u);

    // A level with no device, map or players can still be written. Its path finder leaves an
    // element even when empty, unlike the object manager.
    TiXmlDocument empty;
    RTSGameLevel none(nullptr, nullptr);
    none.WriteToXMLFile(&empty);
    EXPECT_EQ(xmldamage::Print(empty), "<RTSGameLevel>\n    <PathFinder />\n</RTSGameLevel>\n");
}

TEST_F(SavedLevelTest, ALevelNodeOfAnotherNameOrNoneIsRefused) {
    const struct {
        const char* what;
        TiXmlNode* node;
        const char* thrown;
    } cases[] = {
        {"a name in another case", new TiXmlElement("RTSGamelevel"), "This is not an RTSGameLevel Node"},
        {"a text of that name", new TiXmlText("RTSGameLevel"), "This is not an RTSGameLevel Element"},
        {"no node", nullptr, "This is not an RTSGameLevel Element"},
    };
    // The texts are thrown as plain character pointers, so only that type is caught. ADD_FAILURE
    // does not leave the loop, which lets the delete below free the node either way; for the null
    // case it does nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            level->ReadFromXMLFile(c.node);
            ADD_FAILURE() << "no throw";
        } catch (const char* message) {
            EXPECT_STREQ(message, c.thrown);
        }
        delete c.node;
    }
}

TEST_F(SavedLevelTest, BrokenElementsGiveTheirTextOrALogLineAndLeaveNothingHalfReadOnTheMap) {
    // The players come before the objects in the element, so these ids name things not yet read
    // and can be resolved only later. Id 1 is the walker, and 999 belongs to nothing.
    const std::string players =
        "<RTSHumanPlayer><RTSPlayer side=\"1\"><GameObject id=\"1\" /><GameObject id=\"999\" />"
        "<RTSSquadron name=\"S\" id=\"1\"><Squadron_Unit id=\"1\" /><Squadron_Unit id=\"999\" /></RTSSquadron>"
        "</RTSPlayer></RTSHumanPlayer>";
    // Each object covers one tile: x = 5 gives X1 5, X2 6 and Y1 10, Y2 11. The inner part goes
    // before the object's own element, so a queue is read before its building has a place; the
    // case with the opposite order is spelled out by hand.
    auto object = [](const char* kind, const std::string& inner, const std::string& attributes, int id,
                     const char* type, int x) {
        const std::string area = "<Area X1=\"" + std::to_string(x) + "\" X2=\"" + std::to_string(x + 1) +
                                 "\" Y1=\"10\" Y2=\"11\" />";
        std::string body = "<RTSGameObject id=\"" + std::to_string(id) + "\" player=\"0\" health=\"50\" type=\"" + type +
                           "\">" + area + "</RTSGameObject>";
        return std::string("<") + kind + attributes + ">" + inner + body + "</" + kind + ">";
    };
    const std::string walker = object("RTSUnit", "", " squadron=\"1\"", 1, "Walker", 5);
    // The good walker leads every case and is the 1 in filed. Where reading throws, objects after
    // the broken one stay unread, such as the walker with id 3. A null in logged means that no
    // line is looked for.
    const struct {
        const char* what;
        std::string objects;
        const char* thrown;  // null: read, with the log line
        const char* logged;
        int filed;
    } cases[] = {
        {"an unknown type", walker + object("RTSUnit", "", "", 2, "Zeppelin", 7), nullptr, "has no known type", 1},
        {"a queue item of no type",
         walker + object("RTSBuilding", "<Queue><QueueItem type=\"Zeppelin\" /></Queue>", "", 2, "Shed", 7) +
             object("RTSUnit", "", "", 3, "Walker", 9),
         "Building queue object has invalid type", nullptr, 1},
        {"a queue item read after the building stood",
         walker + "<RTSBuilding><RTSGameObject id=\"2\" type=\"Shed\"><Area X1=\"7\" X2=\"8\" Y1=\"10\" Y2=\"11\" />"
                  "</RTSGameObject><Queue><QueueItem /></Queue></RTSBuilding>",
         "Building queue object has invalid type", nullptr, 1},
        {"a mine without its building element", walker + object("RTSMine", "", "", 2, "Mine", 7),
         "This is not an RTSBuilding Node", nullptr, 1},
        {"a building without its object", walker + "<RTSMine><RTSBuilding /></RTSMine>", nullptr,
         "an object without an id", 1},
        {"a mine holding a misnamed building",
         walker + "<RTSMine><RTSBuildin>" + object("RTSBuilding", "", "", 2, "Mine", 7) + "</RTSBuildin></RTSMine>",
         "This is not an RTSBuilding Node", nullptr, 1},
        {"a building of another name inside the table", walker + object("RTSBuilder", "", "", 2, "Shed", 7), nullptr,
         nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case, since reading adds to what a level already holds and the counts
        // would grow.
        FreshLevel();
        LogCapture log("broken-level-log.txt");
        const std::string xml = "<RTSGameLevel>" + players + "<RTSGameObjectManager>" + c.objects +
                                "</RTSGameObjectManager><PathFinder><PathLocation path_id=\"5\" unit_id=\"999\" />"
                                "</PathFinder></RTSGameLevel>";
        try {
            Read(xml);
            EXPECT_EQ(c.thrown, nullptr) << "read through";
        } catch (const char* message) {
            ASSERT_NE(c.thrown, nullptr) << message;
            EXPECT_STREQ(message, c.thrown);
        }
        if (c.logged) {
            EXPECT_GE(log.Count(c.logged), 1u);
        }
        // Leaves, tiles and manager must agree. With one-tile objects that do not overlap, all
        // three give the same number, so an object left behind in just one of them shows.
        EXPECT_EQ(static_cast<int>(Filed()), c.filed) << "nothing half-read stays filed";
        EXPECT_EQ(static_cast<int>(TilesHeld()), c.filed);
        EXPECT_EQ(manager->GetNumObjects(), c.filed);

        // What was read is used: ids naming nothing are passed over.
        ASSERT_EQ(level->players.size(), 1u);
        RTSPlayer* player = level->players[0];
        // Holds after a throw as well: the listed id 1 has become the walker, and 999 adds no
        // unit.
        EXPECT_EQ(player->GetNumUnits(), 1);
        RTSSquadron* squadron = player->GetSquadron(1);
        ASSERT_NE(squadron, nullptr);
        EXPECT_TRUE(paths->GeneratePath(squadron, 20, 20));
        squadron->SetMode(RTSUnit::MOVE);
        // Moves the squadron for a while, so that a member or path left pointing at a discarded
        // object would be used here.
        Run(25);
    }
}

TEST_F(SavedLevelTest, ASquadronOfMoreThanTenIsReadAsItsFirstTen) {
    LogCapture log("big-squadron-log.txt");
    FreshLevel();
    std::string units, members;
    for (int i = 1; i <= 12; ++i) {
        // Twelve walkers side by side on row 8, from tile 1 to tile 12, each naming squadron 4
        // while the squadron lists all twelve ids.
        units += "<RTSUnit squadron=\"4\"><RTSGameObject id=\"" + std::to_string(i) +
                 "\" player=\"0\" health=\"50\" type=\"Walker\"><Area X1=\"" + std::to_string(i) + "\" X2=\"" +
                 std::to_string(i + 1) + "\" Y1=\"8\" Y2=\"9\" /></RTSGameObject></RTSUnit>";
        members += "<Squadron_Unit id=\"" + std::to_string(i) + "\" />";
    }
    Read("<RTSGameLevel><RTSHumanPlayer><RTSPlayer><RTSSquadron name=\"Big\" id=\"4\">" + members +
         "</RTSSquadron></RTSPlayer></RTSHumanPlayer><RTSGameObjectManager>" + units +
         "</RTSGameObjectManager></RTSGameLevel>");
    RTSSquadron* squadron = level->players[0]->GetSquadron(4);
    ASSERT_NE(squadron, nullptr);
    EXPECT_EQ(squadron->members.size(), 10u);
    EXPECT_GE(log.Count("already holds 10 units"), 1u);
    EXPECT_TRUE(paths->GeneratePath(squadron, 16, 20));
    // The path finder has its own message for members past the tenth. It stays silent because the
    // surplus was already turned away during reading.
    EXPECT_EQ(log.Count("beyond the tenth"), 0u);
}

}  // namespace
