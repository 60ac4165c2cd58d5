// The computer opponent's saved-game element, its two constructors and
// where reading one fails.
#include "tests/world/ai/ai_fixture.h"

#include "engine/XmlFile.h"
#include "platform/crt.h"
#include "tests/support/XmlDamage.h"

using namespace aitest;

namespace {

// Goes through a fresh document, so two players can be compared as text: a change in child order,
// attribute order or number formatting shows up as well as a changed value.
std::string Printed(RTSPlayer* player) {
    TiXmlDocument doc;
    player->WriteToXMLFile(&doc);
    return xmldamage::Print(doc);
}

// Drives an opponent into a state with both idle and attacking units, saves it, rebuilds a second
// one from the text and saves that again. The field checks name what was lost if reading fails;
// the text comparison covers the rest.
TEST_F(AIPlayerTest, AnOpponentMidMatchWritesReadsAndWritesTheSameElement) {
    // The two start coordinates differ so that a swap of X and Y in writing or reading cannot go
    // unnoticed.
    MakePlayers(33, 44);
    Build(ai, "AI HQ", 10, 10);
    Build(human, "Base", 50, 50);
    // The attack rule waits for five idle units and sends three. Six units therefore split into
    // three attackers and three idle ones, and the element holds ids of both kinds.
    for (int i = 0; i < 6; ++i) Unit(ai, "AI Grunt", 20 + i, 20);
    ai->ParseGameRules();
    ASSERT_EQ(ai->attackUnits.size(), 3u);
    ai->resource = 321.5f;

    const std::string first = Printed(ai);
    TiXmlDocument doc;
    doc.Parse(first.c_str());
    // Moves the clock past the moment the first opponent was made. Without this step a copied
    // action time and a freshly taken one would be equal.
    now += 777;
    RTSAIPlayerBase copy(level.get(), doc.RootElement());
    EXPECT_EQ(copy.lastActionTime, now) << "the clock starts when the opponent is made";
    EXPECT_EQ(copy.startX, 33);
    EXPECT_EQ(copy.startY, 44);
    EXPECT_EQ(copy.idleUnits, ai->idleUnits);
    EXPECT_EQ(copy.attackUnits, ai->attackUnits);
    EXPECT_EQ(copy.side, 2);
    // The element carries the paths of the two files, not their contents, so this value can come
    // back only by loading the configuration again.
    EXPECT_EQ(copy.GetParameterVal("mine"), "AI Mine") << "the files are read again";
    EXPECT_EQ(copy.goals.size(), ai->goals.size());
    EXPECT_EQ(copy.rules.size(), ai->rules.size());
    // Also reaches state without a check of its own above, such as what the nested RTSPlayer
    // element holds.
    EXPECT_EQ(Printed(&copy), first);

    const TiXmlElement* e = doc.RootElement();
    // Names in the exact order of writing, with one entry per unit id: three idle, three
    // attacking. The base player's element comes last.
    const char* order[] = {"start_point", "AI_cfg", "AI_script", "IdleUnit", "IdleUnit", "IdleUnit",
                           "AttackUnit", "AttackUnit", "AttackUnit", "RTSPlayer"};
    const TiXmlElement* child = e->FirstChildElement();
    for (const char* name : order) {
        ASSERT_NE(child, nullptr) << name;
        EXPECT_STREQ(child->Value(), name);
        child = child->NextSiblingElement();
    }
    // After ten steps the walk must have run off the end; an eleventh child would fail here.
    EXPECT_EQ(child, nullptr);
    EXPECT_STREQ(e->FirstChildElement("AI_cfg")->Attribute("path"), "ai\\config.xml");
}

// Each case breaks the element at a different stage of construction. Faults in the element itself
// throw a constant text, while faults in the files it names throw one shared string and leave the
// detail in the log.
TEST_F(AIPlayerTest, ReadingFailsWithTheElementsTextOrTheLoadersString) {
    MakePlayers();
    // Either text is set or string is true, matching the two exception types. A null line skips
    // the log check.
    struct Case {
        std::string element;
        const char* text;         // a constant text thrown, or
        bool string;              // the loader's string
        const char* line;         // a line the log must hold
    };
    const std::string script = "ai\\script.xml";
    // Without an AI_cfg child the path is empty, which is why that case expects a message with
    // nothing between the quotes. The last case, an absolute path, is checked by its thrown string
    // alone.
    const Case cases[] = {
        {"<RTSAIPlayer />", "This is not an RTSAIPlayerBase Node", false, nullptr},
        {"<RTSAIPlayerBase><AI_cfg path=\"ai\\config.xml\" /></RTSAIPlayerBase>",
         "No RTSAIPlayerBase start_point found", false, nullptr},
        {OpponentElement(1, 1, "", "ai\\missing.xml"), nullptr, true,
         "RTSAIPlayerBase::LoadGoals : ERROR. Cannot load 'ai\\missing.xml'"},
        {"<RTSAIPlayerBase><start_point X=\"1\" Y=\"1\" /></RTSAIPlayerBase>", nullptr, true,
         "RTSAIPlayerBase::LoadParameters : ERROR. Cannot load ''"},
        {OpponentElement(1, 1, "", "ai\\rules-only.xml"), nullptr, true,
         "RTSAIPlayerBase::LoadGoals : ERROR. No Tessarandel_Base_Construction_AI_Goals element"},
        {OpponentElement(1, 1, "", "..\\ai\\script.xml"), nullptr, true,
         "RTSAIPlayerBase::LoadGoals : ERROR. Cannot load '..\\ai\\script.xml'"},
        {OpponentElement(1, 1, "", (folder.path / "ai" / "script.xml").string()), nullptr, true, nullptr},
    };
    // This file opens and parses but has the wrong root, so its case gets past opening and fails
    // on the missing goals element.
    folder.Write("ai/rules-only.xml", "<Tessarandel_Game_Rules />");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        TiXmlDocument doc;
        doc.Parse(c.element.c_str());
        try {
            RTSAIPlayerBase opponent(level.get(), doc.RootElement());
            // Reached only if the constructor returns. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "read";
        } catch (const char* text) {
            // A thrown const char* does not convert to std::string in a handler, so which handler
            // runs proves which type was thrown.
            EXPECT_FALSE(c.string);
            EXPECT_STREQ(text, c.text);
        } catch (const std::string& text) {
            EXPECT_TRUE(c.string);
            EXPECT_EQ(text, "Error Loading AI script files");
        }
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line));
        }
    }
    // Goals are read before rules. The log spans the whole loop, so one rules message from any
    // case would fail this.
    EXPECT_EQ(log.Count("RTSAIPlayerBase::LoadRules"), 0u) << "a failed goals reader stops the loading";
    EXPECT_TRUE(log.Has("RTSPlayer created for side -1"));
}

TEST_F(AIPlayerTest, ANewOpponentDrawsItsStartTileOnAFreeDryArea) {
    MakePlayers();
    // Most of the map's left half taken: the drawn area avoids it.
    Build(human, "Base", 2, 2);
    // A fixed seed makes the draw repeatable.
    srand(99);
    RTSAIPlayerBase opponent(3, level.get(), "ai\\config.xml", "ai\\script.xml");
    EXPECT_EQ(opponent.side, 3);
    EXPECT_EQ(opponent.lastActionTime, now);
    const auto u = [](int v) { return static_cast<unsigned short>(v); };
    const int x = opponent.startX, y = opponent.startY;
    EXPECT_GE(x, 0);
    // The area runs from x to x + 15 and must end on the map, so x is at most 48.
    EXPECT_LE(x + 15, 63);
    // False means that no tile of the area is taken.
    EXPECT_FALSE(level->GetAreaTileStatus(u(x), u(x + 15), u(y), u(y + 15)));
    EXPECT_TRUE(level->IsDryArea(u(x), u(x + 15), u(y), u(y + 15), nullptr));
    EXPECT_EQ(opponent.GetParameterVal("primary_building"), "AI HQ");
}

TEST_F(AIPlayerTest, ANewOpponentOnAMapWithoutAFreeDryAreaFailsToLoadAfterABoundedSearch) {
    // A map under water: the draws end, the scan finds nothing, the load fails.
    terrain_test::MapShape wet;
    wet.log2Map = 5;
    wet.height = [](unsigned int, unsigned int, unsigned int, unsigned int) { return uint8_t{12}; };
    wet.minZ = [](unsigned int, unsigned int) { return -4.0f; };
    ASSERT_TRUE(LoadShape(wet, "wet"));
    EXPECT_THROW(RTSAIPlayerBase(3, level.get(), "ai\\config.xml", "ai\\script.xml"), std::string);
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::GenerateStartPoint : ERROR - no free dry area on the map"));

    // A map narrower than the area (no map file can be): no draw at all.
    const unsigned short size = level->mapSize;
    level->mapSize = 8;
    EXPECT_THROW(RTSAIPlayerBase(3, level.get(), "ai\\config.xml", "ai\\script.xml"), std::string);
    // Reached even when the expectation above fails, since EXPECT_THROW does not leave the test,
    // so the level gets its true size back.
    level->mapSize = size;
    EXPECT_TRUE(log.Has("RTSAIPlayerBase::GenerateStartPoint : ERROR - a map of 8 tiles has no room"));
}

}  // namespace

namespace {

// The data set's starting positions, read by a level as a saved game is.
TEST(AIStartingPositions, TheSecondPlayerIsAComputerOpponentWhoseUnitsAreIdleAndWhichWritesBackAsRead) {
    // The log path is made absolute before the working directory changes, because the data files
    // below are opened by relative paths.
    LogCapture log{(std::filesystem::current_path() / "ai-starts-log.txt").string()};
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(TESS_DATA_SET_DIR);
    for (const char* map : {"small", "large"}) {
        SCOPED_TRACE(map);
        // The counter is shared by all objects in the process. Resetting it keeps ids of earlier
        // tests and of the first map out of this level.
        RTSGameObject::NextObjectID = 1;
        RTSGameLevel level(nullptr, nullptr);
        ASSERT_TRUE(level.D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr));
        ASSERT_TRUE(level.LoadData());
        ASSERT_TRUE(level.LoadFromFile(map));
        const std::string path = std::string("data\\starts\\") + map + ".xml";
        TiXmlDocument doc;
        platform::GameFile file = platform::OpenDataFile(path.c_str(), "rb");
        ASSERT_TRUE(file && xmlfile::Load(doc, file.get(), path.c_str()));
        level.ReadFromXMLFile(doc.RootElement());

        ASSERT_EQ(level.players.size(), 2u);
        EXPECT_EQ(dynamic_cast<RTSAIPlayerBase*>(level.players[0]), nullptr);
        auto* opponent = dynamic_cast<RTSAIPlayerBase*>(level.players[1]);
        ASSERT_NE(opponent, nullptr);
        EXPECT_NE(opponent->side, level.players[0]->side);
        EXPECT_FALSE(opponent->goals.empty());
        EXPECT_FALSE(opponent->rules.empty());
        // Every unit it owns stands idle, and every idle id names one of them.
        EXPECT_EQ(opponent->idleUnits.size(), static_cast<size_t>(opponent->GetNumUnits()));
        for (unsigned int id : opponent->idleUnits) {
            EXPECT_NE(level.objectManager->GetUnit(id), nullptr) << id;
            EXPECT_TRUE(opponent->owned_objects.count(id)) << id;
        }
        // Its start tile lies on dry ground with room toward larger x and y.
        const auto x = static_cast<unsigned short>(opponent->startX), y = static_cast<unsigned short>(opponent->startY);
        // The start point is read here, not drawn, and is checked over a shorter reach than a
        // drawn one: a start at 20 is tested from 20 to 28.
        const auto x8 = static_cast<unsigned short>(x + 8), y8 = static_cast<unsigned short>(y + 8);
        EXPECT_TRUE(level.IsDryArea(x, x8, y, y8, nullptr));

        // The opponent's element comes back as it was read.
        TiXmlDocument written;
        level.WriteToXMLFile(&written);
        const TiXmlNode* read = doc.RootElement()->FirstChildElement("RTSAIPlayerBase");
        const TiXmlNode* again = written.RootElement()->FirstChildElement("RTSAIPlayerBase");
        ASSERT_TRUE(read && again);
        EXPECT_EQ(xmldamage::Print(*again), xmldamage::Print(*read));
    }
    std::filesystem::current_path(home);
    // Counted after both maps, so an error logged while loading or writing either one fails the
    // test.
    EXPECT_EQ(log.Count("ERROR"), 0u);
}

}  // namespace

namespace {

TEST_F(AIPlayerTest, TheLevelMakesAnOpponentForEachElementThinksItInItsStepAndPassesOnItsLoadersString) {
    const std::string element = "<RTSGameLevel><RTSHumanPlayer><RTSPlayer side=\"1\" /></RTSHumanPlayer>" +
                                OpponentElement(20, 20) + "</RTSGameLevel>";
    TiXmlDocument doc;
    doc.Parse(element.c_str());
    level->ReadFromXMLFile(doc.RootElement());
    ASSERT_EQ(level->players.size(), 2u);
    // MakePlayers is not called here; the level creates the players, and the fixture's pointer is
    // set by hand for the checks that follow.
    ai = dynamic_cast<RTSAIPlayerBase*>(level->players[1]);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(manager()->GetPlayer(1), ai);
    // With the HQ standing, the mine becomes the first goal that fails, which is what the next
    // step should act on.
    Build(ai, "AI HQ", 10, 10);
    // The wait must be exceeded, not just reached, hence the extra millisecond.
    now += RTSAIPlayerBase::kActionInterval + 1;
    level->LowFrequencyUpdate();
    EXPECT_EQ(Count("AI Mine"), 1) << "the level's 100 ms step thinks";

    // Files that cannot be read fail the whole load; the players read before stay.
    const std::string broken = "<RTSGameLevel><RTSHumanPlayer><RTSPlayer side=\"1\" /></RTSHumanPlayer>" +
                               OpponentElement(20, 20, "", "ai\\missing.xml") + "</RTSGameLevel>";
    TiXmlDocument brokenDoc;
    brokenDoc.Parse(broken.c_str());
    EXPECT_THROW(level->ReadFromXMLFile(brokenDoc.RootElement()), std::string);
    // Reading appends to the players already there: two from the first document plus the human of
    // the second make three. The opponent whose constructor threw is not added.
    EXPECT_EQ(level->players.size(), 3u);
}

}  // namespace
