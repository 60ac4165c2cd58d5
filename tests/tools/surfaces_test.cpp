// The level's surfaces: ground textures and their list, water, the particle glow.
#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/Particles.h"

#include "tests/tools/art_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

struct Mean {
    double r = 0, g = 0, b = 0;
};
// Averages each channel over the picture, on a scale of 0 to 255, ignoring alpha. The picture must
// have at least one pixel, as the sums are divided by the pixel count.
Mean MeanOf(const datagen::Image& img) {
    Mean m;
    for (uint32_t p : img.pixels) {
        m.r += (p >> 16) & 0xFF;
        m.g += (p >> 8) & 0xFF;
        m.b += p & 0xFF;
    }
    const double n = static_cast<double>(img.pixels.size());
    return {m.r / n, m.g / n, m.b / n};
}

int ChannelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    // Sums the differences of blue, green and red and leaves alpha out: 0x102030 against 0x0F2232
    // gives 2 + 2 + 1 = 5. The casts to int come before the subtraction, which would wrap around
    // in unsigned arithmetic.
    for (int s = 0; s < 24; s += 8) d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    return d;
}

// The step across the wrap-around seam, against the mean step between
// neighbouring columns (and rows) over the whole picture.
void ExpectSeamless(const datagen::Image& img, const char* what) {
    // The width serves for both directions, so the picture has to be square.
    const int n = img.width;
    double steps = 0, seam = 0;
    for (int a = 0; a < n; ++a) {
        // The last column is paired with column 0, and the last row with row 0. That pair is the
        // seam, where the picture meets its own copy when tiled.
        const int b = (a + 1) % n;
        double step = 0;
        for (int i = 0; i < n; ++i) step += ChannelDiff(img.At(a, i), img.At(b, i)) + ChannelDiff(img.At(i, a), img.At(i, b));
        steps += step;
        if (b == 0) seam = step;
    }
    // The seam may be rougher than average, but not by half: with a mean step of 1000 it must stay
    // below 1500. Comparing with the picture's own mean lets coarse and smooth textures share one
    // limit.
    EXPECT_LT(seam, 1.5 * steps / n) << what;
}

TEST(GroundTextures, ListNamesOneTileableTexturePerGroundTypeEnergiumLast) {
    ArtOutput dir;
    ASSERT_TRUE(datagen::GenerateGroundTextures(dir.Out()));
    const auto listBytes = dir.Bytes(datagen::kGroundTextureListPath);
    std::istringstream list(std::string(listBytes.begin(), listBytes.end()));
    int count = 0;
    list >> count;
    ASSERT_EQ(count, datagen::GROUND_TYPE_COUNT);
    // Reading the number stops before its line end. Without skipping that character, the first
    // getline would return an empty path.
    list.ignore(1);
    std::vector<datagen::Image> textures;
    for (int t = 0; t < count; ++t) {
        std::string path;
        ASSERT_TRUE(std::getline(list, path));
        EXPECT_EQ(path.find('\r'), std::string::npos);  // the game reads the whole line as the path
        EXPECT_EQ(path, datagen::GroundTexturePath(static_cast<datagen::GroundType>(t)));
        const datagen::DdsFile dds = dir.Dds(path);
        // Nine levels are the full chain from 256 down to 1.
        ASSERT_EQ(dds.levels.size(), 9u) << path;
        EXPECT_EQ(dds.format, datagen::DdsFormat::R5G6B5) << path;
        EXPECT_EQ(dds.levels[0].width, 256);
        EXPECT_EQ(dds.levels[0].height, 256);
        ExpectSeamless(dds.levels[0], path.c_str());
        textures.push_back(dds.levels[0]);
    }
    std::string rest;
    // Passes when the list ends here or is followed by an empty line; further text would mean more
    // paths than the count promises.
    EXPECT_FALSE(std::getline(list, rest) && !rest.empty());
    EXPECT_NE(datagen::GroundTexturePath(datagen::GROUND_ENERGIUM).find("energium"), std::string::npos);

    // The Energium ground looks like none of the others.
    const Mean energium = MeanOf(textures.back());
    for (size_t t = 0; t + 1 < textures.size(); ++t) {
        const Mean m = MeanOf(textures[t]);
        const double distance = std::fabs(m.r - energium.r) + std::fabs(m.g - energium.g) + std::fabs(m.b - energium.b);
        EXPECT_GT(distance, 60) << "ground type " << t;
    }
}

TEST(WaterTexture, TileableBlueInTheFormatTheLevelAsksFirst) {
    ArtOutput dir;
    // The water comes out of the same generator as the ground textures.
    ASSERT_TRUE(datagen::GenerateGroundTextures(dir.Out()));
    const datagen::DdsFile dds = dir.Dds(datagen::kWaterTexturePath);
    EXPECT_EQ(dds.format, datagen::DdsFormat::R5G6B5);
    ASSERT_EQ(dds.levels.size(), 9u);
    const Mean m = MeanOf(dds.levels[0]);
    EXPECT_GT(m.b, m.r + 40);
    // Near the middle grey, so that doubling against the light keeps it in range.
    EXPECT_GT(m.b, 100);
    EXPECT_LT(m.b, 200);
    ExpectSeamless(dds.levels[0], "water");
}

TEST(ParticleTexture, WhiteGlowFadingToNothingAtTheRim) {
    const datagen::Image img = datagen::MakeParticleTexture();
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 64);
    auto alpha = [&](int x, int y) { return static_cast<int>(img.At(x, y) >> 24); };
    // Every pixel is pure white, even the fully transparent ones, so alpha alone forms the glow
    // and blending neighbouring texels cannot bring in a dark edge.
    for (uint32_t p : img.pixels) ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(alpha(i, 0), 0);
        EXPECT_EQ(alpha(i, 63), 0);
        EXPECT_EQ(alpha(0, i), 0);
        EXPECT_EQ(alpha(63, i), 0);
    }
    EXPECT_GE(alpha(31, 31), 250);
    // Falling steadily outwards, the same in every direction.
    for (int x = 32; x < 63; ++x) {
        EXPECT_LE(alpha(x + 1, 32), alpha(x, 32));
        EXPECT_EQ(alpha(x, 32), alpha(63 - x, 32));
        EXPECT_EQ(alpha(x, 32), alpha(32, x));
    }
    ArtOutput dir;
    ASSERT_TRUE(datagen::GenerateParticleTexture(dir.Out()));
    const datagen::DdsFile dds = dir.Dds(datagen::kParticleTexturePath);
    EXPECT_EQ(dds.format, datagen::DdsFormat::A8R8G8B8);
    ASSERT_EQ(dds.levels.size(), 7u);
    // This format keeps eight bits for each channel, so the stored top level must equal the
    // picture exactly; the seven levels run from 64 down to 1.
    EXPECT_EQ(dds.levels[0].pixels, img.pixels);
}

}  // namespace
