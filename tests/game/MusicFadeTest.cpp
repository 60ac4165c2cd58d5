// The music across the front end: the overture started silent by the intro,
// brought in by the loading screen, the fade volumes at a table of times,
// and the end-of-track notice handed from the window procedure to the player.
#include "audio/DirectShow.h"
#include "game/GameStateIntroScreen.h"
#include "game/GameStateLoadingScreen.h"
#include "game/MusicFade.h"
#include "platform/testing.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The fade spans 10000 in one second. At 0.25 the music coming in stands at -1500 - 7500 = -9000
// and the music going out at -1500 - 2500 = -4000. Past one second the first stays at full level
// while the second keeps falling, to -16500 at 1.5.
TEST(MusicFadeTest, VolumesAtATableOfTimes) {
    struct Case {
        float time;
        int in, out;
    };
    // Full level -1500, as start-up sets it; below -10000 the player holds it at silence.
    const Case cases[] = {
        {0.0f, -11500, -1500}, {0.25f, -9000, -4000}, {0.5f, -6500, -6500}, {0.75f, -4000, -9000},
        {0.85f, -2999, -10000}, {1.0f, -1500, -11500}, {1.5f, -1500, -16500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(MusicFadeInVolume(-1500, c.time), c.in);
        EXPECT_EQ(MusicFadeOutVolume(-1500, c.time), c.out);
    }
    // Exact arithmetic would give -3000; the float result falls just short of it, and dropping the
    // fraction leaves -2999.
    EXPECT_EQ(MusicFadeInVolume(-1500, 0.85f), -2999) << "truncated, not rounded";
}

class FrontEndMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent unless the caller chose a driver
        platform::testing::SetSoundOutputManual(true);
        // No window is given, so the last test calls the window procedure itself, with the same
        // WM_USER message.
        player = DirectShow::CreateInstance(nullptr, WM_USER);
        // The session is global and outlives a test, so the full level is set anew for each one.
        GameState::TheGameSession.musicVolume = -1500;
    }
    void TearDown() override {
        DirectShow::Release();
        platform::testing::SetSoundOutputManual(false);
    }
    ScopedGameFolder folder;
    LogCapture log;
    // Valid only until TearDown releases the player; the tests never delete it.
    DirectShow* player = nullptr;
};

TEST_F(FrontEndMusicTest, TheIntroStartsTheOvertureSilent) {
    GameStateIntroScreen intro(keys, nullptr, nullptr, nullptr, player);
    intro.LoadStart();
    intro.LoadContinue();
    intro.LoadComplete();
    ASSERT_TRUE(intro.Begin());
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : rendered 'data\\music\\overture.mus'"));
    EXPECT_EQ(player->GetPlayState(), 1);
    EXPECT_EQ(player->Volume(), -10000);
    EXPECT_EQ(platform::testing::MusicMixerVolume(), 0);
    // A second and a half is longer than a whole fade, so any fade started here would show.
    intro.Update(1.5f);
    EXPECT_EQ(player->Volume(), -10000) << "the intro never raises it";
}

TEST_F(FrontEndMusicTest, TheLoadingScreenBringsTheMusicInOverItsFirstSecond) {
    // Stands in for the intro, which would have left the overture playing.
    player->LoadFile("data\\music\\overture.mus");
    player->Play();
    GameStateLoadingScreen screen(keys, nullptr, nullptr, nullptr, player);
    screen.LoadStart();
    screen.LoadContinue();
    screen.LoadComplete();
    screen.Begin();
    const struct {
        float dt;
        int volume;
    } steps[] = {{0.25f, -9000}, {0.25f, -6500}, {0.25f, -4000}, {0.25f, -1500}, {0.5f, -1500}};
    // The steps add up to 0.25, 0.5, 0.75, 1.0 and 1.5 seconds, so the volumes follow the fade-in
    // table above and the last step shows the level holding.
    for (const auto& step : steps) {
        screen.Update(step.dt);
        SCOPED_TRACE(screen.time);
        EXPECT_EQ(player->Volume(), step.volume);
    }
    // The volume is in hundredths of a decibel: -1500 is -15 dB, a factor of 0.178, and 128 x
    // 0.178 = 22.8 gives 23 on the mixer's scale.
    EXPECT_EQ(platform::testing::MusicMixerVolume(), 23) << "-15 dB: 0.178 of 128";
}

TEST_F(FrontEndMusicTest, TheWindowProcedureHandsTheEndOfATrackToThePlayer) {
    std::string text = "PLAYLIST\ndata\\music\\track1.ogg\ndata\\music\\track2.ogg\n";
    folder.WriteFile("list.plt", std::vector<unsigned char>(text.begin(), text.end()));
    player->LoadPlayList("list.plt");
    player->Play();
    platform::testing::FinishMusic();
    // The window procedure reaches the player through this global, so with it null the notice is
    // dropped and the track stays at 0.
    DShow = nullptr;
    EXPECT_EQ(WndProc(nullptr, WM_USER, 0, 0), 0);  // no player yet: nothing happens
    EXPECT_EQ(player->Track(), 0u);
    DShow = player;
    EXPECT_EQ(WndProc(nullptr, WM_USER, 0, 0), 0);
    EXPECT_EQ(player->Track(), 1u);
    // Cleared before TearDown releases the player, or the global would be left pointing at a
    // destroyed object.
    DShow = nullptr;
}

}  // namespace
