// GDI text into DIB sections, with a fixed font file so that metrics are fixed.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// MakeFont passes these paths as the face name. A path with no file behind it gives a null font,
// so the fixture stops in SetUp on a machine without this font instead of measuring another one.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The top byte is 0x11, while drawn pixels are expected to have a cleared top byte, so text output
// cannot be mistaken for an untouched pixel.
constexpr uint32_t kSentinel = 0x11223344;

// A positive height asks for the cell height, a negative one for the character height. The caller
// owns the returned font and has to delete it.
HFONT MakeFont(int height, const char* face, int weight = FW_NORMAL, DWORD quality = ANTIALIASED_QUALITY) {
    return CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH | FF_DONTCARE, face);
}

// A positive height describes a bottom-up section, a negative one a top-down section. The fields
// not set here stay zero.
BITMAPINFO Info(int width, int height, WORD bits = 32) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = bits;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// A memory context with a top-down 96 x 40 section filled with a sentinel.
class GdiText : public ::testing::Test {
protected:
    // At 32 bits a pixel the rows need no padding, so a row is exactly W values long and At can
    // index with y * W + x.
    static constexpr int W = 96, H = 40;

    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        BITMAPINFO bmi = Info(W, -H);
        // The pixel memory belongs to the bitmap: bits is valid only until the bitmap is deleted.
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bits, nullptr);
        // A new section starts as zeros, which equals black. Without the sentinel a black
        // background could not be told from pixels that were never written.
        std::fill(bits, bits + W * H, kSentinel);
        oldBitmap = SelectObject(dc, bitmap);
        ASSERT_NE(oldBitmap, nullptr);
        font = MakeFont(-20, kSans);
        ASSERT_NE(font, nullptr);
        oldFont = SelectObject(dc, font);
        ASSERT_NE(oldFont, nullptr);
    }
    void TearDown() override {
        // The old objects go back in first, so that the font and the bitmap are no longer held by
        // the context when they are deleted.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        EXPECT_TRUE(DeleteObject(font));
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
    }

    // This holds only because the section is top-down: At(3, 2) reads bits[2 * 96 + 3], the third
    // row in memory. Coordinates are not range checked.
    uint32_t At(int x, int y) const { return bits[y * W + x]; }
    SIZE Extent(const char* text) const {
        // Starting at -1 shows up a call that succeeds without filling in the size; zero would
        // pass for the width of an empty text.
        SIZE s{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &s));
        return s;
    }
    void Draw(int x, int y, const char* text, UINT options = 0, const RECT* rect = nullptr) {
        ASSERT_TRUE(ExtTextOut(dc, x, y, options, rect, text, static_cast<UINT>(strlen(text)), nullptr));
    }
    // Bounds of the pixels that are neither the sentinel nor the background.
    RECT InkBounds(uint32_t background) const {
        // The bounds start inverted, so a section without ink returns left 96 and right -1. Right
        // and bottom are exclusive: a single pixel at (10, 5) gives {10, 5, 11, 6}.
        RECT r{W, H, -1, -1};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t p = At(x, y);
                if (p == kSentinel || p == background) continue;
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
        return r;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
    uint32_t* bits = nullptr;
};

TEST_F(GdiText, ExtentGrowsWithTheTextAndAddsUp) {
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A negative height asks for the character height: the cell is taller.
    EXPECT_GT(tm.tmHeight, 20);
    // The fixture's font has height -20, so whatever the cell has beyond 20 is internal leading: a
    // cell of 24 would have 4.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);

    EXPECT_EQ(Extent("").cx, 0);
    EXPECT_EQ(Extent("").cy, tm.tmHeight);
    // Each text adds one character to the one before, so every character, the narrow full stop
    // included, has to add width.
    const char* texts[] = {"i", "iW", "iWa", "iWa.", "iWa.g"};
    LONG previous = 0;
    for (const char* t : texts) {
        SIZE s = Extent(t);
        EXPECT_GT(s.cx, previous) << t;
        EXPECT_EQ(s.cy, tm.tmHeight) << t;
        previous = s.cx;
    }
    // No kerning: a text measures as the sum of its characters.
    EXPECT_EQ(Extent("AV").cx, Extent("A").cx + Extent("V").cx);
    EXPECT_GT(Extent("W").cx, Extent("i").cx);
}

TEST_F(GdiText, OpaqueTextBlendsTheTextColourOverTheBackgroundInsideTheExtent) {
    // RGB() keeps red in its low byte, but a 32-bit pixel has it in bits 16 to 23. Full red must
    // therefore arrive as 0x00FF0000, which is how the loop below takes the channels apart.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    Draw(4, 3, "Hg");
    const SIZE s = Extent("Hg");
    int full = 0, partial = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = At(x, y);
            // The cell is half-open: it starts at (4, 3) and ends just before (4 + cx, 3 + cy).
            // Every pixel in it must be written, ink or not.
            const bool inside = x >= 4 && x < 4 + s.cx && y >= 3 && y < 3 + s.cy;
            if (!inside) {
                ASSERT_EQ(p, kSentinel) << x << "," << y;
                continue;
            }
            // Alpha byte cleared; red + blue make the whole, no green.
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ASSERT_EQ(p >> 24, 0u);
            ASSERT_EQ(g, 0);
            // Red has the glyph's coverage and blue the rest. Rounding may put the sum off by one:
            // at half coverage 128 and 128 make 256.
            ASSERT_NEAR(r + b, 255, 1);
            if (r == 255) ++full;
            else if (r > 0) ++partial;
        }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 5);  // anti-aliased edges
}

TEST_F(GdiText, TransparentTextLeavesTheBackgroundAndKeepsInkInTheExtent) {
    // Only the glyphs are drawn in this mode, so any pixel that differs from the sentinel is ink,
    // blended edges included.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    Draw(10, 5, "Hg");
    const SIZE s = Extent("Hg");
    const RECT ink = InkBounds(kSentinel);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + s.cx);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + s.cy);
    // The descender of g reaches below the baseline.
    TEXTMETRIC tm{};
    // The text's top is at 5, which puts the baseline at 5 + tmAscent.
    GetTextMetrics(dc, &tm);
    EXPECT_GT(ink.bottom, 5 + tm.tmAscent);
}

TEST_F(GdiText, TextPartlyOffTheSectionIsCutAtItsEdges) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    const SIZE s = Extent("Wg");
    // Every corner and far outside; only what lies inside is written.
    const int places[][2] = {{-8, -10}, {W - 6, -10}, {-8, H - 6}, {W - 6, H - 6}, {-1000, 5}, {W + 5, H + 5}};
    // The corner cells overlap the section by a few pixels only. The one at (90, 34) starts 6
    // pixels inside both edges and so covers (95, 39).
    for (const auto& p : places) Draw(p[0], p[1], "Wg");
    EXPECT_NE(At(0, 0), kSentinel);  // the cells reach into the corners
    EXPECT_NE(At(W - 1, H - 1), kSentinel);
    EXPECT_EQ(At(W / 2, H / 2), kSentinel);
    // The left-hand cells start at -8, so they reach column 0 only if the text is wider than 8
    // pixels. The check of At(0, 0) depends on it.
    EXPECT_GT(s.cx, 8);
}

TEST_F(GdiText, OpaqueRectangleAndClipping) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    // Right and bottom are exclusive: columns 2 to 11 and rows 2 to 29 are filled. The text starts
    // at column 4, leaving it 8 columns, too few for four W's.
    const RECT rect{2, 2, 12, 30};
    // The rectangle is filled; ink beyond it is clipped away.
    Draw(4, 4, "WWWW", ETO_OPAQUE | ETO_CLIPPED, &rect);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 2 && y < 30;
            if (!inside) {
                ASSERT_EQ(At(x, y), kSentinel) << x << "," << y;
            }
        }
    // This corner lies left of and above the text, so it shows the fill alone.
    EXPECT_EQ(At(2, 2) & 0xFFFFFF, 0u);
    const RECT ink = InkBounds(0);
    EXPECT_GE(ink.left, 4);
    EXPECT_LE(ink.right, 12);
}

TEST_F(GdiText, AlignmentMovesTheCell) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 255, 0));
    // The point given to Draw is now the cell's right edge and baseline. The cell covers columns
    // 50 - cx to 49, and its top row is 30 - tmAscent.
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    Draw(50, 30, "x");
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const SIZE s = Extent("x");
    // The cell's top left corner is background, and the pixels just outside its right, left and
    // top edges are untouched, which fixes its position to the pixel.
    EXPECT_EQ(At(50 - s.cx, 30 - tm.tmAscent) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(At(50, 30 - tm.tmAscent), kSentinel);
    EXPECT_EQ(At(50 - s.cx - 1, 30 - tm.tmAscent), kSentinel);
    EXPECT_EQ(At(50 - s.cx, 30 - tm.tmAscent - 1), kSentinel);
}

TEST(GdiBitmap, BottomUpSectionKeepsTheTopRowLastInMemory) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The height is positive, so memory starts with the bottom row: the top row is bits[24] to
    // bits[31].
    BITMAPINFO bmi = Info(8, 4);
    uint32_t* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bits[i], 0u);  // starts black
    SelectObject(dc, bitmap);
    SetBkColor(dc, RGB(1, 2, 3));
    const RECT top{0, 0, 8, 1};
    ASSERT_TRUE(ExtTextOut(dc, 0, 0, ETO_OPAQUE, &top, "", 0, nullptr));
    for (int x = 0; x < 8; ++x) {
        // Three different channel values reveal a swapped order, which a grey would hide.
        EXPECT_EQ(bits[3 * 8 + x], 0x010203u);
        EXPECT_EQ(bits[x], 0u);
    }
    // The bitmap is still selected, so the context goes first and releases it.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiBitmap, RefusesSectionsItCannotHold) {
    struct Case {
        const char* what;
        LONG width, height;
        WORD bits;
        DWORD compression;
    } cases[] = {
        {"24-bit", 8, 8, 24, BI_RGB},  {"bit fields", 8, 8, 32, BI_BITFIELDS}, {"no width", 0, 8, 32, BI_RGB},
        {"no height", 8, 0, 32, BI_RGB}, {"negative width", -8, 8, 32, BI_RGB}, {"huge", 100000, 100000, 32, BI_RGB},
    };
    for (const Case& c : cases) {
        BITMAPINFO bmi = Info(c.width, c.height, c.bits);
        bmi.bmiHeader.biCompression = c.compression;
        // The pointer starts non-null, so finding null afterwards proves that the refused call
        // cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
}

TEST(GdiFont, CellHeightAndCharacterHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    for (int height : {12, 17, 30}) {
        HFONT cell = MakeFont(height, kSans);
        HFONT character = MakeFont(-height, kSans);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(character, nullptr);
        TEXTMETRIC a{}, b{};
        SelectObject(dc, cell);
        GetTextMetrics(dc, &a);
        SelectObject(dc, character);
        GetTextMetrics(dc, &b);
        EXPECT_EQ(a.tmHeight, height);
        EXPECT_GT(b.tmHeight, height);
        DeleteObject(cell);  // selected away already: gone now
        DeleteObject(character);  // still selected: goes with the context
    }
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiFont, FacesByNameAndByFile) {
    HDC dc = CreateCompatibleDC(nullptr);
    auto width = [&](HFONT f, const char* text) {
        // The previous font is put back after measuring, so none of the fonts is still selected
        // when they are deleted at the end.
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s{};
        GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &s);
        SelectObject(dc, old);
        return s.cx;
    };
    const char* text = "Tessarandel";
    HFONT regular = MakeFont(-24, kSans);
    HFONT boldFile = MakeFont(-24, kSansBold, FW_BOLD);
    HFONT boldByName = MakeFont(-24, "DejaVu Sans", FW_BOLD);
    // The regular file with a bold weight has no bold outlines to use, yet must still measure
    // wider than the regular font.
    HFONT synthetic = MakeFont(-24, kSans, FW_BOLD);
    HFONT arial = MakeFont(-24, "Arial");
    // An unknown name still yields a usable font, whereas a path to a missing file, tried further
    // down, yields null.
    HFONT unknown = MakeFont(-24, "No Such Face At All");
    ASSERT_TRUE(regular && boldFile && boldByName && synthetic && arial && unknown);
    EXPECT_EQ(width(boldByName, text), width(boldFile, text));
    EXPECT_GT(width(boldFile, text), width(regular, text));
    EXPECT_GT(width(synthetic, text), width(regular, text));
    EXPECT_GT(width(arial, text), 0);
    EXPECT_GT(width(unknown, text), 0);

    // Through the record too, with a face name that fills all 32 characters.
    LOGFONT lf{};
    lf.lfHeight = -24;
    lf.lfWeight = FW_BOLD;
    // Eleven characters and the terminating zero.
    memcpy(lf.lfFaceName, "DejaVu Sans", 12);
    HFONT indirect = CreateFontIndirect(&lf);
    EXPECT_EQ(width(indirect, text), width(boldFile, text));
    // No terminating zero is left, so only the array's size bounds the name.
    memset(lf.lfFaceName, 'x', LF_FACESIZE);
    HFONT unterminated = CreateFontIndirect(&lf);
    EXPECT_NE(unterminated, nullptr);

    EXPECT_EQ(MakeFont(-24, "/no/such/font.ttf"), nullptr);
    for (HFONT f : {regular, boldFile, boldByName, synthetic, arial, unknown, indirect, unterminated})
        EXPECT_TRUE(DeleteObject(f));
    DeleteDC(dc);
}

TEST(GdiFont, GlyphIndicesMarkMissingCharacters) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = MakeFont(-16, kSans);
    SelectObject(dc, f);
    WORD idx[3] = {};
    // 0x80 is the euro sign in the Western code page; 0x81 is unassigned there.
    ASSERT_EQ(GetGlyphIndices(dc, "A\x80\x81", 3, idx, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    // 0xFFFF marks a missing glyph. The array starts as zeros, so the mark in the last entry must
    // have been written by the call.
    EXPECT_NE(idx[0], 0xFFFF);
    EXPECT_NE(idx[1], 0xFFFF);
    EXPECT_EQ(idx[2], 0xFFFF);
    DeleteDC(dc);
    DeleteObject(f);
}

TEST(GdiHandles, UnknownHandlesAndHeldBitmapsAreRefused) {
    // Its address is non-null but was never given out as a handle, so a null check alone would not
    // refuse it.
    int notAHandle = 0;
    SIZE s{};
    EXPECT_FALSE(ExtTextOut(reinterpret_cast<HDC>(&notAHandle), 0, 0, 0, nullptr, "a", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32(nullptr, "a", 1, &s));
    EXPECT_FALSE(DeleteObject(&notAHandle));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);

    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi = Info(4, 4);
    // The caller may pass no place for the pixel pointer and still get a bitmap.
    HBITMAP bitmap = CreateDIBSection(a, &bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(SelectObject(a, bitmap), nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);  // one context at a time
    // Deleting it while selected waits for the context to go.
    EXPECT_TRUE(DeleteObject(bitmap));
    // The context can still draw, since it holds the bitmap until DeleteDC.
    EXPECT_TRUE(ExtTextOut(a, 0, 0, 0, nullptr, "ab", 2, nullptr));
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_FALSE(DeleteObject(bitmap));  // gone now
    EXPECT_TRUE(DeleteDC(b));
}

}  // namespace

// "Arial" is the installed face with Arial's metrics (Liberation Sans): at one
// pixel per font unit its advances are Arial's own.
TEST(GdiFaces, ArialResolvesToAFaceWithArialsWidths) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT arial = MakeFont(-2048, "Arial");
    ASSERT_NE(arial, nullptr);
    HGDIOBJ old = SelectObject(dc, arial);
    // At small sizes rounding would blur the comparison: at 20 pixels the A would be 1366 * 20 /
    // 2048, about 13.3.
    const std::pair<const char*, LONG> widths[] = {{" ", 569}, {"A", 1366}, {"W", 1933}, {"i", 455}, {"m", 1706}};
    for (const auto& [text, advance] : widths) {
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32(dc, text, 1, &s));
        EXPECT_EQ(s.cx, advance) << "'" << text << "'";
    }
    SelectObject(dc, old);
    DeleteObject(arial);
    DeleteDC(dc);
}
