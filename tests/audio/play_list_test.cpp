// Reading the play list: its header, its lines as file names, and damage
// that keeps the old list.
#include "audio/DirectShow.h"
#include "tests/audio/audio_fixture.h"

namespace {

using audiotest::AudioTest;

// Owns no player of its own: the pointer is only borrowed, since the instance is made by
// DirectShow::CreateInstance and ended by DirectShow::Release.
class PlayListTest : public AudioTest {
protected:
    // The fixture's set-up has to come first, because the window handed to CreateInstance belongs
    // to it.
    void SetUp() override {
        AudioTest::SetUp();
        player = DirectShow::CreateInstance(window, WM_USER);
    }
    void TearDown() override {
        // The player goes before the fixture it was built on is taken down.
        DirectShow::Release();
        AudioTest::TearDown();
    }
    // Returns whatever list the player holds after the attempt. A refused file therefore gives
    // back the previous list, which the tests for damage rely on.
    std::vector<std::string> Load(const std::string& text) {
        folder.Write("list.plt", text);
        player->LoadPlayList("list.plt");
        return player->PlayList();
    }
    DirectShow* player = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(PlayListTest, EachLineAfterTheHeaderIsOneName) {
    struct Case {
        const char* what;
        std::string text;
        Names names;
    };
    const std::string longest(259, 'a');
    // The lengths sit right at the limits. 259 characters are kept, while 259 plus 'b' makes 260
    // and drops that name alone, so "end" still follows. The header of 8 + 292 = 300 characters
    // shows that the limit for names doesn't apply to it. The NUL case passes its length, 15,
    // because a plain literal would be cut at the NUL; the name read ends there too.
    const std::vector<Case> cases = {
        {"the header alone", "PLAYLIST\n", {}},
        {"the header without a line end", "PLAYLIST", {}},
        {"anything after the header word", "PLAYLIST version 2 and more\none\n", {"one"}},
        {"empty lines", "PLAYLIST\none\n\ntwo\n", {"one", "", "two"}},
        {"a last line without a line end", "PLAYLIST\none\ntwo", {"one", "two"}},
        {"CR LF line ends", "PLAYLIST\r\none\r\ntwo\r\n", {"one", "two"}},
        {"names as they stand", "PLAYLIST\n  spaced name.ogg \n", {"  spaced name.ogg "}},
        {"a name of 259 characters", "PLAYLIST\n" + longest + "\nend\n", {longest, "end"}},
        {"a name of 260 characters", "PLAYLIST\n" + longest + "b\nend\n", {"end"}},
        {"a header line of 300 characters", "PLAYLIST" + std::string(292, 'x') + "\none\n", {"one"}},
        {"a NUL byte in a name", std::string("PLAYLIST\nab\0cd\n", 15), {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.text), c.names);
        // The same player reads one list after another, and each accepted list starts at its first
        // track.
        EXPECT_EQ(player->Track(), 0u);
    }
}

TEST_F(PlayListTest, AnEmptyListOnlyRemakesTheGraphAndPlaysNothing) {
    ASSERT_EQ(Load("PLAYLIST\ndata\\music\\track1.ogg\n").size(), 1u);
    // The first list has already logged this line, so the test looks for one more instead of a
    // fixed number.
    const size_t graphs = log.Count("DirectShow::Initialise : DirectShow initialised successfully");
    EXPECT_TRUE(Load("PLAYLIST\n").empty());
    EXPECT_EQ(log.Count("DirectShow::Initialise : DirectShow initialised successfully"), graphs + 1);
    // A list with a track would log a "rendered" line after this one, so its being last shows that
    // no track was prepared.
    EXPECT_EQ(log.Lines().back(), "DirectShow::Initialise : DirectShow initialised successfully");
    player->Play();
    EXPECT_FALSE(platform::testing::MusicMixerPlaying());
    player->OnEvent();
    player->SkipNext();
    EXPECT_EQ(player->Track(), 0u);
}

TEST_F(PlayListTest, ReadingIsLogged) {
    Load("PLAYLIST\ndata\\music\\track1.ogg\n\n" + std::string(300, 'z') + "\n");
    const std::vector<std::string> lines = log.Lines();
    // The offsets from the line found here pin the order: all entries are read first, then the
    // graph is made anew, and only then is the first track rendered. The over-long entry is
    // reported without its text.
    auto at = std::find(lines.begin(), lines.end(), "DirectShow::LoadPlayList : opened playlist 'list.plt'");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(at[1], "DirectShow::LoadPlayList : read entry 'data\\music\\track1.ogg'");
    EXPECT_EQ(at[2], "DirectShow::LoadPlayList : read entry ''");
    EXPECT_EQ(at[3], "DirectShow::LoadPlayList : skipped an entry longer than 259 characters");
    EXPECT_EQ(at[4], "DirectShow::Initialise : DirectShow initialised successfully");
    EXPECT_EQ(at[5], "DirectShow::PrepareTrack : rendered 'data\\music\\track1.ogg'");
}

TEST_F(PlayListTest, ABadFileKeepsTheOldList) {
    const Names good = {"data\\music\\track1.ogg", "data\\music\\track2.ogg"};
    ASSERT_EQ(Load("PLAYLIST\ndata\\music\\track1.ogg\ndata\\music\\track2.ogg\n"), good);
    // Moving to track 1 makes a kept position visible, as a list read anew would set it back to 0.
    player->SkipNext();
    ASSERT_EQ(player->Track(), 1u);

    EXPECT_EQ(Load("PLAYLIS\nother.ogg\n"), good);
    EXPECT_TRUE(log.Has("DirectShow::LoadPlayList : Invalid format in 'list.plt'. Got 'PLAYLIS"));
    // The header word is matched with its case, so "playlist" is refused as well.
    EXPECT_EQ(Load("playlist\nother.ogg"), good);
    // An empty file has no header line to compare, so it ends in a read error and not in the
    // format message.
    EXPECT_EQ(Load(""), good);
    EXPECT_EQ(log.Lines().back(), "DirectShow::LoadPlayList : can't read line");
    player->LoadPlayList("absent.plt");
    EXPECT_EQ(log.Lines().back(), "DirectShow::LoadPlayList : can't open 'absent.plt'");
    // The file does exist under its bare name, yet a path that climbs out of the folder gets the
    // same answer as a missing one.
    player->LoadPlayList("..\\list.plt");
    EXPECT_EQ(log.Lines().back(), "DirectShow::LoadPlayList : can't open '..\\list.plt'");
    EXPECT_EQ(player->PlayList(), good);
    EXPECT_EQ(player->Track(), 1u);
    EXPECT_EQ(player->GetPlayState(), 1) << "the music went on";
}

TEST_F(PlayListTest, TheGeneratedPlayListNamesTheThreeTracks) {
    player->LoadPlayList("data\\music\\playlist.plt");
    EXPECT_EQ(player->PlayList(), (Names{"data\\music\\track1.ogg", "data\\music\\track2.ogg", "data\\music\\track3.ogg"}));
    EXPECT_TRUE(log.Has("DirectShow::PrepareTrack : rendered 'data\\music\\track1.ogg'"));
}

}  // namespace
