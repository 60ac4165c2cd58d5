// The D3DX text font: measuring as GDI measures, lines, alignment, clipping
// to the rectangle, the colour and blending of what it draws (read back from
// a real frame), and the device states it leaves as it found them.
#include "platform/d3dx8.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr UINT kW = 160, kH = 80;

// A negative height asks for a character height, not a cell height, so a line of the -16 font need
// not be 16 pixels high. The tests therefore take the line height from GdiExtent.
LOGFONT Description(int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    strcpy(lf.lfFaceName, "Arial");
    return lf;
}

// What GDI gives for the same description: a line's width and the cell height.
SIZE GdiExtent(const LOGFONT& lf, const char* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text, int(strlen(text)), &size);
    // The font has to be out of the device context before it is deleted, so the old object goes
    // back in first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

class D3DXFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl.Ready()) GTEST_SKIP() << gl.Error();
        const LOGFONT lf = Description(-16);
        ASSERT_EQ(D3DXCreateFontIndirect(gl.device, &lf, &font), D3D_OK);
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped, when font is still null. The release happens
        // here because the device in gl is destroyed later, with the fixture's members.
        if (font) font->Release();
    }

    // Draws the text in the rectangle on a black frame and reads it back (RGB).
    std::vector<uint32_t> Frame(const char* text, RECT rect, DWORD format, D3DCOLOR colour = 0xFFFFFFFF) {
        gl.device->BeginScene();
        gl.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        font->DrawTextA(text, -1, &rect, format, colour);
        gl.device->EndScene();
        std::vector<uint32_t> pixels = gl.ReadBack();
        // Dropping alpha turns the opaque black background into 0, which lets Ink and the tests
        // treat any non-zero value as a lit pixel.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }
    // The smallest box of lit pixels, {left, top, right, bottom} exclusive; all 0 when none.
    static RECT Ink(const std::vector<uint32_t>& pixels) {
        // The box starts inside out, so the first lit pixel sets all four sides: a single one at
        // (5, 7) gives {5, 7, 6, 8}. Each lit pixel makes right at least 1, so a right side of 0
        // at the end means that none was found.
        RECT box{LONG(kW), LONG(kH), 0, 0};
        for (UINT y = 0; y < kH; ++y)
            for (UINT x = 0; x < kW; ++x)
                if (pixels[size_t(y) * kW + x]) {
                    box.left = std::min(box.left, LONG(x));
                    box.top = std::min(box.top, LONG(y));
                    box.right = std::max(box.right, LONG(x + 1));
                    box.bottom = std::max(box.bottom, LONG(y + 1));
                }
        return box.right == 0 ? RECT{0, 0, 0, 0} : box;
    }

    HeadlessDevice gl{platform::testing::Renderer::OpenGL, kW, kH};
    ID3DXFont* font = nullptr;
};

TEST_F(D3DXFontTest, MeasuresLinesAsGdiDoes) {
    const LOGFONT lf = Description(-16);
    const SIZE one = GdiExtent(lf, "Frames=30"), two = GdiExtent(lf, "FPS(30)=60.0");
    struct Case {
        const char* text;
        LONG width, height;
    };
    // Width is that of the widest line and height is the number of lines times the cell height.
    // "\r\n" counts as one break, and an empty text is still one line high.
    const Case cases[] = {
        {"Frames=30", one.cx, one.cy},
        {"Frames=30\nFPS(30)=60.0", std::max(one.cx, two.cx), 2 * one.cy},
        {"FPS(30)=60.0\r\nFrames=30", std::max(one.cx, two.cx), 2 * one.cy},
        {"", 0, one.cy},
    };
    for (const Case& c : cases) {
        // An empty rectangle away from the origin shows that DT_CALCRECT keeps left and top and
        // moves right and bottom: a text 60 wide would give right = 70.
        RECT rect{10, 20, 10, 20};
        EXPECT_EQ(font->DrawTextA(c.text, -1, &rect, DT_CALCRECT, 0xFFFFFFFF), c.height) << c.text;
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.top, 20);
        EXPECT_EQ(rect.right, 10 + c.width) << c.text;
        EXPECT_EQ(rect.bottom, 20 + c.height) << c.text;
    }
    RECT rect{0, 0, 0, 0};
    // The first nine characters are exactly "Frames=30", so the measurements must equal those of
    // the first case.
    EXPECT_EQ(font->DrawTextA("Frames=30 and more", 9, &rect, DT_CALCRECT, 0), one.cy) << "only the count given";
    EXPECT_EQ(rect.right, one.cx);
    EXPECT_EQ(font->DrawTextA(nullptr, -1, &rect, 0, 0), 0);
    EXPECT_EQ(font->DrawTextA("A", -1, nullptr, 0, 0), 0);
}

TEST_F(D3DXFontTest, DrawsInTheColourFromTheTopLeftOfTheRectangle) {
    const std::vector<uint32_t> pixels = Frame("FPS 60", RECT{20, 10, kW, kH}, DT_TOP | DT_LEFT, 0xFFFF6464);
    testsupport::SavePng(testsupport::PictureFolder() + "/d3dx_font_text.png", pixels, kW, kH);
    const RECT ink = Ink(pixels);
    const SIZE extent = GdiExtent(Description(-16), "FPS 60");
    // The ink may start up to two pixels inside the rectangle, since a glyph can have blank space
    // at its left edge.
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 22);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 20 + extent.cx + 1);
    EXPECT_LE(ink.bottom, 10 + extent.cy);
    int full = 0;
    for (uint32_t p : pixels) {
        if (!p) continue;
        const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Blended over black by the coverage: every channel scaled alike.
        EXPECT_NEAR(g, b, 1);
        // The colour is (255, 100, 100), so at about half coverage a red of 128 goes with 128 *
        // 100 / 255 = 50 in green and blue.
        EXPECT_NEAR(g, r * 100 / 255, 2);
        full += p == 0xFF6464;
    }
    // The loop above passes on an empty or faint frame too. This makes sure that a fair number of
    // pixels reach the full colour.
    EXPECT_GT(full, 20);
}

TEST_F(D3DXFontTest, AlignsInTheRectangleAndClipsToItUnlessAskedNotTo) {
    const SIZE extent = GdiExtent(Description(-16), "WWWW");
    // Right-aligned and bottom-aligned in the right half.
    RECT ink = Ink(Frame("WWWW", RECT{80, 0, 150, 70}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE));
    EXPECT_LE(ink.right, 150);
    EXPECT_GE(ink.right, 150 - 3);
    EXPECT_LE(ink.bottom, 70);
    EXPECT_GE(ink.top, 70 - extent.cy);
    // Centred.
    ink = Ink(Frame("WWWW", RECT{0, 0, 160, 80}, DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    EXPECT_NEAR((ink.left + ink.right) / 2, 80, 3);
    // A rectangle narrower than the text cuts it; DT_NOCLIP does not.
    ink = Ink(Frame("WWWW", RECT{10, 10, 30, 30}, 0));
    EXPECT_LE(ink.right, 30);
    EXPECT_LE(ink.bottom, 30);
    EXPECT_GT(ink.right, 10);
    ink = Ink(Frame("WWWW", RECT{10, 10, 30, 30}, DT_NOCLIP));
    // The text starts at x = 10, so unclipped ink has to run well past the right edge at 30. The
    // margin grows with the measured width instead of assuming one.
    EXPECT_GT(ink.right, 30 + extent.cx / 2);
    // Nothing outside the target: the rest is not rasterised at all.
    ink = Ink(Frame("WWWW", RECT{-1000, -1000, 5000, 5000}, DT_NOCLIP));
    EXPECT_EQ(ink.right, 0);
}

TEST_F(D3DXFontTest, StatesAreAsTheCallerLeftThem) {
    IDirect3DDevice8* device = gl.device;
    // Blending is off here although the glyphs are blended by coverage, so drawing text has to
    // change this state and put it back.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    IDirect3DVertexBuffer8* stream = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &stream), D3D_OK);
    // The stride of 16 fits the vertex format set above: three floats for the position and four
    // bytes of colour. Buffer and stride are both compared afterwards.
    device->SetStreamSource(0, stream, 16);

    auto expectUnchanged = [&](const char* when) {
        DWORD v = 0;
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
        EXPECT_EQ(v, DWORD(FALSE)) << when;
        device->GetRenderState(D3DRS_ZENABLE, &v);
        EXPECT_EQ(v, DWORD(TRUE)) << when;
        device->GetRenderState(D3DRS_CULLMODE, &v);
        EXPECT_EQ(v, DWORD(D3DCULL_CW)) << when;
        device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, DWORD(D3DTOP_ADD)) << when;
        device->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
        EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR)) << when;
        device->GetVertexShader(&v);
        EXPECT_EQ(v, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE)) << when;
        IDirect3DBaseTexture8* texture = nullptr;
        device->GetTexture(0, &texture);
        EXPECT_EQ(texture, nullptr) << when;
        IDirect3DVertexBuffer8* bound = nullptr;
        UINT stride = 0;
        device->GetStreamSource(0, &bound, &stride);
        EXPECT_EQ(bound, stream) << when;
        EXPECT_EQ(stride, 16u) << when;
        // GetStreamSource adds a reference to the buffer it returns, and each check has to give it
        // back or the buffer would outlive the test.
        if (bound) bound->Release();
    };
    RECT rect{0, 0, 100, 40};
    device->BeginScene();
    font->DrawTextA("alone", -1, &rect, 0, 0xFFFFFFFF);
    expectUnchanged("after a draw of its own");
    // Between Begin and End the states are not checked: the font has to restore them by the time
    // End returns, however many draws lie between.
    EXPECT_EQ(font->Begin(), D3D_OK);
    font->DrawTextA("one", -1, &rect, 0, 0xFFFFFFFF);
    font->DrawTextA("two", -1, &rect, 0, 0xFFFFFFFF);
    EXPECT_EQ(font->End(), D3D_OK);
    expectUnchanged("after Begin, two draws and End");
    device->EndScene();
    EXPECT_EQ(font->End(), D3DERR_INVALIDCALL) << "End without Begin";
    // The buffer is unbound first, so the device does not go on using it after the test's own
    // reference is gone.
    device->SetStreamSource(0, nullptr, 0);
    stream->Release();
}

TEST_F(D3DXFontTest, CreationChecksItsArgumentsAndKeepsTheDescription) {
    const LOGFONT lf = Description(-16);
    // A made-up non-null value, never dereferenced, so that finding nullptr afterwards proves that
    // the failed call wrote to it.
    ID3DXFont* other = reinterpret_cast<ID3DXFont*>(1);
    EXPECT_EQ(D3DXCreateFontIndirect(nullptr, &lf, &other), D3DERR_INVALIDCALL);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(D3DXCreateFontIndirect(gl.device, nullptr, &other), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateFontIndirect(gl.device, &lf, nullptr), D3DERR_INVALIDCALL);
    LOGFONT unreadable = lf;
    // The face name can also be a font file's path. One that cannot be read gives E_FAIL, distinct
    // from the D3DERR_INVALIDCALL for missing arguments.
    strcpy(unreadable.lfFaceName, "/no/such/font.ttf");
    EXPECT_EQ(D3DXCreateFontIndirect(gl.device, &unreadable, &other), E_FAIL);

    LOGFONT back{};
    ASSERT_EQ(font->GetLogFont(&back), D3D_OK);
    EXPECT_EQ(back.lfHeight, -16);
    EXPECT_STREQ(back.lfFaceName, "Arial");
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(font->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, gl.device);
    device->Release();
}

}  // namespace
