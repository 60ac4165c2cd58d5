/*
 * Loads missions through the fixture's loader-thread path and checks both ways it can end. The
 * campaign's start files must come up Running, draw a frame and step through a second of play,
 * while start files damaged in one respect must make Load return null with bFatalError raised.
 * Failure tests read MemLogger's count before the load and again after it, with the mission state
 * still held, so an allocation left behind by the failed load shows as a difference.
 */
#include "tests/game/InGameFixture.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "gui/GUIWindow.h"
#include "platform/testing.h"
#include "tests/support/PngFile.h"
#include "world/RTSGameLevel.h"
#include "world/RTSHumanPlayer.h"

namespace {

namespace fs = std::filesystem;

class InGameLoadTest : public InGameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InGameLoadTest, EachGeneratedMissionLoadsOnTheLoaderThreadAndRuns) {
    const std::string file = std::string("data\\campaign\\") + GetParam();
    GameStateInGame* state = Load(file);
    ASSERT_NE(state, nullptr);
    EXPECT_GT(loadingFrames, 0);  // the loading screen drew meanwhile
    EXPECT_EQ(state->campaignName, "campaign");
    EXPECT_FALSE(state->missionName.empty());
    ASSERT_NE(state->level, nullptr);
    ASSERT_NE(state->humanPlayer, nullptr);
    EXPECT_EQ(state->humanPlayer, state->level->players[0]);
    EXPECT_GE(state->level->players.size(), 2u);
    EXPECT_FALSE(state->successGoals.empty());
    ASSERT_NE(state->cameraTarget, nullptr);
    EXPECT_EQ(state->camera->target, state->cameraTarget);
    // The frame that adopts the state takes no simulation step, so the 50 counted below all come
    // from the ten updates.
    EXPECT_EQ(state->stepsDone, 0);
    EXPECT_TRUE(state->showPaths);
    EXPECT_FALSE(state->showChunks);

    // The first frame, for people to look at.
    RenderFrame();
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &width, &height));
    // The last four characters are cut as the extension: mission_1.sav gives
    // first-frame-mission_1.png. A parameter needs a three-letter extension for this to hold.
    const std::string name = std::string("first-frame-") + GetParam();
    testsupport::SavePng(testsupport::PictureFolder() + "/" + name.substr(0, name.size() - 4) + ".png", pixels, width,
                         height);

    // One second of play: 50 steps, the HUD lines filled in.
    for (int i = 0; i < 10; ++i) {
        // Each 0.1 s update owes five steps of 0.02 s, and ten of them make the 50.
        state->Update(0.1f);
        RenderFrame();
    }
    EXPECT_EQ(state->stepsDone, 50);
    EXPECT_EQ(std::string(state->timeLine->GetText()), "Game time: 00:00:01.0.  FPS:0");
    char expected[64];
    // Built from the player's present values, since the amounts differ by mission and may change
    // during the second played.
    snprintf(expected, sizeof(expected), "Energium mined: %.0f/%.0f", state->humanPlayer->resource,
             state->humanPlayer->max_resource);
    EXPECT_EQ(std::string(state->resourceLine->GetText()), expected);
}

INSTANTIATE_TEST_SUITE_P(Campaign, InGameLoadTest, ::testing::Values("mission_1.sav", "mission_2.sav", "mission_3.sav"));

class InGameBrokenLoadTest : public InGameTest {};

TEST_F(InGameBrokenLoadTest, ABrokenStartFileEndsInTheFatalErrorWithNothingLeft) {
    // Edited replaces every match of from, so a text ending in '>' such as "RTSGameLevel>" renames
    // the opening and closing tags together. The field line is the beginning of the log line
    // expected, not the whole of it.
    struct Case {
        const char* what;
        std::string from, to;
        std::string line;
    } cases[] = {
        {"no Campaign_Data", "<Campaign_Data", "<Other_Data",
         "GameStateInGame::ReadFromXMLFile : **ERROR** Couldn't find Campaign_Data"},
        {"a campaign that names nothing", "campaign_name=\"campaign\"", "campaign_name=\"nowhere\"",
         "GameStateInGame::LoadMissionGoals(data\\campaign\\nowhere.xml) : ERROR opening file"},
        {"a campaign outside the game's folders", "campaign_name=\"campaign\"", "campaign_name=\"../../campaign\"",
         "GameStateInGame::LoadMissionGoals(data\\campaign\\../../campaign.xml) : ERROR opening file"},
        {"a mission that names nothing", "mission_name=\"Mission 1: First Light\"", "mission_name=\"Mission 9\"",
         "GameStateInGame::LoadMissionGoals() : ERROR couldn't find mission 'Mission 9'"},
        {"no GameState", "GameState>", "GameStat>", "GameStateInGame::ReadFromXMLFile : **ERROR** Couldn't find GameState"},
        {"a map that does not load", "<Map name=\"small\"", "<Map name=\"..\\..\\small\"",
         "GameStateInGame::ReadFromXMLFile : **ERROR** Couldn't load the map"},
        {"no Camera", "Camera", "Camer", "GameStateInGame::ReadFromXMLFile : **ERROR** Couldn't find Camera"},
        {"no level", "RTSGameLevel>", "RTSGameLeve>", "GameStateInGame::ReadFromXMLFile : **ERROR** Couldn't find RTSGameLevel"},
        {"a first player who is not human", "RTSHumanPlayer>", "RTSHumanPlaye>",
         "GameStateInGame::LoadContinue() : ERROR the first player is not the human player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, before the load allocates anything.
        const size_t tracked = MemLogger::Count();
        LogCapture log;
        const std::string file = Edited("mission_1.sav", c.from, c.to);
        // On a fatal error Load joins the loader thread before it returns, so the members read
        // below are no longer being changed.
        EXPECT_EQ(Load(file), nullptr);
        EXPECT_TRUE(bFatalError);
        bool found = false;
        // rfind from position 0 can match only at the start of the line; one such line anywhere in
        // the log is enough.
        for (const std::string& line : log.Lines()) found |= line.rfind(c.line, 0) == 0;
        EXPECT_TRUE(found) << c.line;
        // Nothing of the mission is left, and nothing it made is still alive.
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(mission->level, nullptr);
        EXPECT_EQ(mission->camera, nullptr);
        EXPECT_EQ(mission->GUI, nullptr);
        EXPECT_EQ(mission->view, nullptr);
        EXPECT_EQ(mission->humanPlayer, nullptr);
        EXPECT_EQ(MemLogger::Count(), tracked);
        // Load overwrites the mission pointer without deleting what it held, so the failed state
        // must go first.
        Unload();
        // Left set, the flag would end the next case's wait before its first frame.
        bFatalError = false;
    }
}

TEST_F(InGameBrokenLoadTest, AComputerSideWhoseScriptLiesOutsideTheGameFailsTheLoad) {
    const size_t tracked = MemLogger::Count();
    LogCapture log;
    const std::string file = Edited("mission_2.sav", "path=\"data\\ai\\robot_script.xml\"",
                                    "path=\"..\\robot_script.xml\"");
    // A real script is put at that place, so the load cannot fail merely because the file is
    // absent.
    std::ofstream("../robot_script.xml") << ReadText(std::string(TESS_DATA_SET_DIR) + "/data/ai/robot_script.xml");
    EXPECT_EQ(Load(file), nullptr);
    EXPECT_TRUE(bFatalError);
    EXPECT_TRUE(log.Has("GameStateInGame::LoadContinue() EXCEPTION caught 'Error Loading AI script files'"));
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->level, nullptr);
    EXPECT_EQ(MemLogger::Count(), tracked);
    fs::remove("../robot_script.xml");
}

TEST_F(InGameBrokenLoadTest, ALevelElementThatThrowsLeavesNoHalfBuiltLevel) {
    const size_t tracked = MemLogger::Count();
    LogCapture log;
    // The human player's element loses its player: its reader throws after
    // the level has begun to fill.
    const std::string file = EditedDocument("mission_1.sav", [](TiXmlDocument& doc) {
        // Changing the tree renames this one element with both its tags; a text replacement would
        // hit every match in the file. The chain has no null checks, so the start file must hold
        // each element named.
        doc.FirstChildElement("Tessarandel_Saved_Game")
            ->FirstChildElement("RTSGameLevel")
            ->FirstChildElement("RTSHumanPlayer")
            ->FirstChildElement("RTSPlayer")
            ->SetValue("RTSPlayr");
    });
    EXPECT_EQ(Load(file), nullptr);
    EXPECT_TRUE(bFatalError);
    // Exactly one line: the error is reported where it is caught and not again further out.
    EXPECT_EQ(log.Count("GameStateInGame::ReadFromXMLFile : **ERROR** "), 1u);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->level, nullptr);
    EXPECT_EQ(MemLogger::Count(), tracked);
}

}  // namespace
