// The glyph font: texture size by point size and device limit, the glyph
// layout and its 4-bit alpha texels, measuring, the quads it writes and how
// it batches them, and a real frame of text read back.
#include "engine/GameFont.h"
#include "platform/gdi.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using enginetest::DeviceTest;
using enginetest::Mode;
using enginetest::StandardAdapter;

namespace {

// Written casts the raw bytes of the font's buffer to this struct, so the order and size of its
// members must match what the font writes.
struct Vertex {
    float x, y, z;
    DWORD colour;
    float u, v;
};

// In texels, with right and bottom just past the cell, so that right - left is its width.
struct Cell {
    int left, top, right, bottom;
};

class GameFontTest : public DeviceTest {
protected:
    // A device on an adapter whose textures are at most `maxTexture` a side.
    void OpenDevice(UINT maxTexture = 4096) {
        // Lowering the texture limit is how tests force a font into a texture smaller than its
        // point size asks for.
        platform::testing::AdapterDesc adapter = StandardAdapter();
        adapter.maxTextureSize = maxTexture;
        Open({adapter});
        ASSERT_EQ(d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f), 0);
        device = d3d->GetDevice(0);
    }

    // A font initialised on the device with its buffer made and a viewport of 640 x 480.
    std::unique_ptr<GameFont> MakeFont(DWORD height, DWORD flags = GameFont::BOLD, const char* face = "Arial") {
        // Initialise ties the font to the device and OnLostDevice makes its vertex buffer, so they
        // run in this order; drawing fails without the second. Texts are measured as fractions of
        // the viewport, which is why 640 and 480 appear as divisors in the expected values.
        auto font = std::make_unique<GameFont>(face, height, flags);
        EXPECT_EQ(font->Initialise(d3d.get(), 0), 0);
        EXPECT_EQ(font->OnLostDevice(), 0);
        font->SetViewPort(D3DVIEWPORT8{0, 0, 640, 480, 0.0f, 1.0f});
        return font;
    }

    // The vertices the last draw left in the font's buffer.
    std::vector<Vertex> Written(size_t count) {
        // Relies on the font's buffer still being bound to stream 0 after the draw. It reads from
        // the start of the buffer, so the count must not exceed what the last batch wrote there.
        IDirect3DVertexBuffer8* buffer = nullptr;
        UINT stride = 0;
        EXPECT_EQ(device->GetStreamSource(0, &buffer, &stride), D3D_OK);
        std::vector<Vertex> vertices;
        if (!buffer) return vertices;
        BYTE* data = nullptr;
        if (SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
            const Vertex* v = reinterpret_cast<const Vertex*>(data);
            // Copied while the buffer is locked, since the pointer is not valid after Unlock.
            vertices.assign(v, v + count);
            buffer->Unlock();
        }
        // GetStreamSource adds a reference, which has to be given back.
        buffer->Release();
        return vertices;
    }

    // Glyph cells in texels, laid out by the rule with GDI's own extents.
    static std::vector<Cell> ExpectedLayout(DWORD height, int dotsPerInch, int side) {
        HDC dc = CreateCompatibleDC(nullptr);
        // A negative height asks GDI for the character height and not the cell height. 14 points
        // at 96 dots per inch are 14 * 96 / 72 = 18.7, which MulDiv rounds to 19 pixels; 30 points
        // at 48 dots per inch are 20.
        HFONT font = CreateFont(-MulDiv(int(height), dotsPerInch, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                VARIABLE_PITCH, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        std::vector<Cell> cells;
        int x = 0, y = 0;
        for (int code = 32; code <= 126; ++code) {
            const char c = char(code);
            SIZE size{};
            GetTextExtentPoint32(dc, &c, 1, &size);
            // One free texel follows each glyph, and it has to fit as well. With a side of 256 and
            // x = 240, a glyph 15 wide just fits (256), while one 16 wide needs 257 and starts a
            // new row. The row step also leaves one texel free, so that neighbouring glyphs do not
            // touch.
            if (x + size.cx + 1 > side) {
                x = 0;
                y += size.cy + 1;
            }
            cells.push_back({x, y, int(x + size.cx), int(y + size.cy)});
            x += size.cx + 1;
        }
        // GDI does not delete a font properly while it is selected, so the old one goes back in
        // first.
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return cells;
    }

    // The atlas as one tight array of side * side texels, or an empty one if the texture cannot be
    // locked.
    static std::vector<WORD> Texels(GameFont& font) {
        const DWORD side = font.GetTextureWidth();
        std::vector<WORD> texels(size_t(side) * side);
        D3DLOCKED_RECT locked{};
        if (FAILED(font.GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
        // Copied row by row because the pitch of a locked texture may be larger than the bytes of
        // one row.
        for (DWORD row = 0; row < side; ++row)
            std::copy_n(reinterpret_cast<const WORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch), side,
                        texels.begin() + long(row * side));
        font.GetTexture()->UnlockRect(0);
        return texels;
    }

    IDirect3DDevice8* device = nullptr;
};

TEST_F(GameFontTest, PointSizeChoosesTheTextureAndASmallDeviceScalesItDown) {
    struct Case {
        DWORD height;
        UINT deviceMax;
        DWORD side;
        float scale;
    };
    // Up to 20 points take 256 texels, up to 40 take 512 and larger ones 1024. If the device
    // allows less, the side is cut to its limit and the scale is the ratio of the two: 41 points
    // want 1024, and on a device of 256 the scale is 256 / 1024 = 0.25.
    const Case cases[] = {
        {20, 4096, 256, 1.0f}, {21, 4096, 512, 1.0f}, {40, 4096, 512, 1.0f}, {41, 4096, 1024, 1.0f},
        {30, 256, 256, 0.5f},  {41, 512, 512, 0.5f},  {41, 256, 256, 0.25f}, {12, 256, 256, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " pt on a device of " << c.deviceMax);
        OpenDevice(c.deviceMax);
        auto font = MakeFont(c.height);
        EXPECT_EQ(font->GetTextureWidth(), c.side);
        EXPECT_EQ(font->GetTextureHeight(), c.side);
        EXPECT_FLOAT_EQ(font->GetTextScale(), c.scale);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(font->GetTexture()->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.side);
        EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        // A single level, so there are no mipmaps.
        EXPECT_EQ(font->GetTexture()->GetLevelCount(), 1u);
    }
}

TEST_F(GameFontTest, GlyphsOfCodes32To126AreLaidOutInRowsThatWrapAtTheTextureEdge) {
    struct Case {
        DWORD height;
        UINT deviceMax;
    };
    // 256, 512 and 1024 texels, and 30 points rasterised at half the dots per inch.
    for (const Case& c : {Case{14, 4096}, Case{30, 4096}, Case{60, 4096}, Case{30, 256}}) {
        SCOPED_TRACE(testing::Message() << c.height << " pt on a device of " << c.deviceMax);
        OpenDevice(c.deviceMax);
        auto font = MakeFont(c.height);
        const int side = int(font->GetTextureWidth());
        // A font cut to half its texture is rasterised at half the resolution: 30 points on a
        // device of 256 have a scale of 0.5 and so 48 dots per inch.
        const int dpi = int(96 * font->GetTextScale());
        const std::vector<Cell> expected = ExpectedLayout(c.height, dpi, side);
        int rows = 1;
        for (int code = 32; code <= 126; ++code) {
            const Cell& e = expected[size_t(code - 32)];
            const float* g = font->GetGlyph(static_cast<unsigned char>(code));
            // Glyph cells are stored as fractions of the texture in the order left, top, right,
            // bottom, hence the division by the side.
            EXPECT_FLOAT_EQ(g[0], float(e.left) / side) << "code " << code;
            EXPECT_FLOAT_EQ(g[1], float(e.top) / side) << "code " << code;
            EXPECT_FLOAT_EQ(g[2], float(e.right) / side) << "code " << code;
            EXPECT_FLOAT_EQ(g[3], float(e.bottom) / side) << "code " << code;
            EXPECT_LE(e.bottom, side) << "code " << code;
            // Code 32 opens the first row, which is already counted.
            if (code > 32 && e.left == 0) ++rows;
        }
        // The first glyph starts the first row; each row is as full as the texture allows.
        EXPECT_EQ(expected[0].left, 0);
        EXPECT_EQ(expected[0].top, 0);
        for (size_t i = 1; i < expected.size(); ++i) {
            if (expected[i].left == 0) {
                // A wrap is right only if the glyph would not have fitted behind its predecessor,
                // with the free texel on both sides of it counted in.
                EXPECT_GT(expected[i - 1].right + 1 + (expected[i].right - expected[i].left) + 1, side);
            }
        }
        if (side == 256) {
            // Makes sure that the wrapping is really exercised in the smallest texture.
            EXPECT_GT(rows, 1);
        }
    }
}

TEST_F(GameFontTest, CodesWithoutAGlyphHaveAnEmptyCell) {
    OpenDevice();
    auto font = MakeFont(14);
    for (int code : {0, 9, 10, 31, 127, 128, 200, 255}) {
        const float* g = font->GetGlyph(static_cast<unsigned char>(code));
        // The coordinates are not negative, so a sum of 0 means that all four are 0 and the cell
        // has no area.
        EXPECT_EQ(g[0] + g[1] + g[2] + g[3], 0.0f) << "code " << code;
    }
}

TEST_F(GameFontTest, TexelsAreWhiteWithTheGlyphCoverageAsA4BitAlpha) {
    OpenDevice();
    auto font = MakeFont(30);
    const std::vector<WORD> texels = Texels(*font);
    ASSERT_FALSE(texels.empty());
    // The low 12 bits are the colour and the top 4 the alpha. A texel is either fully 0 or white
    // with some alpha; white with alpha 0 does not occur, because coverage too weak for one alpha
    // step leaves the texel at 0.
    for (WORD t : texels) ASSERT_TRUE(t == 0 || ((t & 0x0FFF) == 0x0FFF && (t >> 12) > 0)) << std::hex << t;
    {
        // The atlas as grey by alpha, for people to look at.
        std::vector<uint32_t> grey(texels.size());
        // Multiplying spreads the 4-bit alpha over all six hex digits: 15 becomes 0xFFFFFF and 8
        // becomes 0x888888.
        for (size_t i = 0; i < texels.size(); ++i) grey[i] = (texels[i] >> 12) * 0x111111u;
        const unsigned side = font->GetTextureWidth();
        testsupport::SavePng(testsupport::PictureFolder() + "/game_font_atlas.png", grey, side, side);
    }

    // The 'W' cell holds what GDI draws for it, alpha = coverage >> 4.
    const int side = int(font->GetTextureWidth());
    const float* g = font->GetGlyph('W');
    // Back from fractions to texels; adding a half rounds to the nearest one, so a tiny float
    // error cannot cut off a whole texel.
    const int left = int(g[0] * side + 0.5f), top = int(g[1] * side + 0.5f);
    const int right = int(g[2] * side + 0.5f), bottom = int(g[3] * side + 0.5f);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so that its row y is also row y of the
    // texture.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The same size and settings as the font under test, since any difference would change the
    // coverage.
    HFONT gdiFont = CreateFont(-MulDiv(30, 96, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, gdiFont);
    // With white on black, each colour byte of a pixel is the glyph's coverage, from 0 to 255.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    ExtTextOut(dc, left, top, ETO_OPAQUE, nullptr, "W", 1, nullptr);
    int solid = 0, partial = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // The lower four bits are dropped: 255 becomes 15, 0x1F becomes 1 and anything under
            // 16 becomes 0.
            const int a = (static_cast<const uint32_t*>(bits)[y * side + x] & 0xFF) >> 4;
            const WORD t = texels[size_t(y) * side + x];
            EXPECT_EQ(t >> 12, a) << x << ", " << y;
            solid += a == 15;
            partial += a > 0 && a < 15;
        }
    // Two blank cells would match as well, so solid and partly covered pixels must both have been
    // seen.
    EXPECT_GT(solid, 20);
    EXPECT_GT(partial, 0) << "anti-aliased edges";
    // The device context gets its first objects back before the test's own ones are deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(gdiFont);
    DeleteObject(bitmap);
    DeleteDC(dc);

    // The space has no ink.
    const float* s = font->GetGlyph(' ');
    for (int y = int(s[1] * side); y < int(s[3] * side); ++y)
        for (int x = int(s[0] * side); x < int(s[2] * side); ++x) EXPECT_EQ(texels[size_t(y) * side + x], 0);
}

TEST_F(GameFontTest, AFaceThatCannotBeMadeFallsBackToArial) {
    OpenDevice();
    auto arial = MakeFont(14, GameFont::BOLD, "arial");
    // An unknown family gets the closest installed face; a font file that
    // cannot be read gives no font at all, and "arial" is tried instead.
    for (const char* face : {"No Such Face Anywhere", "/no/such/font.ttf"}) {
        SCOPED_TRACE(face);
        auto font = MakeFont(14, GameFont::BOLD, face);
        EXPECT_GT(font->GetGlyph('A')[2], font->GetGlyph('A')[0]);
    }
    // Having glyphs is not enough: the right edge of every cell must equal that of a font asked
    // for as "arial", which shows that the fallback is that face and not just some other one.
    auto unreadable = MakeFont(14, GameFont::BOLD, "/no/such/font.ttf");
    for (int code = 32; code <= 126; ++code)
        EXPECT_EQ(unreadable->GetGlyph(static_cast<unsigned char>(code))[2],
                  arial->GetGlyph(static_cast<unsigned char>(code))[2]);
}

TEST_F(GameFontTest, FlagsChooseBoldAndItalic) {
    OpenDevice();
    auto regular = MakeFont(30, 0);
    auto bold = MakeFont(30, GameFont::BOLD);
    auto italic = MakeFont(30, GameFont::ITALIC);
    // The width is a fraction of the texture. It can be compared between these fonts because they
    // have the same point size and so the same texture side.
    auto width = [](GameFont& f, unsigned char c) { return f.GetGlyph(c)[2] - f.GetGlyph(c)[0]; };
    EXPECT_GT(width(*bold, 'm'), width(*regular, 'm'));
    // A slanted glyph need not have a different width, so the texels are compared here.
    EXPECT_NE(Texels(*italic), Texels(*regular));
}

TEST_F(GameFontTest, ExtentIsTheWidestLineAndOneLineHeightPerLine) {
    OpenDevice();
    auto font = MakeFont(14);
    const float side = float(font->GetTextureWidth());
    // Texels divided by the viewport's width, which is the unit that GetTextExtent answers in. At
    // 14 points the text scale is 1 and needs no place in the formula.
    auto width = [&](unsigned char c) { return (font->GetGlyph(c)[2] - font->GetGlyph(c)[0]) * side / 640.0f; };
    // The space has no ink, but its cell still has the full line height.
    const float line = (font->GetGlyph(' ')[3] - font->GetGlyph(' ')[1]) * side / 480.0f;
    ASSERT_GT(line, 0.0f);
    struct Case {
        const char* text;
        float width;
        float height;
    };
    // An empty text still takes one line, and a line break adds a line even when nothing follows
    // it. The widest line counts wherever it stands, so "AB\nABC" and "ABC\nA" measure the same.
    const Case cases[] = {
        {"", 0.0f, line},
        {"A", width('A'), line},
        {"A B", width('A') + width(' ') + width('B'), line},
        {"AB\nABC", width('A') + width('B') + width('C'), 2 * line},
        {"ABC\nA", width('A') + width('B') + width('C'), 2 * line},
        {"\n", 0.0f, 2 * line},
        // Control codes, DEL and bytes of 128 and above count nothing.
        {"A\tB\x01\x7f\x80\xff", width('A') + width('B'), line},
    };
    for (const Case& c : cases) {
        // Starts at -1, so that a result left unwritten cannot pass for a width of 0.
        D3DXVECTOR2 size(-1, -1);
        ASSERT_EQ(font->GetTextExtent(c.text, &size), 0) << c.text;
        EXPECT_FLOAT_EQ(size.x, c.width) << c.text;
        EXPECT_FLOAT_EQ(size.y, c.height) << c.text;
    }
    D3DXVECTOR2 size;
    EXPECT_EQ(font->GetTextExtent(nullptr, &size), E_FAIL);
    EXPECT_EQ(font->GetTextExtent("A", nullptr), E_FAIL);
}

TEST_F(GameFontTest, EachGlyphIsTwoTrianglesStandingUprightFromThePen) {
    OpenDevice();
    auto font = MakeFont(14);
    // Different factors for x and y, so that mixing them up would show.
    ASSERT_EQ(font->DrawTextA(0.25f, 0.5f, 0xFF102030, "AB", 2.0f, 3.0f), 0);
    // Six vertices for each of the two glyphs.
    const std::vector<Vertex> v = Written(12);
    ASSERT_EQ(v.size(), 12u);
    const float side = float(font->GetTextureWidth());
    const float* a = font->GetGlyph('A');
    const float w = (a[2] - a[0]) * side * 2.0f / 640.0f, h = (a[3] - a[1]) * side * 3.0f / 480.0f;
    // The pen marks the glyph's lower left corner and y grows upwards, while v grows downwards in
    // the texture; so the lower edge takes the bottom coordinate a[3] and the upper one the top
    // a[1]. The first triangle is lower left, upper left, upper right; the second is lower left,
    // upper right, lower right.
    const float expected[6][4] = {{0.25f, 0.5f, a[0], a[3]},         {0.25f, 0.5f + h, a[0], a[1]},
                                  {0.25f + w, 0.5f + h, a[2], a[1]}, {0.25f, 0.5f, a[0], a[3]},
                                  {0.25f + w, 0.5f + h, a[2], a[1]}, {0.25f + w, 0.5f, a[2], a[3]}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].z, 1.0f);
        EXPECT_EQ(v[i].colour, 0xFF102030u);
    }
    // B follows A's right edge.
    EXPECT_FLOAT_EQ(v[6].x, 0.25f + w);
}

TEST_F(GameFontTest, ControlCodesDrawNothingAndDoNotMoveThePen) {
    OpenDevice();
    auto font = MakeFont(14);
    ASSERT_EQ(font->DrawTextA(0.1f, 0.1f, 0xFFFFFFFF, "AB", 1, 1), 0);
    const std::vector<Vertex> plain = Written(12);
    // The counters start from zero here, so that they show the next draw alone.
    platform::testing::ResetDeviceCounters(device);
    ASSERT_EQ(font->DrawTextA(0.1f, 0.1f, 0xFFFFFFFF, "\tA\x01\x1f\x7f\x80\xff\rB\x9f", 1, 1), 0);
    // Two triangles each for A and B and none for the other codes.
    EXPECT_EQ(platform::testing::GetDeviceCounters(device).primitivesDrawn, 4u);
    const std::vector<Vertex> mixed = Written(12);
    ASSERT_EQ(mixed.size(), plain.size());
    // Equal positions show that the skipped codes did not move the pen either; B would otherwise
    // lie further right.
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(mixed[i].x, plain[i].x) << i;
        EXPECT_FLOAT_EQ(mixed[i].y, plain[i].y) << i;
    }

    platform::testing::ResetDeviceCounters(device);
    ASSERT_EQ(font->DrawTextA(0.1f, 0.1f, 0xFFFFFFFF, "\t\x01\x7f\x80\xff  ", 1, 1), 0);
    // A space moves the pen but needs no triangles, so a text without visible glyphs makes no draw
    // call at all.
    EXPECT_EQ(platform::testing::GetDeviceCounters(device).drawPrimitive, 0u) << "spaces and control codes";
}

TEST_F(GameFontTest, GlyphsAreDrawnFiftyToACallAndLongTextsStayInsideTheBuffer) {
    OpenDevice();
    auto font = MakeFont(14);
    struct Case {
        size_t glyphs;
        uint64_t calls;
    };
    // The number of calls is the number of glyphs divided by 50 and rounded up. 51 needs a second
    // call for one glyph, while 100 needs exactly two, with no empty call at the end.
    for (const Case& c : {Case{50, 1}, Case{51, 2}, Case{60, 2}, Case{100, 2}, Case{1000, 20}}) {
        const std::string text(c.glyphs, 'X');
        platform::testing::ResetDeviceCounters(device);
        ASSERT_EQ(font->DrawTextA(0.0f, 0.0f, 0xFFFFFFFF, text.c_str(), 1, 1), 0);
        const auto counters = platform::testing::GetDeviceCounters(device);
        EXPECT_EQ(counters.drawPrimitive, c.calls) << c.glyphs << " glyphs";
        // The triangle count shows that no glyph is lost or drawn twice where one batch ends and
        // the next begins.
        EXPECT_EQ(counters.primitivesDrawn, 2 * c.glyphs) << c.glyphs << " glyphs";
    }
}

TEST_F(GameFontTest, ANewlineStartsTheNextLineOneLineHigherAtTheStartX) {
    OpenDevice();
    auto font = MakeFont(14);
    ASSERT_EQ(font->DrawTextA(0.2f, 0.3f, 0xFFFFFFFF, "A\nB", 1.0f, 2.0f), 0);
    const std::vector<Vertex> v = Written(12);
    D3DXVECTOR2 one;
    font->GetTextExtent("A", &one);
    // The line break writes no vertices, so vertex 6 is the first one of B, its lower left corner.
    EXPECT_FLOAT_EQ(v[6].x, 0.2f);
    // The step is the measured line height times the y factor of the draw, here 2.
    EXPECT_FLOAT_EQ(v[6].y, 0.3f + 2.0f * one.y);
}

// A device that holds only half the texture: glyphs rasterised at half
// resolution are drawn at full size, and measuring agrees with drawing.
TEST_F(GameFontTest, ASmallDeviceDrawsAtFullSizeAndMeasuresWhatItDraws) {
    OpenDevice(4096);
    auto full = MakeFont(30);
    D3DXVECTOR2 fullSize;
    full->GetTextExtent("Hello", &fullSize);

    OpenDevice(256);
    auto half = MakeFont(30);
    ASSERT_FLOAT_EQ(half->GetTextScale(), 0.5f);
    D3DXVECTOR2 measured;
    ASSERT_EQ(half->GetTextExtent("Hello\nHello", &measured), 0);
    // Not exact, because glyph widths are rounded to whole texels at each resolution before the
    // small ones are scaled up.
    EXPECT_NEAR(measured.x, fullSize.x, fullSize.x * 0.1f);
    EXPECT_NEAR(measured.y, 2 * fullSize.y, fullSize.y * 0.1f);

    ASSERT_EQ(half->DrawTextA(0.0f, 0.0f, 0xFFFFFFFF, "Hello\nHello", 1, 1), 0);
    // Ten glyphs of six vertices; the first 30 belong to the first line.
    const std::vector<Vertex> v = Written(60);
    float right = 0.0f, top = 0.0f;
    for (size_t i = 0; i < 30; ++i) right = std::max(right, v[i].x);
    // The rightmost vertex is the end of the text, so drawing and measuring must apply the same
    // scale.
    EXPECT_FLOAT_EQ(right, measured.x);
    // The second line starts one measured line height up.
    EXPECT_FLOAT_EQ(v[30].y, measured.y / 2);
    for (size_t i = 30; i < 60; ++i) top = std::max(top, v[i].y);
    // The small allowance covers float rounding in the sum of position and height.
    EXPECT_LE(top, measured.y + 1e-6f);
}

TEST_F(GameFontTest, WithoutADeviceOrBufferNothingIsDrawn) {
    // Not initialised: what needs the device fails, but measuring succeeds with a width of 0,
    // since there are no glyphs yet.
    GameFont unready("Arial", 14, 1);
    D3DXVECTOR2 size;
    EXPECT_EQ(unready.SetTexture(), E_FAIL);
    EXPECT_EQ(unready.DrawTextA(0, 0, 0xFFFFFFFF, "A", 1, 1), E_FAIL);
    EXPECT_EQ(unready.OnLostDevice(), E_FAIL);
    EXPECT_EQ(unready.GetTextExtent("A", &size), 0);
    EXPECT_EQ(size.x, 0.0f);

    Open();  // a display object but no device
    GameFont noDevice("Arial", 14, 1);
    EXPECT_EQ(noDevice.Initialise(d3d.get(), 0), E_FAIL);
    EXPECT_EQ(noDevice.DrawTextA(0, 0, 0xFFFFFFFF, "A", 1, 1), E_FAIL);

    OpenDevice();
    // Initialised but without OnLostDevice, so the texture can be set while drawing still fails
    // for want of a vertex buffer.
    GameFont noBuffer("Arial", 14, 1);
    ASSERT_EQ(noBuffer.Initialise(d3d.get(), 0), 0);
    EXPECT_EQ(noBuffer.SetTexture(), 0);
    EXPECT_EQ(noBuffer.DrawTextA(0, 0, 0xFFFFFFFF, "A", 1, 1), E_FAIL);
}

TEST_F(GameFontTest, DrawingLeavesTheRenderStatesAsTheyWere) {
    OpenDevice();
    auto font = MakeFont(14);
    RenderStateManager* states = d3d->GetRenderStateManager(0);
    // States are kept on a stack: an unchanged depth means that whatever the draw pushed was also
    // popped.
    const size_t depth = states->GetRenderStateDepth();
    const DWORD blend = states->GetCachedRenderState(D3DRS_ALPHABLENDENABLE);
    ASSERT_EQ(font->DrawTextA(0, 0, 0xFFFFFFFF, "Text", 1, 1), 0);
    EXPECT_EQ(states->GetRenderStateDepth(), depth);
    EXPECT_EQ(states->GetTextureStageStateDepth(), 0u);
    EXPECT_EQ(states->GetCachedRenderState(D3DRS_ALPHABLENDENABLE), blend);
    DWORD fvf = 0;
    device->GetVertexShader(&fvf);
    // Unlike the render states, the vertex format is still set after the draw; Direct3D 8 reports
    // it through the vertex shader slot.
    EXPECT_EQ(fvf, 0x142u);
}

// A real frame: text drawn in the GUI's space (0..1, y up) with the GUI's
// transforms shows as white glyph pixels inside its measured box only.
TEST_F(GameFontTest, TextDrawnAtAPlaceReadsBackAsWhiteGlyphPixelsThereOnly) {
    constexpr UINT kW = 200, kH = 100;
    platform::testing::AdapterDesc adapter;
    adapter.modes = {Mode(kW, kH, D3DFMT_X8R8G8B8)};
    adapter.desktop = adapter.modes[0];
    adapter.workArea = RECT{0, 0, LONG(kW), LONG(kH)};
    Open({adapter}, platform::testing::Renderer::OpenGL);
    if (d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
        GTEST_SKIP() << "no OpenGL device here";
    device = d3d->GetDevice(0);
    GameFont font("Arial", 14, GameFont::BOLD);
    ASSERT_EQ(font.Initialise(d3d.get(), 0), 0);
    ASSERT_EQ(font.OnLostDevice(), 0);
    // Has to match the back buffer, because the text's size is worked out as a fraction of this
    // viewport.
    font.SetViewPort(D3DVIEWPORT8{0, 0, kW, kH, 0.0f, 1.0f});

    D3DXMATRIX world, view, projection;
    // Stretches the 0..1 space to pixels. The z factor of 0 puts the glyphs, which are written at
    // z = 1, into the plane z = 0.
    D3DXMatrixScaling(&world, float(kW), float(kH), 0.0f);
    const D3DXVECTOR3 eye(kW / 2.0f, kH / 2.0f, -50.0f), at(kW / 2.0f, kH / 2.0f, 0.0f), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The view is centred and exactly as large as the back buffer, so one unit is one pixel: x =
    // 0.2 lands in column 40. The text's plane is 50 from the eye, within the depth range of 0 to
    // 150.
    D3DXMatrixOrthoLH(&projection, float(kW), float(kH), 0.0f, 150.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    const char* text = "Tessa 42";
    const float x = 0.2f, y = 0.4f;
    D3DXVECTOR2 size;
    ASSERT_EQ(font.GetTextExtent(text, &size), 0);
    d3d->BeginScene(0);
    d3d->Clear(0, 0xFF000000);
    ASSERT_EQ(font.SetTexture(), 0);
    ASSERT_EQ(font.DrawTextA(x, y, 0xFFFFFFFF, text, 1.0f, 1.0f), 0);
    d3d->EndScene(0);
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &width, &height));
    ASSERT_EQ(width, kW);
    testsupport::SavePng(testsupport::PictureFolder() + "/game_font_text.png", pixels, width, height);

    // The box in pixels, rows counted from the top.
    const int left = int(x * kW), right = int((x + size.x) * kW + 0.5f);
    // The text's y runs upwards and the rows run downwards, so y = 0.4 becomes row 100 - 40 = 60,
    // the lower edge of the box.
    const int bottom = int(kH - y * kH + 0.5f), top = int(kH - (y + size.y) * kH);
    int white = 0;
    for (int py = 0; py < int(kH); ++py)
        for (int px = 0; px < int(kW); ++px) {
            const uint32_t p = pixels[size_t(py) * kW + px] & 0xFFFFFF;
            // One pixel of slack around the box allows for rounding at its edges.
            const bool inside = px >= left - 1 && px <= right && py >= top - 1 && py <= bottom;
            if (!inside) {
                // Fatal, so that a misplaced text gives one message and not one per pixel.
                ASSERT_EQ(p, 0u) << "at " << px << ", " << py;
                continue;
            }
            const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            EXPECT_TRUE(r == g && g == b) << "grey only, at " << px << ", " << py;
            // Close to full white counts as solid; the darker greys are the smoothed edges.
            white += r >= 0xF0;
        }
    // An empty picture would pass the checks in the loop, so some solid pixels are required.
    EXPECT_GT(white, 40) << "solid glyph pixels in the box";
}

}  // namespace
