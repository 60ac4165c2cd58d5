// The end of a mission: the won or lost box that the goals bring up, the
// mission-over dialog with the players' statistics, and leaving with or
// without a saved game of the outcome.
#include "engine/D3DClass.h"
#include "game/frontend/MissionOverDlg.h"
#include "game/frontend/MissionStatistics.h"
#include "game/frontend/MissionWonLostDlg.h"
#include "game/hud/ControlPanelDlg.h"
#include "game/hud/SelectedObjectDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "platform/testing.h"
#include "tests/game/InGameFixture.h"
#include "tests/support/PngFile.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(MissionStatisticsTest, OneRowPerPlayerAtMostEight) {
    std::vector<frontend::PlayerTally> players = {{1, 1234.6f, 3, 7}, {2, 0.0f, 0, 0}, {4, 99.4f, 12, 1}};
    const auto rows = frontend::StatisticsRows(players);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].player, "Human");
    EXPECT_EQ(rows[0].mined, "1235");
    EXPECT_EQ(rows[0].buildings, "3");
    EXPECT_EQ(rows[0].units, "7");
    EXPECT_EQ(rows[1].player, "Robot");
    EXPECT_EQ(rows[2].player, "Zombie");
    EXPECT_EQ(rows[2].mined, "99");
    players.assign(10, {3, 1.0f, 1, 1});
    EXPECT_EQ(frontend::StatisticsRows(players).size(), 8u);
    for (int side : {0, 5, -2}) EXPECT_EQ(frontend::SideName(side), "Side " + std::to_string(side));
}

class MissionEndTest : public InGameTest {
protected:
    void SetUp() override {
        InGameTest::SetUp();
        platform::testing::SetTickSource([tick = DWORD(0)]() mutable { return tick += 1000; });
    }
    void TearDown() override {
        InGameTest::TearDown();
        platform::testing::SetTickSource(nullptr);
    }
    // Mission 1 loaded at 40 s with its goal met: decided at the first fifth step.
    GameStateInGame* Won() {
        std::string file = Edited("mission_1.sav", "resource=\"400\"", "resource=\"4100\"", "forty.sav");
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        s.replace(s.find("elapsed_time=\"0\""), 16, "elapsed_time=\"40\"");
        std::ofstream(file) << s;
        GameStateInGame* state = Load(file);
        if (state) state->Update(0.2f);
        return state;
    }
    template <typename Dialog>
    Dialog* Top(GameStateInGame* state) const {
        return state->GUI->GetWindows().empty() ? nullptr : dynamic_cast<Dialog*>(state->GUI->GetWindows().back());
    }
    void Picture(const char* name) {
        RenderFrame();
        width = height = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &width, &height));
        EXPECT_TRUE(testsupport::SavePng(testsupport::ScreenshotPath(name), pixels, width, height));
    }
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
};

TEST_F(MissionEndTest, AWonMissionShowsTheGreenBoxThenTheTableAndSaveKeepsTheOutcome) {
    GameStateInGame* state = Won();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Status(), GameState::Paused);
    MissionWonLostDlg* box = Top<MissionWonLostDlg>(state);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->GetText()), "Mission complete");
    EXPECT_EQ(box->backgroundColour, 0xb400b400u);
    EXPECT_EQ(state->GUI->captureWindow, box);
    EXPECT_TRUE(state->GUI->modal);
    Picture("mission-won-box");

    ClickCentreOf(box->okButton);
    MissionOverDlg* over = Top<MissionOverDlg>(state);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(state->GUI->captureWindow, over) << "the box's going leaves the new modality";
    EXPECT_TRUE(state->GUI->modal);
    EXPECT_EQ(std::string(over->heading->GetText()), "Mission Complete");
    EXPECT_EQ(over->heading->textColour, 0xe600dc00u);
    EXPECT_NE(folder.ReadFile("save/campaign.s_v").find("mission_status=\"completed\""), std::string::npos);

    // One row of four cells per player, ids running on from 5.
    const size_t players = state->level->players.size();
    ASSERT_GE(players, 2u);
    EXPECT_EQ(over->children.size(), 1 + 4 + 4 * players + 2);
    EXPECT_EQ(std::string(over->GetChild(5)->GetText()), "Human");
    EXPECT_EQ(std::string(over->GetChild(9)->GetText()),
              frontend::SideName(state->level->players[1]->side));
    char mined[32];
    snprintf(mined, sizeof(mined), "%.0f", double(state->level->players[0]->total_resource));
    EXPECT_EQ(std::string(over->GetChild(6)->GetText()), mined);
    EXPECT_EQ(over->cells[0][players], nullptr);
    Picture("mission-over");

    ClickCentreOf(over->saveButton);
    EXPECT_EQ(state->Status(), GameState::Finished);
    const std::string saved = folder.ReadFile("save/00000000.sav");
    EXPECT_NE(saved.find("mission_status=\"completed\""), std::string::npos);
    EXPECT_EQ(saved.find("GameState"), std::string::npos) << "the outcome only";
    ClickCentreOf(over->okButton);  // a finished mission takes no more clicks
    EXPECT_FALSE(fs::exists("save/00000001.sav"));
}

TEST_F(MissionEndTest, ALostMissionShowsRedAndOkLeavesWithoutASave) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    state->MissionWon(false);  // as the debug chord does, past the box
    MissionOverDlg* over = Top<MissionOverDlg>(state);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(std::string(over->heading->GetText()), "Mission Failed");
    EXPECT_EQ(over->heading->textColour, 0xe6dc0000u);
    EXPECT_NE(folder.ReadFile("save/campaign.s_v").find("mission_status=\"failed\""), std::string::npos);
    ClickCentreOf(over->okButton);
    EXPECT_EQ(state->Status(), GameState::Finished);
    EXPECT_FALSE(fs::exists("save/00000000.sav"));

    MissionWonLostDlg lost(state->GUI, false, state);
    EXPECT_EQ(std::string(lost.GetText()), "Mission failed");
    EXPECT_EQ(lost.backgroundColour, 0xb4b40000u);
}

// The mission-over dialog is the top window: with a unit selected when the
// mission ends, every part of the control panel that lies under the dialog,
// the unit page's buttons among them, is dimmed by the dialog's grey. The
// panel reaches down to 0.01 and the dialog only to 0.05, so the lower part
// of the move button stays clear of it.
TEST_F(MissionEndTest, TheMissionOverDialogIsDrawnOverTheControlPanel) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    RTSUnit* unit = nullptr;
    for (unsigned int id : state->humanPlayer->owned_objects)
        if (!unit) unit = state->level->objectManager->GetUnit(id);
    ASSERT_NE(unit, nullptr);
    state->controlPanel->selection.Set(unit);
    const GUIButton* move = state->controlPanel->unitPage->moveButton;
    Picture("mission-with-a-unit-selected");
    ASSERT_TRUE(move->visible);
    const std::vector<uint32_t> before = pixels;

    state->MissionWon(true);
    const MissionOverDlg* over = Top<MissionOverDlg>(state);
    ASSERT_NE(over, nullptr);
    Picture("mission-over-with-a-unit-selected");
    // The panel's columns within the dialog, two pixels in from its edges;
    // the dialog holds nothing there but its own grey, three quarters opaque.
    const GUIWindow* panel = state->controlPanel;
    const int left = int(panel->screenX * float(width)) + 2;
    const int right = int((over->screenX + over->screenWidth) * float(width)) - 2;
    const int top = int((1.0f - over->screenY - over->screenHeight) * float(height)) + 2;
    const int bottom = int((1.0f - over->screenY) * float(height)) - 2;
    const int moveTop = int((1.0f - move->screenY - move->screenHeight) * float(height));
    ASSERT_LT(moveTop, bottom) << "the move button reaches into the dialog";
    int checked = 0, clear = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint32_t was = before[size_t(y) * width + size_t(x)], now = pixels[size_t(y) * width + size_t(x)];
            bool dimmed = true;
            for (int shift : {16, 8, 0}) {
                const int below = int((was >> shift) & 0xFF);
                const int expected = (0x82 * 0xBE + below * (0xFF - 0xBE)) / 0xFF;
                dimmed &= std::abs(int((now >> shift) & 0xFF) - expected) <= 4;
            }
            ++checked;
            clear += !dimmed;
        }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(clear, 0) << "pixels of the panel drawn over the dialog";
}

}  // namespace
