// The front end's pictures: the glyph grid the loading screen's text reads,
// and the title splash.
#include "tools/datagen/Artwork.h"

#include "tests/tools/art_output.h"

#include <gtest/gtest.h>

namespace {

using datagen::kFontCell;
using datagen::kFontColumns;
using datagen::kFontMargin;

int Alpha(const datagen::Image& img, int x, int y) { return static_cast<int>(img.At(x, y) >> 24); }

// Ink of one character's cell: count, and the lowest row with ink (-1 for none).
struct CellInk {
    int texels = 0;
    int bottom = -1;
};
// Cells start at character 32 and run row by row. 'A' is 65, so its index 33 gives column 1, row
// 2, and its cell begins at texel (16, 32). Codes from 0x80 up must arrive as positive ints, since
// a negative one would index outside the grid.
CellInk InkOf(const datagen::Image& grid, int ch) {
    const int cx = ((ch - 32) % kFontColumns) * kFontCell, cy = ((ch - 32) / kFontColumns) * kFontCell;
    CellInk ink;
    for (int y = 0; y < kFontCell; ++y)
        for (int x = 0; x < kFontCell; ++x)
            if (Alpha(grid, cx + x, cy + y) > 0) {
                ++ink.texels;
                // Rows are visited from the top down, so the last assignment is the lowest row
                // with ink.
                ink.bottom = y;
            }
    return ink;
}

// The grid is drawn once for the suite and shared by its tests, which must only read it.
class FontGrid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { grid = new datagen::Image(datagen::MakeFontGrid()); }
    static void TearDownTestSuite() { delete grid; }
    static datagen::Image* grid;
};
datagen::Image* FontGrid::grid = nullptr;

TEST_F(FontGrid, SixteenByEightCellsOfSixteenTexels) {
    EXPECT_EQ(grid->width, 256);
    EXPECT_EQ(grid->height, 128);
    // Capital A is column 1 of row 2; the space, the first cell, stays empty.
    EXPECT_GT(InkOf(*grid, 'A').texels, 10);
    const int ax = 1 * kFontCell, ay = 2 * kFontCell;
    // The sum is zero only when all three texels are blank, so ink in one of these spots near the
    // middle is enough.
    EXPECT_GT(Alpha(*grid, ax + 8, ay + 8) + Alpha(*grid, ax + 7, ay + 9) + Alpha(*grid, ax + 8, ay + 11), 0);
    EXPECT_EQ(InkOf(*grid, ' ').texels, 0);
    // Index 95 is the last cell of row 5, and it must stay as empty as the space.
    EXPECT_EQ(InkOf(*grid, 127).texels, 0);
    for (int ch = 33; ch < 127; ++ch) EXPECT_GT(InkOf(*grid, ch).texels, 0) << "character " << ch;
    EXPECT_GT(InkOf(*grid, 0x80).texels, 0);  // the euro sign of the Western code page
}

TEST_F(FontGrid, WhiteGlyphsWithCoverageAlphaInsideTheCellMargins) {
    bool partial = false;
    for (int y = 0; y < grid->height; ++y)
        for (int x = 0; x < grid->width; ++x) {
            const uint32_t p = grid->At(x, y);
            // The colour must be white even where alpha is 0. ASSERT stops at the first bad texel
            // instead of reporting up to 32768 of them.
            ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
            const int cx = x % kFontCell, cy = y % kFontCell;
            const bool margin = cx < kFontMargin || cy < kFontMargin || cx >= kFontCell - kFontMargin ||
                                cy >= kFontCell - kFontMargin;
            if (margin) {
                ASSERT_EQ(p >> 24, 0u) << "ink in the margin at " << x << "," << y;
            }
            // One alpha strictly between 0 and 255 anywhere in the grid is enough.
            partial = partial || ((p >> 24) > 0 && (p >> 24) < 255);
        }
    EXPECT_TRUE(partial);  // anti-aliased edges
}

TEST_F(FontGrid, LettersShareOneBaseline) {
    // Rows count downwards, so a larger bottom means lower on the screen. The letters compared
    // with H have no descender and must end on exactly its row.
    const int bottom = InkOf(*grid, 'H').bottom;
    for (char ch : {'A', 'E', 'Z', 'x', 'n', '1'}) EXPECT_EQ(InkOf(*grid, ch).bottom, bottom) << ch;
    EXPECT_GT(InkOf(*grid, 'g').bottom, bottom);  // descenders go below it
}

TEST(Splash, OpaqueTwoToOnePictureWithItsTitle) {
    const datagen::Image splash = datagen::MakeSplash();
    ASSERT_EQ(splash.width, 512);
    ASSERT_EQ(splash.height, 256);
    int warm = 0;
    for (int y = 0; y < splash.height; ++y)
        for (int x = 0; x < splash.width; ++x) {
            const uint32_t p = splash.At(x, y);
            ASSERT_EQ(p >> 24, 0xFFu);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The title's gold letters across the middle.
            if (y > 80 && y < 160 && r > 220 && g > 150 && b < 160) ++warm;
        }
    // The band covers rows 81 to 159, which is 79 x 512 = 40448 texels, so the title has to fill
    // more than about 7 percent of it.
    EXPECT_GT(warm, 3000);
}

TEST(Artwork, FilesAreWhatTheFrontEndLoads) {
    ArtOutput dir;
    ASSERT_TRUE(datagen::GenerateArtwork(dir.Out()));
    const datagen::DdsFile splash = dir.Dds(datagen::kSplashPath);
    const datagen::DdsFile font = dir.Dds(datagen::kFontPath);
    EXPECT_EQ(splash.format, datagen::DdsFormat::A8R8G8B8);
    // The longer side sets the chain length: 512 halves to 1 in ten levels, and the font's 256 in
    // nine.
    ASSERT_EQ(splash.levels.size(), 10u);
    EXPECT_EQ(splash.levels[0].width, 512);
    EXPECT_EQ(font.format, datagen::DdsFormat::A8R8G8B8);
    ASSERT_EQ(font.levels.size(), 9u);
    // This layout keeps all 32 bits of a pixel, so the file must match a newly drawn grid exactly.
    EXPECT_EQ(font.levels[0].pixels, datagen::MakeFontGrid().pixels);
}

}  // namespace
