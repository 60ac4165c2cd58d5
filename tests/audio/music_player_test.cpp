// The music player: its counted instance, the graph's start-up failures,
// play, pause and stop, the volume, and the play list played round on the
// end of each track, skipping what will not play.
#include "audio/DirectShow.h"
#include "tests/audio/audio_fixture.h"

#include <chrono>
#include <thread>

namespace {

using audiotest::AudioTest;
using audiotest::PostedToTestWindow;
using platform::testing::FailAudioCall;

// Drives the DirectShow music player through single files and play lists, and checks it from three
// sides: its own getters, the lines it logs, and the mixer's state read through platform::testing.
// The fixture takes one counted instance before a test and gives it back afterwards, so a test
// that releases or takes instances itself must end with exactly one holder. Most track ends come
// from FinishMusic and the last test waits for a real one; either way the player moves on when the
// test calls OnEvent, since the test window merely records the notice.
constexpr int kNotice = WM_USER + 7;
const char* const kTracks[] = {"data\\music\\track1.ogg", "data\\music\\track2.ogg", "data\\music\\track3.ogg"};

class MusicPlayerTest : public AudioTest {
protected:
    // The base runs first because it makes the window that the player is given for its notices.
    // The notice number has to be WM_USER or above, or TestWindowProc would hand it to
    // DefWindowProc unrecorded.
    void SetUp() override {
        AudioTest::SetUp();
        player = DirectShow::CreateInstance(window, kNotice);
    }
    // The player goes before the base's TearDown, which destroys the window and then expects no
    // CoInitialize call left open. A holder too many left by a test shows up here as an instance
    // that is still active.
    void TearDown() override {
        DirectShow::Release();
        EXPECT_EQ(DirectShow::mActiveObject, nullptr);
        AudioTest::TearDown();
    }
    // The body holds one track per line below the PLAYLIST heading; a blank line counts as an
    // entry too.
    void WritePlayList(const std::string& body) { folder.Write("list.plt", "PLAYLIST\n" + body); }
    // Counts the log line of a successful graph start, so two equal readings mean that no graph
    // was built in between.
    size_t GraphsMade() const { return log.Count("DirectShow::Initialise : DirectShow initialised successfully"); }

    DirectShow* player = nullptr;
};

TEST_F(MusicPlayerTest, ASecondHolderGetsTheSameInstanceWhichOutlivesTheFirstRelease) {
    DirectShow* again = DirectShow::CreateInstance(nullptr, 0);
    EXPECT_EQ(again, player);
    EXPECT_EQ(DirectShow::mCount, 2);
    DirectShow::Release();
    EXPECT_EQ(DirectShow::mActiveObject, player);
    EXPECT_FALSE(log.Has("DirectShow::~DirectShow"));
    DirectShow::Release();
    EXPECT_EQ(DirectShow::mActiveObject, nullptr);
    EXPECT_EQ(log.Lines().back(), "DirectShow::~DirectShow");
    // Without a new holder here, TearDown's Release would have no instance to give back.
    player = DirectShow::CreateInstance(window, kNotice);  // for TearDown
}

TEST_F(MusicPlayerTest, GraphFailuresAreLoggedAndLeaveNoGraph) {
    struct Case {
        const char* call;
        const char* line;
    };
    // Each entry refuses one start-up step and names the line expected for that step.
    const Case cases[] = {
        {"CoCreateInstance", "DirectShow::Initialise : Couldn't create FilterGraph"},
        {"QueryInterface IMediaControl", "DirectShow::Initialise : Couldn't get IMediaControl"},
        {"QueryInterface IMediaEventEx", "DirectShow::Initialise : Couldn't get IMediaEvent"},
        {"QueryInterface IMediaPosition", "DirectShow::Initialise : Couldn't get IMediaPosition"},
        {"QueryInterface IBasicAudio", "DirectShow::Initialise : Couldn't get IBasicAudio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        FailAudioCall(c.call, E_NOINTERFACE);
        player->LoadFile(kTracks[0]);
        std::vector<std::string> lines = log.Lines();
        // Stops the test before size() - 3 can wrap round: with two lines the unsigned index would
        // become huge.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], c.line);
        EXPECT_EQ(lines[lines.size() - 2], "DirectShow::Initialise : ERROR - DirectShow could not be initialised");
        EXPECT_EQ(lines.back(), "DirectShow::SetVolume : ERROR") << "no track is rendered, the volume has nowhere to go";
        player->Play();
        EXPECT_EQ(player->GetPlayState(), 0);
        EXPECT_FALSE(platform::testing::MusicMixerPlaying());
        // An injected failure lasts until cleared, so the refused CoCreateInstance would otherwise
        // still be in force when the interface cases run.
        platform::testing::ClearAudioFailures();
    }
}

TEST_F(MusicPlayerTest, PlayPauseAndStopDriveTheTrack) {
    player->LoadFile(kTracks[1]);
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : rendered 'data\\music\\track2.ogg'"));
    // GetPlayState answers 0 for stopped, 1 for playing and 2 for paused, which is not the order
    // of DirectShow's own FILTER_STATE.
    EXPECT_EQ(player->GetPlayState(), 0);
    player->SetVolume(0);
    player->Play();
    EXPECT_EQ(player->GetPlayState(), 1);
    EXPECT_TRUE(platform::testing::MusicMixerPlaying());
    EXPECT_EQ(platform::testing::MusicMixerVolume(), 128);
    player->Pause();
    EXPECT_EQ(player->GetPlayState(), 2);
    EXPECT_TRUE(platform::testing::MusicMixerPaused());
    player->Play();
    EXPECT_TRUE(platform::testing::MusicMixerPlaying());
    player->Stop();
    EXPECT_EQ(player->GetPlayState(), 0);
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());
    EXPECT_FALSE(log.Has("DirectShow::Play - couldn't play."));
}

TEST_F(MusicPlayerTest, VolumeIsHeldToTheGraphsRangeAndKeptForTheNextTrack) {
    player->SetVolume(-2000);
    EXPECT_EQ(log.Lines().back(), "DirectShow::SetVolume : ERROR") << "no track yet";
    // The error concerns only the missing track: the value is kept and reaches the mixer once a
    // track is loaded.
    EXPECT_EQ(player->Volume(), -2000);
    player->LoadFile(kTracks[0]);
    player->Play();
    // Volumes are hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, and 0.1 x 128 = 12.8
    // rounds to 13.
    EXPECT_EQ(platform::testing::MusicMixerVolume(), 13) << "-20 dB is a tenth of full";

    struct Case {
        int given, kept, mixer;
    };
    // Values outside -10000..0 are held to the nearer end, so 250 becomes 0, full volume. -4000 is
    // a factor of 0.01, and 1.28 rounds to 1.
    const Case cases[] = {{-11500, -10000, 0}, {-10000, -10000, 0}, {-4000, -4000, 1}, {250, 0, 128}, {0, 0, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        player->SetVolume(c.given);
        EXPECT_EQ(player->Volume(), c.kept);
        EXPECT_EQ(platform::testing::MusicMixerVolume(), c.mixer);
    }
    EXPECT_FALSE(log.Has("DirectShow::SetVolume - ERROR ."));

    // A fade that ran past silence must not leave the next track at full volume.
    player->SetVolume(-11500);
    player->LoadFile(kTracks[2]);
    player->Play();
    EXPECT_EQ(platform::testing::MusicMixerVolume(), 0);
}

TEST_F(MusicPlayerTest, ThePlayListPlaysRoundAsEachTrackEnds) {
    WritePlayList(std::string(kTracks[0]) + "\n" + kTracks[1] + "\n" + kTracks[2] + "\n");
    player->LoadPlayList("list.plt");
    ASSERT_EQ(player->PlayList().size(), 3u);
    player->Play();
    // Play starts on track 0; the third end wraps from 2 back to 0, and the fourth shows that the
    // second round goes on.
    const unsigned expected[] = {1, 2, 0, 1};
    for (unsigned track : expected) {
        platform::testing::FinishMusic();
        player->OnEvent();
        EXPECT_EQ(player->Track(), track);
        EXPECT_EQ(player->GetPlayState(), 1);
        EXPECT_TRUE(platform::testing::MusicMixerPlaying());
    }
    const std::string last = "DirectShow::PrepareTrack : rendered '" + std::string(kTracks[1]) + "'";
    // One rendering for the opening track and one for each of the four ends.
    EXPECT_EQ(log.Count("DirectShow::PrepareTrack : rendered"), 5u);
    EXPECT_TRUE(log.Has(last));
    player->OnEvent();  // nothing pending: nothing changes
    EXPECT_EQ(player->Track(), 1u);
}

TEST_F(MusicPlayerTest, AOneTrackListRewindsWithoutANewGraph) {
    WritePlayList(std::string(kTracks[0]) + "\n");
    player->LoadPlayList("list.plt");
    player->Play();
    const size_t graphs = GraphsMade();
    platform::testing::FinishMusic();
    // The end alone leaves the mixer silent; it is OnEvent that rewinds and restarts.
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());
    player->OnEvent();
    EXPECT_EQ(GraphsMade(), graphs);
    EXPECT_EQ(player->Track(), 0u);
    EXPECT_TRUE(platform::testing::MusicMixerPlaying()) << "it plays on from the start";
}

TEST_F(MusicPlayerTest, SkippingMovesRoundTheList) {
    WritePlayList(std::string(kTracks[0]) + "\n" + kTracks[1] + "\n" + kTracks[2] + "\n");
    player->LoadPlayList("list.plt");
    player->SkipPrevious();
    EXPECT_EQ(player->Track(), 2u);
    // Play was never called here: skipping starts the track by itself.
    EXPECT_EQ(player->GetPlayState(), 1);
    player->SkipNext();
    EXPECT_EQ(player->Track(), 0u);
    player->SkipNext();
    EXPECT_EQ(player->Track(), 1u);
    player->EmptyPlayList();
    EXPECT_TRUE(player->PlayList().empty());
    EXPECT_EQ(player->GetPlayState(), 0);
    player->SkipNext();  // nothing to skip to
    EXPECT_EQ(player->Track(), 0u);
}

TEST_F(MusicPlayerTest, TracksThatWillNotPlayAreLoggedAndSkipped) {
    folder.Write("noise.ogg", std::string(200, 'x'));
    // The entries count from 0: track1, missing.ogg, the blank line, noise.ogg, the outside path,
    // track3. One OnEvent therefore has to pass over four entries and land on 5.
    WritePlayList(std::string(kTracks[0]) + "\n" + "missing.ogg\n\nnoise.ogg\n..\\..\\outside.ogg\n" + kTracks[2] + "\n");
    player->LoadPlayList("list.plt");
    player->Play();
    platform::testing::FinishMusic();
    player->OnEvent();
    EXPECT_EQ(player->Track(), 5u);
    EXPECT_TRUE(platform::testing::MusicMixerPlaying());
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : couldn't render 'missing.ogg' - error 80070002"));
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : couldn't render '' - error 80070002"));
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : couldn't render 'noise.ogg' - error 80040265"));
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : refused '..\\..\\outside.ogg' - outside the game's folders"));
    platform::testing::FinishMusic();
    player->OnEvent();
    EXPECT_EQ(player->Track(), 0u) << "round to the first";

    // A list of which nothing plays is tried once through, then left silent.
    WritePlayList("missing.ogg\nnoise.ogg\n");
    player->LoadPlayList("list.plt");
    // The whole list is already tried while loading, so this line is there before Play is called.
    EXPECT_EQ(log.Lines().back(), "DirectShow : no track of the play list could be rendered");
    player->Play();
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());
}

TEST_F(MusicPlayerTest, WithoutAnAudioOutputNothingRendersAndNothingStops) {
    FailAudioCall("AudioOutput", E_FAIL);
    player->LoadFile(kTracks[0]);
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : couldn't render 'data\\music\\track1.ogg' - error 80040256"));
    player->Play();
    player->SetVolume(-500);
    EXPECT_EQ(player->GetPlayState(), 1) << "an empty graph runs";
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());
}

TEST_F(MusicPlayerTest, TheEndOfARealTrackIsPostedToTheWindowFromTheAudioThread) {
    // A twentieth of a second of silence as music.
    folder.Write("short.wav", audiotest::Wav(1, 22050, 16, std::vector<uint8_t>(2 * 1100, 0)));
    WritePlayList(std::string("short.wav\n") + kTracks[0] + "\n");
    player->LoadPlayList("list.plt");
    player->Play();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Drain dispatches the posted notice to TestWindowProc, which records it and ends the loop.
    // The deadline turns a notice that never comes into a failed assertion instead of a hang.
    while (PostedToTestWindow().empty() && std::chrono::steady_clock::now() < deadline) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(PostedToTestWindow().size(), 1u);
    EXPECT_EQ(PostedToTestWindow()[0], UINT(kNotice));
    EXPECT_EQ(player->Track(), 0u) << "nothing changes until the window hands the notice on";
    player->OnEvent();
    EXPECT_EQ(player->Track(), 1u);
    EXPECT_TRUE(platform::testing::MusicMixerPlaying());
}

}  // namespace
