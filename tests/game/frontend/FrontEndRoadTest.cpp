// The front end's road in one run of the real program in this process,
// driven by clicks and keys injected through the platform on a fast test
// clock: intro, main menu, "Start new game", the first mission's briefing,
// the mission lost by the held keys D, I, E and briefed again, saved from the
// in-game menu while it runs, then won by W, I, N, the mission-over table and
// its "Save", the second mission's briefing skipped to the last one, that one
// won too, the campaign's end message, back to the menu, the load dialog
// listing both saves written on the way, the running one loaded and resumed
// without a briefing, and "Exit game" from its in-game menu, with the log
// closed and nothing left alive. The screens are saved as pictures.
#include "engine/D3DClass.h"
#include "game/GameShell.h"
#include "game/GameStateCampaign.h"
#include "game/GameStateInGame.h"
#include "game/GameStateMainMenu.h"
#include "game/frontend/InGameMenuDlg.h"
#include "game/frontend/LoadDlg.h"
#include "game/frontend/MainMenuDlg.h"
#include "game/frontend/MissionBriefDlg.h"
#include "game/frontend/MissionOverDlg.h"
#include "game/frontend/SavedGameDetailWnd.h"
#include "game/frontend/SystemMenuDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/ScrollListWnd.h"
#include "platform/testing.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

namespace {

const std::vector<unsigned char> kWindowedMode = {1, 0, 0, 0, 1, 0};

class FrontEndRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteFile("ScreenMode.ini", kWindowedMode);
        GameState::TheGameSession = GameSession{};
        platform::testing::SetTickSource([this] { return Tick(); });
    }
    void TearDown() override { platform::testing::SetTickSource(nullptr); }

    // Each frame asks the clock for the time (and so does the event pump):
    // the road is driven from here, one step at a time, each step waiting
    // for the screen it acts on and leaving a few calls for its effect.
    DWORD Tick() {
        tick += 50;
        if (++calls > kCallLimit) PostQuitMessage(0);  // lost on the road: end the run, the checks then fail
        if (calls < quietUntil || !CurrentState || CurrentState == LoadState) return tick;
        if (Step()) {
            ++step;
            quietUntil = calls + 10;
        }
        return tick;
    }

    template <typename State>
    State* Shown(float fromTime) const {
        auto* state = dynamic_cast<State*>(CurrentState);
        return state && state->Status() == GameState::Running && state->time >= fromTime ? state : nullptr;
    }
    template <typename Window>
    static Window* TopOf(GUIManager* gui) {
        return gui->GetWindows().empty() ? nullptr : dynamic_cast<Window*>(gui->GetWindows().back());
    }

    // The road, one action a step.
    enum Action {
        MenuNewGame, MenuLoad, MenuExit,
        BriefingBegin, BriefingCancel, BriefingSkip,
        MissionWin, MissionLose, ChordRelease,
        OverOk, OverSave,
        LoadPickFirstRow, LoadLoad,
        MissionEscape, MenuSaveGame, MenuReturn, MenuExitGame,
    };
    const std::vector<Action> road = {
        MenuNewGame, BriefingBegin, MissionLose, ChordRelease, OverOk,  // the first mission lost...
        BriefingBegin, MissionEscape, MenuSaveGame, MenuReturn,         // ...briefed again, saved while running
        MissionWin, ChordRelease, OverSave,                             // and won
        BriefingSkip, BriefingBegin, MissionWin, ChordRelease, OverOk,  // the second skipped, the last won
        BriefingCancel,                                                 // the campaign's end message
        MenuLoad, LoadPickFirstRow, LoadLoad,                           // the running mission saved on the way,
        MissionEscape, MenuExitGame,                                    // resumed without a briefing
    };
    // The chords as a player holds them: each key stays down until the
    // mission-over dialog shows that the chord was taken.
    static constexpr int kWinChord[] = {'W', 'I', 'N'};
    static constexpr int kLoseChord[] = {'D', 'I', 'E'};

    // The screen a step acts on is first left to be drawn a few times, so its
    // picture shows what the step saw; true once it has been.
    bool Settled() {
        if (settling) {
            settling = false;
            return true;
        }
        settling = true;
        quietUntil = calls + 10;
        return false;
    }

    // True when the step has acted.
    bool Step() {
        if (step >= road.size()) return false;
        const Action action = road[step];
        const std::string name = "road-" + std::to_string(step + 1);
        switch (action) {
        case MenuNewGame:
        case MenuLoad:
        case MenuExit:
            if (auto* menu = Shown<GameStateMainMenu>(1.0f)) {
                auto* dialog = TopOf<MainMenuDlg>(menu->GUI);
                if (!dialog) return false;
                if (!Settled()) return false;
                Picture(name + "-main-menu");
                Click(action == MenuNewGame ? dialog->newGameButton
                      : action == MenuLoad  ? dialog->loadButton
                                            : dialog->exitButton);
                return true;
            }
            return false;
        case BriefingBegin:
        case BriefingCancel:
        case BriefingSkip:
            if (auto* campaign = Shown<GameStateCampaign>(2.0f)) {
                auto* brief = TopOf<MissionBriefDlg>(campaign->GUI);
                if (!brief) return false;
                if (!Settled()) return false;
                briefed.push_back(std::string(brief->title->GetText()) + " | " + brief->label->GetText() +
                                  (brief->beginButton->visible ? " | begin" : "") +
                                  (brief->skipButton->visible ? " | skip" : ""));
                Picture(name + "-briefing");
                Click(action == BriefingBegin  ? brief->beginButton
                      : action == BriefingSkip ? brief->skipButton
                                               : brief->cancelButton);
                return true;
            }
            return false;
        case MissionWin:
        case MissionLose:
            if (Shown<GameStateInGame>(1.0f)) {
                Picture(name + "-mission");
                held.assign(action == MissionWin ? std::begin(kWinChord) : std::begin(kLoseChord),
                            action == MissionWin ? std::end(kWinChord) : std::end(kLoseChord));
                for (int key : held) platform::testing::InjectKey(d3d->GetMainWindow(), key, true);
                return true;
            }
            return false;
        case ChordRelease:
            if (auto* mission = dynamic_cast<GameStateInGame*>(CurrentState)) {
                if (!TopOf<MissionOverDlg>(mission->GUI)) return false;
                for (int key : held) platform::testing::InjectKey(d3d->GetMainWindow(), key, false);
                held.clear();
                return true;
            }
            return false;
        case OverOk:
        case OverSave:
            if (auto* mission = dynamic_cast<GameStateInGame*>(CurrentState)) {
                auto* over = TopOf<MissionOverDlg>(mission->GUI);
                if (!over) return false;
                if (!Settled()) return false;
                headings.push_back(over->heading->GetText());
                Picture(name + "-mission-over");
                Click(action == OverSave ? over->saveButton : over->okButton);
                return true;
            }
            return false;
        case MissionEscape:
            if (auto* mission = Shown<GameStateInGame>(1.0f)) {
                escapedAt.push_back(mission->time);
                platform::testing::InjectKey(d3d->GetMainWindow(), 27, true);
                platform::testing::InjectKey(d3d->GetMainWindow(), 27, false);
                return true;
            }
            return false;
        case MenuSaveGame:
        case MenuReturn:
        case MenuExitGame:
            if (auto* mission = dynamic_cast<GameStateInGame*>(CurrentState)) {
                auto* menu = TopOf<InGameMenuDlg>(mission->GUI);
                if (!menu || mission->Status() != GameState::Paused) return false;
                if (action == MenuReturn && !menu->systemPage->notice->visible) return false;
                if (!Settled()) return false;
                Picture(name + "-in-game-menu");
                Click(action == MenuSaveGame ? menu->systemPage->saveButton
                      : action == MenuReturn ? menu->returnButton
                                             : menu->systemPage->exitGameButton);
                return true;
            }
            return false;
        case LoadPickFirstRow:
        case LoadLoad:
            if (auto* menu = dynamic_cast<GameStateMainMenu*>(CurrentState)) {
                auto* load = TopOf<LoadDlg>(menu->GUI);
                if (!load) return false;
                if (action == LoadLoad) {
                    if (load->list->selectedId < 0) return false;
                    if (!Settled()) return false;
                    Picture(name + "-load-dialog");
                    Click(load->loadButton);
                    return true;
                }
                for (const auto& [id, row] : load->list->children) {
                    auto* details = static_cast<SavedGameDetailWnd*>(row);
                    rows.push_back(std::string(details->name->GetText()) + " | " + details->label->GetText() + " " +
                                   details->value->GetText());
                }
                if (load->list->children.empty()) return false;
                Click(load->list->children.begin()->second);
                return true;
            }
            return false;
        }
        return false;
    }

    // A click at the window's centre, in the window's client pixels.
    static void Click(const GUIWindow* window) {
        HWND hwnd = d3d->GetMainWindow();
        RECT client{};
        GetClientRect(hwnd, &client);
        const int x = int((window->screenX + window->screenWidth / 2) * float(client.right - client.left));
        const int y = int((1.0f - window->screenY - window->screenHeight / 2) * float(client.bottom - client.top));
        platform::testing::InjectMouseButton(hwnd, 0, true, x, y);
        platform::testing::InjectMouseButton(hwnd, 0, false, x, y);
    }
    // The last frame drawn.
    static void Picture(const std::string& name) {
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        if (platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &w, &h))
            testsupport::SavePng(testsupport::ScreenshotPath(name), pixels, w, h);
    }

    static constexpr int kCallLimit = 40000;
    ScopedGameFolder folder;
    DWORD tick = 5000;
    int calls = 0;
    int quietUntil = 0;
    size_t step = 0;
    bool settling = false;
    std::vector<float> escapedAt;  // the mission's time at each Escape
    std::vector<std::string> briefed;  // title | mission label | the buttons offered
    std::vector<std::string> headings;  // of the mission-over dialogs
    std::vector<std::string> rows;
    std::vector<int> held;  // keys of the chord being held
};

TEST_F(FrontEndRoadTest, FromTheIntroThroughALossWinsAndTheEndMessageToAResumedSaveAndExitGame) {
    std::string line;
    EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL), 0);
    EXPECT_EQ(briefed, (std::vector<std::string>{
                           "Mission Briefing | Mission 1: First Light | begin | skip",
                           "Mission Briefing | Mission 1: First Light | begin | skip",
                           "Mission Briefing | Mission 2: Iron Fence | begin | skip",
                           "Mission Briefing | Mission 3: Two Fronts | begin | skip",
                           "The Energium Wars | ",  // the end message: only "Cancel"
                       }));
    EXPECT_EQ(headings, (std::vector<std::string>{"Mission Failed", "Mission Complete", "Mission Complete"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("Mission 1: First Light | Game-Time: 00:00:0", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1], "Mission 1: First Light | Status: completed");
    ASSERT_EQ(escapedAt.size(), 2u);
    EXPECT_GE(escapedAt[1], escapedAt[0]) << "the resumed mission goes on from its saved time";
    EXPECT_EQ(step, road.size()) << "the road ended early";
    EXPECT_LT(calls, kCallLimit);
    const std::vector<std::string> log = LogLines(folder.ReadFile("Tessarandel Log.html"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 2], "MemLogger::Report - 0 elements stored");
    EXPECT_EQ(log.back(), "*******************Closing log file...");
    const std::string progress = folder.ReadFile("save/campaign.s_v");
    EXPECT_NE(progress.find("mission_status=\"completed\""), std::string::npos) << progress;
    EXPECT_NE(progress.find("Mission 3: Two Fronts"), std::string::npos) << progress;
}

}  // namespace
