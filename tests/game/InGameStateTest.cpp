/*
 * Loads small variants of the campaign's mission saves into an in-game state and checks what
 * loading, restarting, saving and playing leave behind. Several tests first make an altered copy
 * of a shipped file, so each differs from the shipped mission in one known detail, then load the
 * copy. Most then drive the returned state directly; the restart test goes through the main loop
 * instead, because there the shell hands the state over and back. The last test also creates a
 * sound player, which has to exist before the mission loads and outlive it.
 */
#include "tests/game/InGameFixture.h"

#include "audio/DirectShow.h"
#include "engine/Camera.h"
#include "engine/Logger.h"
#include "game/SavedGameFile.h"
#include "platform/testing.h"
#include "world/RTSGameLevel.h"

namespace {

namespace fs = std::filesystem;

class InGameStateTest : public InGameTest {};

TEST_F(InGameStateTest, ACampaignWithAnUnknownGoalClassOrTypeEndsInTheFatalError) {
    UseOwnCampaignFolder();
    const std::string campaign = ReadText("data/campaign/campaign.xml");
    struct Case {
        const char* from;
        const char* to;
        const char* line;
    } cases[] = {
        {"class=\"stored_resource\"", "class=\"stored_energium\"",
         "GameStateInGame::LoadMissionGoals() : ERROR unknown goal class 'stored_energium'"},
        {"type=\"failure\"", "type=\"defeat\"", "GameStateInGame::LoadMissionGoals() : ERROR unknown goal type 'defeat'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = campaign;
        // Only the first match is changed. The text has to occur in campaign.xml: a failed find
        // would hand npos to replace, which throws std::out_of_range.
        text.replace(text.find(c.from), strlen(c.from), c.to);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before Load reads it.
        std::ofstream("data/campaign/broken.xml") << text;
        // Taken before the load, so the later comparison shows that a load that breaks off leaves
        // no extra tracked resource.
        const size_t tracked = MemLogger::Count();
        LogCapture log;
        EXPECT_EQ(Load(Edited("mission_1.sav", "campaign_name=\"campaign\"", "campaign_name=\"broken\"")), nullptr);
        EXPECT_TRUE(bFatalError);
        EXPECT_TRUE(log.Has(c.line));
        EXPECT_EQ(mission->level, nullptr);
        EXPECT_EQ(MemLogger::Count(), tracked);
        Unload();
        // Without this reset the second case would find the flag already set by the first and
        // prove nothing.
        bFatalError = false;
    }
}

TEST_F(InGameStateTest, ARestartLoadsTheMissionAfreshWithoutDoublingItsGoals) {
    GameStateInGame* state = Load("data\\campaign\\mission_2.sav");
    ASSERT_NE(state, nullptr);
    const size_t success = state->successGoals.size(), failure = state->failureGoals.size();
    // Ten steps of 0.1 move the clock and the mode off their starting values, so the zeros checked
    // at the end can only come from the reload.
    for (int i = 0; i < 10; ++i) state->Update(0.1f);
    state->SetMode(GameStateInGame::Attack);

    // What the main loop does when the state asks for a restart.
    state->status = GameState::ReloadRequested;
    // This frame must come before the loop: until it takes the state out of CurrentState, the
    // loop's condition would be false at once.
    RunFrame();
    for (int i = 0; i < 3000 && CurrentState != state && !bFatalError; ++i) RunFrame();
    ASSERT_EQ(CurrentState, state);
    EXPECT_EQ(state->Status(), GameState::Running);
    EXPECT_EQ(state->successGoals.size(), success);
    EXPECT_EQ(state->failureGoals.size(), failure);
    EXPECT_EQ(state->mode, GameStateInGame::None);
    EXPECT_FLOAT_EQ(state->time, 0.0f);
    EXPECT_EQ(state->stepsDone, 0);
}

TEST_F(InGameStateTest, ACameraSavedWithoutATargetGetsOneOverTheMapsMiddle) {
    const std::string file = EditedDocument("mission_1.sav", [](TiXmlDocument& doc) {
        TiXmlElement* camera =
            doc.FirstChildElement("Tessarandel_Saved_Game")->FirstChildElement("GameState")->FirstChildElement("Camera");
        camera->RemoveChild(camera->FirstChildElement("Target"));
    });
    GameStateInGame* state = Load(file);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->cameraTarget, nullptr);
    EXPECT_EQ(state->camera->target, state->cameraTarget);
    EXPECT_FLOAT_EQ(state->cameraTarget->Pos().x, state->level->mapSize / 2.0f);
    EXPECT_FLOAT_EQ(state->cameraTarget->Pos().y, state->level->mapSize / 2.0f);
    // 75 units beyond the lowest z of the level's root: a minZ of 0 would put the target at -75.
    EXPECT_FLOAT_EQ(state->cameraTarget->Pos().z, state->level->root->minZ - 75.0f);
    // Scrolling moves it like any other.
    state->cursorX = 0.0f;
    state->Update(0.1f);
    EXPECT_LT(state->cameraTarget->Pos().x, state->level->mapSize / 2.0f);
}

TEST_F(InGameStateTest, ADestroyedObjectEndsAPendingCommandWhileNothingIsSelected) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    state->SetMode(GameStateInGame::Move);
    // Passing null with no selection still has to drop the pending Move.
    state->NotifyObjectDestroyed(nullptr);
    EXPECT_EQ(state->mode, GameStateInGame::None);
}

TEST_F(InGameStateTest, LeavingTheMissionOverDialogWithSaveWritesTheOutcomeAlone) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    state->MissionWon(false);
    EXPECT_EQ(state->Status(), GameState::Paused);
    // The outcome is already in the campaign file while the dialog is open, before any choice is
    // made.
    EXPECT_NE(ReadText("save/campaign.s_v").find("mission_status=\"failed\""), std::string::npos);
    state->MissionOverDlgClosed(true, false);
    EXPECT_EQ(state->Status(), GameState::Finished);
    const std::string saved = ReadText("save/00000000.sav");
    EXPECT_NE(saved.find("mission_status=\"failed\""), std::string::npos);
    // The save carries the mission's outcome but no snapshot of the play, so neither element name
    // may occur in it.
    EXPECT_EQ(saved.find("GameState"), std::string::npos);
    EXPECT_EQ(saved.find("RTSGameLevel"), std::string::npos);
}

TEST_F(InGameStateTest, ALoadedGameShowsItsOwnTime) {
    std::string file = Edited("mission_1.sav", "elapsed_time=\"0\"", "elapsed_time=\"125.5\"");
    GameStateInGame* state = Load(file);
    ASSERT_NE(state, nullptr);
    std::string text;
    state->GetGameTime(text);
    // 125.5 s is two minutes and 5.5 s, shown with one decimal.
    EXPECT_EQ(text, "00:02:05.5");
}

}  // namespace

namespace {

TEST_F(InGameStateTest, ThePlayListStartsSilentAndFadesInOverTheFirstSecond) {
    platform::testing::SetSoundOutputManual(true);
    DShow = DirectShow::CreateInstance(nullptr, WM_USER);
    GameState::TheGameSession.musicVolume = -1500;
    LogCapture log;
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(DShow->GetPlayState(), 1);
    EXPECT_EQ(DShow->Volume(), -10000);
    EXPECT_TRUE(log.Count("playlist.plt") > 0);
    // Each update sets the volume for the time before it.
    const struct {
        float dt;
        // The values fit musicVolume - 10000 * (1 - t), held at -10000 from below and at
        // musicVolume from t = 1 on. With -1500, t = 0 gives -11500, held at -10000; 0.5 gives
        // -6500, 0.75 gives -4000 and 1.0 gives -1500.
        int volume;
    } steps[] = {{0.5f, -10000}, {0.25f, -6500}, {0.25f, -4000}, {0.25f, -1500}, {0.5f, -1500}};
    for (const auto& step : steps) {
        SCOPED_TRACE(state->time);
        state->Update(step.dt);
        EXPECT_EQ(DShow->Volume(), step.volume);
    }
    // The mission goes first, while the player it uses still exists; then the player is released
    // and the global pointer cleared.
    Unload();
    DirectShow::Release();
    DShow = nullptr;
    platform::testing::SetSoundOutputManual(false);
}

}  // namespace
