// The music and effects the tool makes: the same bytes every run, pieces of
// a few seconds that differ from each other, the play list naming the
// tracks with CR LF line ends, and canonical WAV headers.
#include "tools/datagen/Music.h"

#include "tests/tools/art_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(MusicTest, TwoRunsWriteTheSameFiles) {
    ArtOutput first, second;
    ASSERT_TRUE(datagen::GenerateMusic(first.Out()));
    ASSERT_TRUE(datagen::GenerateMusic(second.Out()));
    for (const char* name : {"data/music/overture.mus", "data/music/track1.ogg", "data/music/track3.ogg",
                             "data/music/playlist.plt", "data/sounds/chime.wav"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> a = Read((first.Root() / name).string());
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, Read((second.Root() / name).string()));
    }
    const std::vector<uint8_t> ogg = Read((first.Root() / "data/music/overture.mus").string());
    EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
    EXPECT_LT(ogg.size(), 60000u) << "the data set stays small";
}

TEST(MusicTest, PiecesLastAFewSecondsAndDiffer) {
    std::vector<std::vector<float>> pieces;
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        pieces.push_back(datagen::SynthesisePiece(i));
        const std::vector<float>& p = pieces.back();
        const double seconds = double(p.size()) / datagen::kMusicRate;
        EXPECT_GE(seconds, 3.0);
        EXPECT_LE(seconds, 8.0);
        float peak = 0;
        double energy = 0;
        for (float v : p) {
            peak = std::max(peak, std::fabs(v));
            energy += double(v) * v;
        }
        EXPECT_LE(peak, 0.9f + 1e-6f) << "no clipping";
        EXPECT_GT(std::sqrt(energy / double(p.size())), 0.03) << "audible";
        EXPECT_LT(std::fabs(p.back()), 1e-3f) << "ends faded out";
    }
    for (size_t a = 0; a < pieces.size(); ++a)
        for (size_t b = a + 1; b < pieces.size(); ++b) EXPECT_NE(pieces[a], pieces[b]) << a << " and " << b;
}

TEST(MusicTest, ThePlayListNamesTheTracksWithWindowsLineEnds) {
    ArtOutput out;
    ASSERT_TRUE(datagen::GenerateMusic(out.Out()));
    const std::vector<uint8_t> list = Read((out.Root() / "data/music/playlist.plt").string());
    EXPECT_EQ(std::string(list.begin(), list.end()),
              "PLAYLIST\r\ndata\\music\\track1.ogg\r\ndata\\music\\track2.ogg\r\ndata\\music\\track3.ogg\r\n");
}

TEST(MusicTest, EffectsHaveTheCanonicalHeader) {
    const std::vector<uint8_t> wav = datagen::MakeWav(2, 22050, 16, std::vector<uint8_t>(8, 1));
    ASSERT_EQ(wav.size(), 52u);
    const std::vector<uint8_t> header(wav.begin(), wav.begin() + 44);
    const std::vector<uint8_t> expected = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           16,  0,   0,   0,   1,  0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0,
                                           4,   0,   16,  0,   'd', 'a', 't', 'a', 8, 0, 0, 0};
    EXPECT_EQ(header, expected);
}

}  // namespace
