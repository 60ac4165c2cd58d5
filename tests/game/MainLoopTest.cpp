/*
 * Steps the shell's main loop one frame at a time on a clock the test sets, and checks which state
 * is current, what it was told to do and whether the frame was presented. Recording states stand
 * in for real ones: a test puts one in CurrentState with a chosen status, calls Frame with a tick
 * value and reads the calls it noted. Restarts, failed loads and the change to the intro also run
 * the loader thread, so those tests repeat frames until the hand-over or the end of the run shows.
 * Shutdown deletes the states, which is why they are made with new.
 */
#include "game/GameShell.h"
#include "tests/game/ShellTestSupport.h"

#include "engine/D3DClass.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Stores Loaded itself, as a state that can be restarted does, once the
// test lets it.
struct RestartableState : RecordingState {
    // Atomic because the test's thread sets it while the loader thread polls it.
    std::atomic<bool> mayLoad{false};
    bool LoadContinue() override {
        while (!mayLoad) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = Loaded;
        return true;
    }
};

// Fails to load on the loader thread.
struct FailingState : RecordingState {
    // Static, so the count can still be read once the object is gone; a test sets it to zero
    // before use.
    static inline int deleted = 0;
    bool LoadContinue() override { return false; }
    ~FailingState() override { ++deleted; }
};

// Notes whether a shell global still points at it while it is deleted.
struct WatchfulState : RecordingState {
    static inline int stillReachable = 0;
    static inline int deleted = 0;
    ~WatchfulState() override {
        // Compares addresses only, so it holds whichever global the object was stored in. Shutdown
        // has to clear the pointer before the delete for this to stay at zero.
        if (CurrentState == this || LoadState == this || NewState == this) ++stillReachable;
        ++deleted;
    }
};

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Ready());
        // The lambda reads this fixture's tick, so TearDown has to remove it before the fixture
        // goes away.
        platform::testing::SetTickSource([this] { return tick; });
        bFatalError = false;
        GS = GS_INTRO;
        GameState::TheGameSession = GameSession();
        loading = new RecordingState;
        loading->status = GameState::Running;
        LoadState = loading;
        // Presents() counts from here, so what setting up the display presented doesn't show in a
        // test's numbers.
        platform::testing::ResetDeviceCounters(d3d->GetDevice(0));
    }
    void TearDown() override {
        platform::testing::SetTickSource(nullptr);
        bFatalError = false;
        GameState::TheGameSession = GameSession();
        MSG msg;
        // A WM_QUIT left in the queue by one test would make QuitPosted() true in the next.
        while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    uint64_t Presents() { return platform::testing::GetDeviceCounters(d3d->GetDevice(0)).present; }
    void Frame(DWORD at) {
        tick = at;
        RunFrame();
    }
    // A state of the test as the current one, in the status given.
    template <typename State = RecordingState>
    State* Current(int status) {
        auto* state = new State;
        state->status = status;
        CurrentState = state;
        // Frame times are measured from 1000, so a first Frame(1512) covers 512 ticks, or 0.5 s at
        // 1024 ticks to the second.
        LastFrameTime = 1000;
        return state;
    }
    bool WindowAlive() { return IsWindow(d3d->GetMainWindow()); }
    // Takes the message out of the queue, so a second call for the same quit returns false.
    bool QuitPosted() {
        MSG msg;
        return PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    ShellDisplay display;
    DWORD tick = 1000;
    RecordingState* loading = nullptr;
};

TEST_F(MainLoopTest, LoadStepsRunOneAFrameWithoutDrawingAndTheFirstUpdateCoversThem) {
    auto* state = Current(GameState::New);
    const int expected[] = {GameState::LoadStarted, GameState::Loaded, GameState::Ready, GameState::Running};
    DWORD at = 1000;
    for (int status : expected) {
        Frame(at += 100);
        EXPECT_EQ(state->Status(), status);
    }
    EXPECT_EQ(Presents(), 0u);
    EXPECT_TRUE(state->updates.empty());

    // The load frames ended at tick 1400, yet the update gets 1024 ticks, counted from 1000, and
    // not 624. Load steps therefore leave LastFrameTime alone.
    Frame(1000 + 1024);
    ASSERT_EQ(state->updates.size(), 1u);
    EXPECT_FLOAT_EQ(state->updates[0], 1.0f);  // 1024 ms count as one second
    EXPECT_EQ(state->renders, 1);
    EXPECT_EQ(Presents(), 1u);
}

TEST_F(MainLoopTest, PausedDrawsWithoutUpdatingAndKeepsPauseTimeFromTheState) {
    auto* state = Current(GameState::Running);
    Frame(1512);
    state->status = GameState::Paused;
    Frame(3000);
    Frame(9000);
    EXPECT_EQ(state->renders, 3);
    EXPECT_EQ(state->updates.size(), 1u);
    state->status = GameState::Running;
    // The paused frames did move LastFrameTime, up to 9000, so this update covers 102 ticks and
    // not the 7590 since the last update at 1512.
    Frame(9000 + 102);
    state->status = GameState::Closing;
    // A closing state is still updated and drawn like a running one.
    Frame(9000 + 204);
    ASSERT_EQ(state->updates.size(), 3u);
    EXPECT_FLOAT_EQ(state->updates[0], 0.5f);
    EXPECT_FLOAT_EQ(state->updates[1], 102.0f / 1024);  // one frame, not the pause
    EXPECT_FLOAT_EQ(state->updates[2], 102.0f / 1024);
    EXPECT_EQ(Presents(), 5u);
}

TEST_F(MainLoopTest, FrameTimeSurvivesTheTickCountWrapping) {
    auto* state = Current(GameState::Running);
    LastFrameTime = 0xFFFFFF00u;
    // Unsigned subtraction wraps: 0x100 - 0xFFFFFF00 is 0x200, or 512 ticks, which makes 0.5 s.
    Frame(0x100);
    ASSERT_EQ(state->updates.size(), 1u);
    EXPECT_FLOAT_EQ(state->updates[0], 0.5f);
}

TEST_F(MainLoopTest, RestartRequestShowsTheLoadingScreenUntilTheStateIsReadyAgain) {
    auto* state = Current<RestartableState>(GameState::ReloadRequested);
    // This frame only swaps the states and starts the reload; nothing is presented until the next
    // one.
    Frame(1100);
    EXPECT_EQ(CurrentState, loading);
    EXPECT_EQ(NewState, state);
    EXPECT_EQ(Presents(), 0u);

    // While it reloads, the loading screen is what runs and is drawn.
    Frame(1200);
    Frame(1300);
    EXPECT_EQ(CurrentState, loading);
    EXPECT_EQ(loading->updates.size(), 2u);
    EXPECT_EQ(Presents(), 2u);

    // Until this is set the loader thread stays inside LoadContinue, which keeps the checks above
    // independent of thread timing.
    state->mayLoad = true;
    for (int i = 0; i < 100 && CurrentState != state; ++i) Frame(1400 + 10 * i);
    ASSERT_EQ(CurrentState, state);
    EXPECT_EQ(NewState, nullptr);
    EXPECT_EQ(state->destroyCalls, 1);
    // The frame that adopts it also begins it, without drawing it.
    EXPECT_EQ(state->Status(), GameState::Running);
    EXPECT_EQ(state->renders, 0);
}

TEST_F(MainLoopTest, FinishedStateOfTheFirstStageIsReplacedByTheIntroThroughTheLoader) {
    Current(GameState::Finished);
    GS = GS_NONE;
    Frame(4000);
    EXPECT_EQ(GS, GS_INTRO);
    EXPECT_EQ(CurrentState, loading);
    ASSERT_NE(NewState, nullptr);
    // The loading screen is drawn in that frame, with no time passed.
    ASSERT_EQ(loading->updates.size(), 1u);
    // Zero although the clock stands 3000 ticks past LastFrameTime, so the finished state's time
    // isn't passed on to the loading screen.
    EXPECT_FLOAT_EQ(loading->updates[0], 0.0f);
    EXPECT_EQ(Presents(), 1u);

    // Kept because adoption sets NewState to null, and the loop needs the pointer to recognise the
    // state.
    GameState* intro = NewState;
    for (int i = 0; i < 100 && CurrentState != intro; ++i) Frame(4100 + 10 * i);
    EXPECT_EQ(CurrentState, intro);
    EXPECT_EQ(intro->Status(), GameState::Running);
    EXPECT_TRUE(WindowAlive());
}

struct EndCase {
    // An int rather than the enum, so that a case can hold a value that names no stage.
    int stage;
    bool exitRequested;
    const char* name;
};

class MainLoopEndTest : public MainLoopTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MainLoopEndTest, FinishedStateWithNoStateToFollowEndsTheRun) {
    auto* finished = Current(GameState::Finished);
    GS = GAMESTAGE(GetParam().stage);
    GameState::TheGameSession.exitRequested = GetParam().exitRequested;
    Frame(2000);
    EXPECT_FALSE(WindowAlive());
    EXPECT_TRUE(QuitPosted());
    // The loop leaves the pointer in place when the run ends.
    EXPECT_EQ(CurrentState, finished);  // shutdown deletes it
    EXPECT_EQ(NewState, nullptr);
    EXPECT_EQ(Presents(), 0u);
}

// 9 is no stage at all; an exit request wins over a stage that has a
// successor ("Exit game" in the main menu or the in-game menu).
INSTANTIATE_TEST_SUITE_P(Stages, MainLoopEndTest,
                         ::testing::Values(EndCase{9, false, "UnknownStage"}, EndCase{GS_NONE, true, "ExitRequested"},
                                           EndCase{GS_MAINMENU, true, "ExitFromTheMainMenu"},
                                           EndCase{GS_INGAME, true, "ExitFromAMission"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(MainLoopTest, FatalErrorShowsTheBoxAndClosesWithoutDrawing) {
    auto* state = Current(GameState::Running);
    // Throws away texts from before, so the count of one below belongs to this frame.
    platform::testing::TakeMessageBoxTexts();
    bFatalError = true;
    Frame(2000);
    std::vector<std::string> boxes = platform::testing::TakeMessageBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("An error occurred and Tessarandel was forced to exit\r\n"
                            "Please send 'Tessarandel Log.html' to " TESS_SUPPORT_ADDRESS),
              std::string::npos)
        << boxes[0];
    EXPECT_FALSE(WindowAlive());
    EXPECT_TRUE(QuitPosted());
    // The error is handled before the current state gets its update, even though it is Running.
    EXPECT_TRUE(state->updates.empty());
    EXPECT_EQ(Presents(), 0u);
}

TEST_F(MainLoopTest, FailedLoadEndsTheRunAndShutdownFreesTheStateThatWasNeverAdopted) {
    FailingState::deleted = 0;
    CurrentState = loading;
    NewState = new FailingState;
    platform::testing::TakeMessageBoxTexts();
    ASSERT_TRUE(StartLoaderThread(NewStateProc, NewState, THREAD_PRIORITY_HIGHEST));
    // The loader raises the fatal error on its own thread, so the number of frames until the loop
    // sees it isn't fixed.
    for (int i = 0; i < 100 && WindowAlive(); ++i) Frame(2000 + 10 * i);
    EXPECT_FALSE(WindowAlive());
    EXPECT_EQ(platform::testing::TakeMessageBoxTexts().size(), 1u);
    EXPECT_EQ(CurrentState, loading);
    DeInit();
    // The failed state stayed in NewState, and shutdown has to free it from there exactly once.
    EXPECT_EQ(FailingState::deleted, 1);
    EXPECT_EQ(NewState, nullptr);
}

TEST_F(MainLoopTest, ShutdownClearsEachStateBeforeDeletingIt) {
    WatchfulState::stillReachable = WatchfulState::deleted = 0;
    // The fixture's loading state is replaced here, so it must be freed by hand; shutdown will
    // only see the new one.
    delete LoadState;
    LoadState = new WatchfulState;
    Current<WatchfulState>(GameState::Running);
    DeInit();
    // One is the loading state and one the current state.
    EXPECT_EQ(WatchfulState::deleted, 2);
    EXPECT_EQ(WatchfulState::stillReachable, 0);
}

}  // namespace
