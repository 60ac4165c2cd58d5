#include "game/GameShell.h"
#include "game/GameStateInGame.h"
#include "game/GameStateLoadingScreen.h"
#include "tests/game/ShellTestSupport.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "platform/testing.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// What start-up makes, then a finished campaign state on the campaign stage
// with the session set to a mission, as when "Begin mission" was pressed: the
// main loop makes the in-game state and plays it, by a clock the test runs.
class InGameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::Initialise("Tessarandel Log.html", Logger::HTML);
        platform::testing::SetTickSource([this] { return tick; });
        ASSERT_TRUE(display.Ready());
        bFatalError = false;
        GameState::TheGameSession = GameSession{};
        GameState::TheGameSession.savedGameFile = "data\\campaign\\mission_2.sav";
        LoadState = new GameStateLoadingScreen(keys, d3d, PRS, nullptr, nullptr);
        LoadState->LoadStart();
        LoadState->LoadContinue();
        LoadState->LoadComplete();
        LoadState->Begin();
        auto* briefing = new RecordingState;
        briefing->status = GameState::Finished;
        briefing->proceed = true;
        CurrentState = briefing;
        GS = GS_CAMPAIGN;
        LastFrameTime = tick;
    }
    void TearDown() override { platform::testing::SetTickSource(nullptr); }

    // A frame of the main loop, 1/60 s of the clock after the last.
    void Frame() {
        frames += 1;
        tick = 5000 + DWORD(frames * 1024 / 60);
        RunFrame();
    }

    // Runs frames until the main loop has adopted the in-game state.
    GameStateInGame* MissionAdopted() {
        for (int i = 0; i < 600 && !dynamic_cast<GameStateInGame*>(CurrentState); ++i) Frame();
        return dynamic_cast<GameStateInGame*>(CurrentState);
    }
    // "Exit game": the run ends through the main loop, and shutdown frees
    // all; the lines of the run's own log.
    std::vector<std::string> ExitAndShutDown(GameStateInGame* mission) {
        GameState::TheGameSession.exitRequested = true;
        mission->status = GameState::Finished;
        Frame();
        MSG msg;
        EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        DeInit();
        return LogLines(folder.ReadFile("Tessarandel Log.html"));
    }

    ScopedGameFolder folder;
    ShellDisplay display;
    DWORD tick = 5000;
    long long frames = 0;
};

TEST_F(InGameRunTest, AMissionPlaysAMinuteWithTheComputerBuildingAndAttackingThenSavesAndShutsDown) {
    GameStateInGame* mission = MissionAdopted();
    ASSERT_NE(mission, nullptr) << "the in-game state was never adopted";
    EXPECT_EQ(GS, GS_INGAME);

    RTSPlayer* computer = mission->level->players.at(1);
    const int unitsAtStart = computer->units_built;
    bool attacked = false;
    while (mission->time < 60.0f && mission->Status() == GameState::Running) {
        Frame();
        for (unsigned int id : computer->owned_objects)
            if (RTSUnit* unit = mission->level->objectManager->GetUnit(id))
                attacked |= unit->GetTarget() != nullptr && unit->GetTarget()->player == 0;
    }
    EXPECT_GE(mission->time, 60.0f);
    EXPECT_EQ(mission->Status(), GameState::Running);
    EXPECT_GT(computer->units_built, unitsAtStart) << "the computer side built units";
    EXPECT_TRUE(attacked) << "the computer side attacked the human side";

    ASSERT_TRUE(mission->OnSave(0));
    EXPECT_TRUE(std::filesystem::exists("save/00000000.sav"));

    const std::vector<std::string> lines = ExitAndShutDown(mission);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "MemLogger::Report - 0 elements stored");
    EXPECT_EQ(lines.back(), "*******************Closing log file...");
}

// Every resource a mission puts in a per-adapter container is registered
// by its owner, so taking the mission down unregisters each one exactly once.
TEST_F(InGameRunTest, AMissionStartedAndLeftLogsNoUnregisteredResource) {
    GameStateInGame* mission = MissionAdopted();
    ASSERT_NE(mission, nullptr) << "the in-game state was never adopted";
    while (mission->time < 2.0f && mission->Status() == GameState::Running) Frame();
    const std::vector<std::string> lines = ExitAndShutDown(mission);
    size_t unregistered = 0;
    for (const std::string& line : lines) {
        const bool complaint = line.rfind("MemLogger::", 0) == 0 && line.find("does not exist!") != std::string::npos;
        unregistered += complaint;
        EXPECT_FALSE(complaint) << line;
    }
    EXPECT_EQ(unregistered, 0u);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "MemLogger::Report - 0 elements stored");
}

}  // namespace
