// COM's counters and the filter graph over SDL2_mixer: one object behind its
// interfaces, states, volume range, and the event queue with its notices.
#include "platform/dshow.h"
#include "platform/testing.h"
#include "tests/platform/win32_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

namespace {

// Widens each byte on its own without decoding, so the result is right for ASCII text only; a
// multi-byte UTF-8 character in the path would become several wrong wide characters.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
const std::wstring kTrack = Wide(std::string(TESS_DATA_SET_DIR) + "/data/music/track1.ogg");

TEST(ComTest, InitialiseCountsAndCreationNeedsIt) {
    // Starts as a non-null dummy, so the null check after the failed call proves that
    // CoCreateInstance itself cleared the output.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success code: the repeated call counts too, which is why the counter
    // reads 2 and needs two matching CoUninitialize calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(platform::testing::ComInitCount(), 2);
    // An interface id is passed where a class id belongs. COM is initialised by now, so the
    // failure can only be about the class lookup.
    EXPECT_EQ(CoCreateInstance(IID_IMediaControl, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many: ignored
    EXPECT_EQ(platform::testing::ComInitCount(), 0);
}

// Holds four interface pointers to one filter graph. Each pointer owns its own reference, so a
// test that asks for a further interface must release that one itself.
class FilterGraphTest : public win32test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent unless the caller chose a driver
        platform::testing::ClearAudioFailures();
        CoInitialize(nullptr);
        // A failed ASSERT leaves SetUp at once with the pointers still null. TearDown runs all the
        // same, hence its null checks.
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    }
    void TearDown() override {
        // Released in another order than made: the parts share one count.
        if (graph) graph->Release();
        if (control) control->Release();
        if (events) events->Release();
        if (audio) audio->Release();
        // Balances the CoInitialize in SetUp and comes after the last Release, so that no
        // interface is used once COM is shut down.
        CoUninitialize();
        WindowTest::TearDown();
    }
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IBasicAudio* audio = nullptr;
};

TEST_F(FilterGraphTest, StatesFollowRunPauseAndStop) {
    ASSERT_EQ(graph->RenderFile(kTrack.c_str(), nullptr), S_OK);
    EXPECT_EQ(graph->RenderFile(kTrack.c_str(), nullptr), VFW_E_WRONG_STATE) << "one file per graph";
    // -1 is no filter state. State_Stopped is 0, so a zero start would let the first check pass
    // even if GetState wrote nothing.
    OAFilterState state = -1;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    ASSERT_EQ(control->Run(), S_OK);
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    EXPECT_TRUE(platform::testing::MusicMixerPlaying());
    control->Pause();
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Paused);
    EXPECT_TRUE(platform::testing::MusicMixerPaused());
    control->Stop();
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());

    IMediaPosition* position = nullptr;
    // Asked of the event interface rather than the graph, to show that every interface of the
    // object leads to the others.
    ASSERT_EQ(events->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)), S_OK);
    REFTIME length = 0;
    position->get_Duration(&length);
    EXPECT_NEAR(length, 4.5, 0.1);
    EXPECT_EQ(position->put_CurrentPosition(-1), E_INVALIDARG);
    position->Release();
}

TEST_F(FilterGraphTest, VolumeIsRefusedOutsideItsRange) {
    // Volume is in hundredths of a decibel, from -10000 for silence to 0 for full level. The two
    // refused values lie one step outside each end, and the lower bound itself is accepted below.
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10000), S_OK);
    long volume = 0;
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -10000);
}

TEST_F(FilterGraphTest, TheEndOfATrackIsQueuedAndPostedToTheWindow) {
    window = MakeWindow(win32test::plainClass);
    // The window is to receive WM_USER + 3 with 77 as its lParam, which lets a receiver tell which
    // graph sent the notice.
    events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), WM_USER + 3, 77);
    long code;
    LONG_PTR p1, p2;
    // A timeout of 0 polls and returns at once, while the 20 on the next call waits that many
    // milliseconds. Both give E_ABORT when the queue stays empty.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 20), E_ABORT) << "waited, nothing came";
    ASSERT_EQ(graph->RenderFile(kTrack.c_str(), nullptr), S_OK);
    control->Run();
    // Ends the track on demand; waiting for it to play out would take about 4.5 seconds.
    platform::testing::FinishMusic();
    MSG m = Next();
    EXPECT_EQ(m.message, UINT(WM_USER + 3));
    EXPECT_EQ(m.lParam, 77);
    // The posted message only announces that something is queued. The event stays in the graph
    // until GetEvent takes it out, and the E_ABORT further down shows that one ending queues one
    // event.
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    events->FreeEventParams(code, p1, p2);
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);

    // Without notices the event is still queued, but nothing is posted.
    events->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
    IMediaPosition* position = nullptr;
    graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    position->put_CurrentPosition(0);  // a running graph whose track ended plays it again
    EXPECT_TRUE(platform::testing::MusicMixerPlaying());
    platform::testing::FinishMusic();
    EXPECT_TRUE(QueueEmpty());
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    position->Release();
}

}  // namespace
