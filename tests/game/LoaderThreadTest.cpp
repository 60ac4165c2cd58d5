#include "game/GameShell.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

namespace {

// A state whose loading waits for the test, builds a payload on the loader
// thread and can be told to fail.
struct GatedState : RecordingState {
    std::promise<void> gate;
    std::shared_future<void> opened{gate.get_future().share()};
    std::vector<int> payload;
    std::thread::id loadedOn;
    bool fail = false;
    bool storeLoadedItself = false;  // as a state that can be restarted does

    bool LoadContinue() override {
        opened.wait();
        loadedOn = std::this_thread::get_id();
        if (fail) return false;
        payload.resize(100000);
        std::iota(payload.begin(), payload.end(), 1);
        if (storeLoadedItself) {
            status = Loaded;
            return true;
        }
        return GameState::LoadContinue();
    }
};

class LoaderThreadTest : public ::testing::Test {
protected:
    void SetUp() override { bFatalError = false; }
    void TearDown() override {
        JoinLoaderThread();
        CurrentState = nullptr;
        NewState = nullptr;
        bFatalError = false;
    }

    // Polls the hand-over as the main loop does, for at most a few seconds.
    bool WaitForAdoption() {
        for (int i = 0; i < 500; ++i) {
            if (TryAdoptNewState()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    RecordingState loadingScreen;
};

TEST_F(LoaderThreadTest, NewStateIsAdoptedOnlyOnceItIsReady) {
    GatedState state;
    CurrentState = &loadingScreen;
    NewState = &state;
    ASSERT_TRUE(StartLoaderThread(NewStateProc, &state, THREAD_PRIORITY_HIGHEST));

    // While the loader is held the main side keeps the loading screen.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(TryAdoptNewState());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(CurrentState, &loadingScreen);
    EXPECT_EQ(NewState, &state);
    EXPECT_LT(state.Status(), GameState::Ready);

    state.gate.set_value();
    ASSERT_TRUE(WaitForAdoption());
    EXPECT_EQ(CurrentState, &state);
    EXPECT_EQ(NewState, nullptr);
    EXPECT_EQ(state.Status(), GameState::Ready);
    EXPECT_NE(state.loadedOn, std::this_thread::get_id());
    // What the loader built is all there when the main side sees Ready.
    ASSERT_EQ(state.payload.size(), 100000u);
    EXPECT_EQ(state.payload.front(), 1);
    EXPECT_EQ(state.payload.back(), 100000);
    EXPECT_FALSE(bFatalError);
}

TEST_F(LoaderThreadTest, FailedLoadRaisesTheFatalErrorAndIsNeverAdopted) {
    GatedState state;
    state.fail = true;
    CurrentState = &loadingScreen;
    NewState = &state;
    ASSERT_TRUE(StartLoaderThread(NewStateProc, &state, THREAD_PRIORITY_HIGHEST));
    state.gate.set_value();
    JoinLoaderThread();
    EXPECT_TRUE(bFatalError);
    EXPECT_FALSE(TryAdoptNewState());
    EXPECT_EQ(CurrentState, &loadingScreen);
    EXPECT_EQ(state.Status(), GameState::LoadStarted);
}

TEST_F(LoaderThreadTest, RestartDestroysReloadsAndHandsTheStateBack) {
    GatedState state;
    state.storeLoadedItself = true;
    state.status = GameState::ReloadRequested;
    CurrentState = &loadingScreen;
    NewState = &state;
    ASSERT_TRUE(StartLoaderThread(ReloadStateProc, &state, THREAD_PRIORITY_NORMAL));
    state.gate.set_value();
    ASSERT_TRUE(WaitForAdoption());
    EXPECT_EQ(state.destroyCalls, 1);
    EXPECT_EQ(state.Status(), GameState::Ready);
    EXPECT_EQ(CurrentState, &state);
    EXPECT_FALSE(bFatalError);
}

TEST_F(LoaderThreadTest, FailedRestartRaisesTheFatalError) {
    GatedState state;
    state.fail = true;
    state.status = GameState::ReloadRequested;
    NewState = &state;
    ASSERT_TRUE(StartLoaderThread(ReloadStateProc, &state, THREAD_PRIORITY_NORMAL));
    state.gate.set_value();
    JoinLoaderThread();
    EXPECT_TRUE(bFatalError);
    EXPECT_EQ(state.Status(), GameState::ReloadRequested);
    EXPECT_FALSE(TryAdoptNewState());
}

// A loader that never starts must not leave the loading screen waiting for a
// state that will never be Ready: the run ends through the fatal error.
TEST_F(LoaderThreadTest, ThreadThatCannotStartRaisesTheFatalError) {
    LogCapture log;
    GatedState state;
    CurrentState = &loadingScreen;
    NewState = &state;
    EXPECT_FALSE(StartLoaderThread(nullptr, &state, THREAD_PRIORITY_HIGHEST));
    EXPECT_TRUE(bFatalError);
    EXPECT_TRUE(log.Has("WinMain : couldn't start a loader thread"));
    EXPECT_EQ(state.Status(), GameState::New);
    EXPECT_FALSE(TryAdoptNewState());
    JoinLoaderThread();  // nothing to wait for
}

}  // namespace
