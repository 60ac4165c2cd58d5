/*
 * Exercises campaign files at two levels: CampaignFile, which finds missions and the end message
 * in the XML, and LoadMissionGoals, which goes from a campaign and mission name to lists of
 * success and failure goals. Most tests write a small campaign into a folder of their own and then
 * load it by name, so the folder object has to exist before anything is written or loaded.
 * Failures are checked by the return value, the log line and the goals already stored. The last
 * test instead walks the generated campaign and the saved game each of its missions starts from.
 */
#include "game/CampaignFile.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <tinyxml.h>

namespace {

namespace fs = std::filesystem;

// A campaign folder of its own, with files the test writes.
struct CampaignFolder {
    // Members are constructed before the constructor's body runs, so the relative paths in the
    // body and in Write already rely on this folder.
    ScopedGameFolder folder{false};
    CampaignFolder() { fs::create_directories("data/campaign"); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a test loads it.
        std::ofstream("data/campaign/" + name + ".xml") << text;
    }
};

// Built for the edge cases: two missions share the name First, goals leave out player or amount,
// and the mission Empty has neither briefing nor goals.
constexpr const char* kGoodCampaign = R"(<?xml version="1.0" ?>
<Tessarandel_Campaign name="Test">
  <Campaign_Mission name="First" file="first.sav">
    <Briefing><TextScroller><Paragraph>One.</Paragraph></TextScroller></Briefing>
    <Goal class="destroy_all_units" player="1" type="success"/>
    <Goal class="stored_resource" player="0" amount="750" type="success"/>
    <Goal class="destroy_all_buildings" type="failure"/>
  </Campaign_Mission>
  <Campaign_Mission name="First" file="shadow.sav">
    <Goal class="cannot_build" type="success"/>
  </Campaign_Mission>
  <Campaign_Mission name="Empty" file="empty.sav"/>
  <Campaign_End_Message><TextScroller><Paragraph>The end.</Paragraph></TextScroller></Campaign_End_Message>
</Tessarandel_Campaign>
)";

TEST(CampaignFileTest, ListsMissionsInOrderAndFindsTheFirstOfAName) {
    CampaignFolder dir;
    dir.Write("test", kGoodCampaign);
    CampaignFile campaign;
    ASSERT_TRUE(campaign.Load("test"));
    EXPECT_EQ(campaign.Path(), "data\\campaign\\test.xml");
    auto missions = campaign.Missions();
    ASSERT_EQ(missions.size(), 3u);
    // The second mission named First can be reached by position only, since a search by name stops
    // at the earlier one.
    EXPECT_EQ(CampaignFile::MissionFile(missions[1]), "shadow.sav");
    EXPECT_EQ(CampaignFile::MissionFile(campaign.FindMission("First")), "first.sav");
    // Names are matched with case, so "first" finds nothing.
    EXPECT_EQ(campaign.FindMission("first"), nullptr);
    ASSERT_NE(campaign.EndMessage(), nullptr);
    EXPECT_NE(campaign.EndMessage()->FirstChildElement("TextScroller"), nullptr);
}

TEST(CampaignFileTest, GoalsLoadIntoTheirListsWithAbsentNumbersAsZero) {
    CampaignFolder dir;
    dir.Write("test", kGoodCampaign);
    std::vector<MissionGoal> success, failure;
    ASSERT_TRUE(LoadMissionGoals("test", "First", &success, &failure));
    ASSERT_EQ(success.size(), 2u);
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_EQ(success[0].goalClass, MissionGoal::DestroyAllUnits);
    EXPECT_EQ(success[0].player, 1);
    EXPECT_EQ(success[1].goalClass, MissionGoal::StoredResource);
    EXPECT_EQ(success[1].amount, 750);
    EXPECT_EQ(failure[0].goalClass, MissionGoal::DestroyAllBuildings);
    // This goal has no player attribute in the XML, and the absent number reads as 0.
    EXPECT_EQ(failure[0].player, 0);

    // Emptied here so that the check below shows what the next call adds, not what the previous
    // one left.
    success.clear();
    failure.clear();
    EXPECT_TRUE(LoadMissionGoals("test", "Empty", &success, &failure));  // a mission without goals
    EXPECT_TRUE(success.empty() && failure.empty());
}

TEST(CampaignFileTest, BrokenCampaignsFailWithTheirLogLine) {
    // The valid goal comes before the unknown class, so this case shows that goals read before an
    // error stay in the lists: goalsKept is 1 although the load fails.
    const std::string badClass = R"(<Tessarandel_Campaign><Campaign_Mission name="M">
        <Goal class="destroy_all_units" type="success"/><Goal class="win_quickly" type="success"/>
        </Campaign_Mission></Tessarandel_Campaign>)";
    const std::string badType = R"(<Tessarandel_Campaign><Campaign_Mission name="M">
        <Goal class="cannot_build" type="maybe"/></Campaign_Mission></Tessarandel_Campaign>)";
    // With the attribute absent, the log line shows the type as an empty pair of quotes.
    const std::string noType = R"(<Tessarandel_Campaign><Campaign_Mission name="M">
        <Goal class="cannot_build"/></Campaign_Mission></Tessarandel_Campaign>)";
    struct Case {
        const char* what;
        std::string file;  // written as data/campaign/c.xml; empty: no file
        std::string campaign, mission;
        std::string line;
        size_t goalsKept;
    } cases[] = {
        {"no campaign name", "", "", "M", "GameStateInGame::LoadMissionGoals() : ERROR the saved game names no campaign or mission", 0},
        {"no mission name", "", "c", "", "GameStateInGame::LoadMissionGoals() : ERROR the saved game names no campaign or mission", 0},
        {"missing file", "", "c", "M", "GameStateInGame::LoadMissionGoals(data\\campaign\\c.xml) : ERROR opening file", 0},
        {"name leading out of the game folder", kGoodCampaign, "../../../c", "First",
         "GameStateInGame::LoadMissionGoals(data\\campaign\\../../../c.xml) : ERROR opening file", 0},
        {"not XML", "<Tessarandel_Campaign><Campaign_Mission", "c", "M",
         "GameStateInGame::LoadMissionGoals(data\\campaign\\c.xml) : ERROR opening file", 0},
        {"no campaign element", "<Other/>", "c", "M",
         "GameStateInGame::LoadMissionGoals() : ERROR no Tessarandel_Campaign element", 0},
        {"mission named nowhere", kGoodCampaign, "c", "Third",
         "GameStateInGame::LoadMissionGoals() : ERROR couldn't find mission 'Third'", 0},
        {"unknown class", badClass, "c", "M", "GameStateInGame::LoadMissionGoals() : ERROR unknown goal class 'win_quickly'", 1},
        {"unknown type", badType, "c", "M", "GameStateInGame::LoadMissionGoals() : ERROR unknown goal type 'maybe'", 0},
        {"no type", noType, "c", "M", "GameStateInGame::LoadMissionGoals() : ERROR unknown goal type ''", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no case finds the c.xml of an earlier one.
        CampaignFolder dir;
        if (!c.file.empty()) dir.Write("c", c.file);
        // The escape attempt would land here, beside the game's folder.
        std::ofstream("../c.xml") << kGoodCampaign;
        LogCapture log;
        std::vector<MissionGoal> success, failure;
        // The copy outside is a valid campaign with a mission named First, so opening it would
        // make this call succeed. From data/campaign, three steps up lead through data and the
        // game folder to its parent, where that copy lies.
        EXPECT_FALSE(LoadMissionGoals(c.campaign, c.mission, &success, &failure));
        EXPECT_TRUE(log.Has(c.line));
        // The sum of both lists is compared, so a case need not say which list kept the goal.
        EXPECT_EQ(success.size() + failure.size(), c.goalsKept);
        // This copy lies outside the game folder, so it is removed by hand.
        fs::remove("../c.xml");
    }
}

TEST(CampaignFileTest, LongNamesFromTheFileAreCutInTheLogLine) {
    CampaignFolder dir;
    dir.Write("c", kGoodCampaign);
    LogCapture log;
    std::vector<MissionGoal> success, failure;
    EXPECT_FALSE(LoadMissionGoals("c", std::string(5000, 'm'), &success, &failure));
    // Must hold first: if the line were not logged at all, the length check below would pass
    // without testing it.
    ASSERT_EQ(log.Count("couldn't find mission"), 1u);
    // A line that held the whole name would be over 5000 characters long and fail this bound.
    for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 1024u);
}

}  // namespace

namespace {

// Follows each mission from its campaign entry to its saved game. The ASSERT checks leave the
// whole test, so the first mission to fail one hides the results of those after it.
TEST(CampaignFileTest, TheGeneratedCampaignHoldsItsMissionsInOrderWithBriefingsAndGoals) {
    ScopedGameFolder folder;
    CampaignFile campaign;
    ASSERT_TRUE(campaign.Load("campaign"));
    const auto missions = campaign.Missions();
    ASSERT_GE(missions.size(), 3u);
    for (const TiXmlElement* mission : missions) {
        const std::string name = CampaignFile::MissionName(mission);
        SCOPED_TRACE(name);
        EXPECT_FALSE(CampaignFile::MissionFile(mission).empty());
        // The briefing is tested before its child is asked for, so a mission without one ends in
        // the failed check below instead of a null dereference.
        const TiXmlElement* scroller = mission->FirstChildElement("Briefing")
                                           ? mission->FirstChildElement("Briefing")->FirstChildElement("TextScroller")
                                           : nullptr;
        ASSERT_NE(scroller, nullptr);
        int paragraphs = 0;
        for (const TiXmlElement* p = scroller->FirstChildElement("Paragraph"); p; p = p->NextSiblingElement("Paragraph"))
            ++paragraphs;
        EXPECT_GE(paragraphs, 3);
        std::vector<MissionGoal> success, failure;
        // Goals are looked up by name, so if two missions shared a name, the first one's goals
        // would be checked twice.
        ASSERT_TRUE(LoadMissionGoals("campaign", name, &success, &failure));
        EXPECT_FALSE(success.empty());
        EXPECT_FALSE(failure.empty());

        // Nothing mined yet when the mission starts; the starting bases count
        // as built, so that the goals about losing them can be met.
        TiXmlDocument start;
        ASSERT_TRUE(start.LoadFile(("data/campaign/" + CampaignFile::MissionFile(mission)).c_str()));
        std::vector<const TiXmlElement*> players;
        // A std::function rather than auto, because the lambda has to call itself by name. The
        // loop goes along the siblings and the call goes down to the children, so players are
        // found at whatever depth they are nested; a null child ends the descent.
        std::function<void(const TiXmlElement*)> find = [&](const TiXmlElement* e) {
            for (; e; e = e->NextSiblingElement()) {
                if (e->ValueStr() == "RTSPlayer") players.push_back(e);
                find(e->FirstChildElement());
            }
        };
        find(start.FirstChildElement());
        ASSERT_GE(players.size(), 2u);
        for (const TiXmlElement* player : players) {
            // Starts at a value that fails the check for 0, so a missing attribute cannot pass as
            // nothing mined.
            double mined = -1.0;
            int built = 0;
            EXPECT_EQ(player->QueryDoubleAttribute("total_resource", &mined), TIXML_SUCCESS);
            EXPECT_EQ(mined, 0.0) << player->Attribute("name");
            EXPECT_EQ(player->QueryIntAttribute("buildings_built", &built), TIXML_SUCCESS);
            EXPECT_GE(built, 1) << player->Attribute("name");
            // If both attributes were missing, -1 <= -1 would hold, so it is the two status checks
            // that catch their absence.
            double stored = -1.0, limit = -1.0;
            EXPECT_EQ(player->QueryDoubleAttribute("resource", &stored), TIXML_SUCCESS);
            EXPECT_EQ(player->QueryDoubleAttribute("max_resource", &limit), TIXML_SUCCESS);
            EXPECT_LE(stored, limit) << player->Attribute("name") << ": more than its storage holds";
        }
    }
    ASSERT_NE(campaign.EndMessage(), nullptr);
}

}  // namespace
