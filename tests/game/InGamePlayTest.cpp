/*
 * Plays loaded missions by calling Update and Render on the state directly, so game time advances
 * by just the seconds a test passes in. The tests then check what follows from it: the judging of
 * goals, the camera's scrolling and limits, the resource bar, and the files written by OnSave and
 * SaveCampaignState. Those files land in a save folder inside the test's game folder, and both the
 * save numbers and the session's savedGameFile carry over from one call to the next, so the order
 * of calls within a test matters.
 */
#include "tests/game/InGameFixture.h"

#include "engine/Camera.h"
#include "game/CameraLimits.h"
#include "game/frontend/MissionWonLostDlg.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class InGamePlayTest : public InGameTest {};

TEST_F(InGamePlayTest, AGameLoadedAtFortySecondsWithItsGoalsMetIsWonAtTheFirstFifthStep) {
    // 4100 is enough to meet the mission's goals at once, which leaves the clock as the only thing
    // holding the verdict back.
    std::string file = Edited("mission_1.sav", "resource=\"400\"", "resource=\"4100\"", "forty.sav");
    std::string text = ReadText(file);
    // 16 is the length of elapsed_time="0". Only the first match changes, and if there were none,
    // replace would throw std::out_of_range on the npos it was given.
    text.replace(text.find("elapsed_time=\"0\""), 16, "elapsed_time=\"40\"");
    std::ofstream(file) << text;
    GameStateInGame* state = Load(file);
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->time, 40.0f);
    EXPECT_EQ(state->stepsDone, 2000);  // the played time counts as stepped: no 2 s jump

    // A whole second falls due, yet judging stops at the first fifth step.
    state->Update(1.0f);
    EXPECT_EQ(state->Status(), GameState::Paused);
    // 2000 steps from the saved 40 s plus 50 for this second: the decision falls inside the call,
    // yet the count covers the whole second.
    EXPECT_EQ(state->stepsDone, 2050);
    EXPECT_TRUE(state->missionDecided);
    EXPECT_TRUE(state->missionWonOutcome);
    EXPECT_EQ(state->mode, GameStateInGame::None);

    // The box says so; its OK records the campaign's progress.
    auto* box = dynamic_cast<MissionWonLostDlg*>(state->GUI->GetWindows().back());
    // The outcome box is the window added last; were any other window at the back, the cast would
    // give null.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "forty.sav");
    // Stands in for a click on OK. Until then the session still names the file that was loaded,
    // and afterwards it names the progress file, built from the campaign's name.
    box->OnChildEvent(MissionWonLostDlg::OK_ID, GUIWindow::CHILD_CLICKED);
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\campaign.s_v");
    const std::string progress = ReadText("save/campaign.s_v");
    EXPECT_NE(progress.find("campaign_name=\"campaign\""), std::string::npos);
    EXPECT_NE(progress.find("mission_name=\"Mission 1: First Light\""), std::string::npos);
    EXPECT_NE(progress.find("mission_status=\"completed\""), std::string::npos);
    // The progress file records the outcome only, with no game to resume in it.
    EXPECT_EQ(progress.find("GameState"), std::string::npos);

    // Paused: the world stands still.
    state->Update(1.0f);
    EXPECT_EQ(state->stepsDone, 2050);
}

TEST_F(InGamePlayTest, NoGoalIsJudgedBeforeThirtySecondsOfGameTime) {
    GameStateInGame* state = Load(Edited("mission_1.sav", "resource=\"400\"", "resource=\"4100\""));
    ASSERT_NE(state, nullptr);
    for (int i = 0; i < 299; ++i) state->Update(0.1f);  // 29.9 s
    EXPECT_EQ(state->Status(), GameState::Running);
    // Takes the clock to 30.1 s, since a sum of 300 float tenths might fall just short of 30.
    state->Update(0.2f);
    EXPECT_EQ(state->Status(), GameState::Paused);
    EXPECT_TRUE(state->missionWonOutcome);
}

TEST_F(InGamePlayTest, EdgesScrollTheCameraWhichStopsAtTheMapsCorners) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    // A zero-length update applies the limits without scrolling, so start is already a permitted
    // position and the distance measured below is scrolling alone.
    state->Update(0.0f);  // the limits take hold
    const D3DXVECTOR3 start = state->cameraTarget->Pos();
    state->cursorX = 0.995f;
    state->Update(0.5f);
    EXPECT_NEAR(state->cameraTarget->Pos().x, start.x + 7.5f, 1e-3f);  // 15 tiles a second
    EXPECT_NEAR(state->cameraTarget->Pos().y, start.y, 1e-3f);

    const float size = float(state->level->mapSize);
    const float z = state->cameraTarget->Pos().z;
    const float height = std::fabs(z) - state->level->root->maxZ;
    // Half the width seen from that height, with fovy times aspect taken as the horizontal angle.
    // At a height of 20 and an angle of 90 degrees the margin is 20 * tan(45) = 20 tiles, and the
    // target stops that far inside the map's edge.
    const float mx = height * std::tan(state->camera->fovy * state->camera->aspect / 2);
    const float my = height * std::tan(state->camera->fovy / 2);
    // cursorY runs down the screen while the map's y runs up it, so 1 drives the camera to low y
    // and 0 to high y.
    struct Corner {
        float cursorX, cursorY, x, y;
    } corners[] = {
        {0.0f, 1.0f, mx, my},          // left and bottom
        {1.0f, 1.0f, size - mx, my},   // right and bottom
        {1.0f, 0.0f, size - mx, size - my},
        {0.0f, 0.0f, mx, size - my},
    };
    for (const Corner& c : corners) {
        state->cursorX = c.cursorX;
        state->cursorY = c.cursorY;
        // Ten seconds at 15 tiles a second would cover 150 tiles, so only the limits can bring the
        // camera to rest here.
        for (int i = 0; i < 40; ++i) state->Update(0.25f);  // far more than the map is wide
        EXPECT_NEAR(state->cameraTarget->Pos().x, c.x, 1e-2f) << c.cursorX << "," << c.cursorY;
        EXPECT_NEAR(state->cameraTarget->Pos().y, c.y, 1e-2f) << c.cursorX << "," << c.cursorY;
        // The camera follows its target.
        EXPECT_NEAR(state->camera->eye.x, c.x, 1e-2f);
    }
}

TEST_F(InGamePlayTest, TheResourceBarFillsByTheStorageLimit) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    // A full bar is 0.58 wide and stands for 5000 in the cases with limits of 3500 and 5000, but
    // for 10000 in those with 8000. So 1750 gives 0.58 * 1750 / 5000 = 0.203, and 5000 under a
    // limit of 8000 gives 0.29. The width is held between 0 and 0.58, while the text shows the
    // amount as it is.
    struct Case {
        float resource, limit, width;
        const char* text;
    } cases[] = {
        {0, 3500, 0.0f, "Energium mined: 0/3500"},
        {1750, 3500, 0.203f, "Energium mined: 1750/3500"},
        {5000, 5000, 0.58f, "Energium mined: 5000/5000"},
        {5000, 8000, 0.29f, "Energium mined: 5000/8000"},
        {12000, 8000, 0.58f, "Energium mined: 12000/8000"},
        {-50, 3500, 0.0f, "Energium mined: -50/3500"},
    };
    for (const Case& c : cases) {
        state->humanPlayer->resource = c.resource;
        state->humanPlayer->max_resource = c.limit;
        // Render alone refreshes the bar and the text; with no Update between, nothing can alter
        // the amounts just set.
        state->Render();
        EXPECT_NEAR(state->resourceBar->width, c.width, 1e-4f) << c.resource << "/" << c.limit;
        EXPECT_STREQ(state->resourceLine->GetText(), c.text);
    }
}

TEST_F(InGamePlayTest, SavesTakeTheNextNumberAndWriteReadWriteGivesTheSameDocument) {
    GameStateInGame* state = Load("data\\campaign\\mission_2.sav");
    ASSERT_NE(state, nullptr);
    // Mid-play: a squadron, a unit on its way, a computer side building.
    RTSHumanPlayer* human = state->humanPlayer;
    std::vector<RTSUnit*> units;
    for (unsigned int id : human->owned_objects)
        if (RTSUnit* unit = state->level->objectManager->GetUnit(id)) units.push_back(unit);
    ASSERT_GE(units.size(), 2u);
    RTSSquadron* squadron = human->NewSquadron("Alpha");
    ASSERT_TRUE(squadron->AddUnit(units[0]));
    ASSERT_TRUE(state->level->pathFinder.GeneratePath(units[1], 30, 30));
    // GeneratePath alone does not set the unit moving on the path; the active="1" looked for in
    // the save below depends on this call.
    state->level->pathFinder.Activate(units[1]);
    units[1]->SetMode(1);
    for (int i = 0; i < 20; ++i) state->Update(0.1f);
    // A shot in flight: shots are not kept in saved games, so it leaves no
    // trace in the document and the round trip stays exact.
    const TypeInfo* gun = units[0]->GetTypeInfo();
    ASSERT_NE(gun, nullptr);
    D3DXVECTOR3 muzzle = units[0]->Pos(), velocity(5.0f, 0.0f, 0.0f);
    state->level->CreateProjectile(muzzle, velocity, gun->weapon.fire_type.c_str(), gun->weapon.fire_damage);
    // The shot is made after the updates, so it cannot have hit or expired before the save.
    ASSERT_FALSE(state->level->activeProjectiles.empty());

    ASSERT_TRUE(state->OnSave(0));
    ASSERT_TRUE(fs::exists("save/00000000.sav"));
    // Nothing is updated between the two saves. The second takes number 1, which makes 2 the next
    // free number for the loop below.
    ASSERT_TRUE(state->OnSave(0));
    ASSERT_TRUE(fs::exists("save/00000001.sav"));
    const std::string first = ReadText("save/00000000.sav");
    EXPECT_NE(first.find("RTSSquadron"), std::string::npos);
    EXPECT_NE(first.find("RTSAIPlayerBase"), std::string::npos);
    EXPECT_NE(first.find("PathLocation active=\"1\""), std::string::npos);

    // Objects on ground sloping both ways stand tilted: their rotations, read
    // back and written again, must stay as they were.
    int tilted = 0;
    for (RTSPlayer* player : state->level->players)
        for (unsigned int id : player->owned_objects)
            if (RTSGameObject* object = state->level->objectManager->GetObject(id)) {
                const D3DXQUATERNION& q = object->Quat();
                // A plain turn about the vertical axis leaves x and y at zero, so either being
                // non-zero means a tilt. Without at least one such object the round trip would
                // prove nothing about tilted rotations.
                if (std::fabs(q.x) + std::fabs(q.y) > 0.01f) ++tilted;
            }
    EXPECT_GT(tilted, 0);

    // Read back and written again, the game is the same document, every
    // rotation included.
    for (const char* next : {"save\\00000002.sav", "save\\00000003.sav"}) {
        // In the first pass 00000002.sav does not exist yet, so save 0 is loaded and compared with
        // what becomes save 2. In the second, save 2 is loaded and compared with save 3. Both
        // lines must run before OnSave creates the file they look for.
        const std::string previous = fs::exists("save/00000002.sav") ? ReadText("save/00000002.sav") : first;
        const std::string loadFrom = fs::exists("save/00000002.sav") ? "save\\00000002.sav" : "save\\00000000.sav";
        // Deletes the state loaded before, so state, human, units and squadron must not be used
        // from here on.
        Unload();
        GameStateInGame* again = Load(loadFrom);
        ASSERT_NE(again, nullptr) << loadFrom;
        ASSERT_TRUE(again->OnSave(0));
        // Skips the five characters of "save\\" to join the bare file name to a forward-slash
        // path.
        std::string written = ReadText(std::string("save/") + (next + 5));
        EXPECT_EQ(written, previous);
    }
}

TEST_F(InGamePlayTest, ASaveThatCannotBeWrittenIsReportedAsFailed) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    // A plain file of that name keeps the folder from being created. It must be written before
    // anything is saved, while the name is still free.
    std::ofstream("save") << "a file where the folder would be";
    LogCapture log;
    EXPECT_FALSE(state->OnSave(0));
    EXPECT_TRUE(log.Has("GameStateInGame::OnSave : **ERROR** nothing was saved"));
    EXPECT_FALSE(state->SaveCampaignState(true));
    // The campaign state learns the outcome from the progress file alone:
    // the log says it was not written.
    EXPECT_TRUE(log.Has("GameStateInGame::SaveCampaignState : **ERROR** couldn't save 'save\\campaign.s_v'"));
    // The session is pointed at the progress file even though writing it failed.
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\campaign.s_v");
}

TEST_F(InGamePlayTest, ACampaignProgressSavedTwiceKeepsTheLastOutcome) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->SaveCampaignState(false));
    EXPECT_TRUE(state->SaveCampaignState(true));
    EXPECT_NE(ReadText("save/campaign.s_v").find("mission_status=\"completed\""), std::string::npos);
    // One entry in the folder: the second save replaced the first and left no other file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator("save"), fs::directory_iterator()), 1);
}

}  // namespace
