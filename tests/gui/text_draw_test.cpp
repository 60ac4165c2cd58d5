// Window texts on a real frame: a text that fits keeps its size and stands
// where its alignment puts it; one too wide is squeezed to the window's width
// at its own height; one longer than the font's buffer is drawn in full.
#include "engine/GameFont.h"
#include "gui/GUIWindow.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>

using guitest::GuiDrawTest;
using guitest::Place;

namespace {

class TextDrawTest : public GuiDrawTest {
protected:
    GUIWindow* Label(const char* text, float x, float y, float w, float h, int alignment) {
        auto* label = new GUIWindow(manager.get());
        Place(label, x, y, w, h);
        label->borderStyle = GUIWindow::BORDER_NONE;
        label->backgroundColour = 0xFF000000;
        label->alignment = alignment;
        label->SetText(text);
        manager->Register(label);
        return label;
    }
    // The text's measured size in pixels.
    std::pair<float, float> Extent(const char* text) {
        D3DXVECTOR2 e(0, 0);
        manager->GetFont()->GetTextExtent(text, &e);
        return {e.x * screenWidth, e.y * screenHeight};
    }
};

TEST_F(TextDrawTest, ATextThatFitsKeepsItsSizeAndStandsWhereItsAlignmentPutsIt) {
    const auto [w, h] = Extent("Hello");
    ASSERT_GT(w, 10.0f);
    GUIWindow* label = Label("Hello", 0.1f, 0.1f, 0.8f, 0.8f, 4);
    // Inner rectangle: pixels 20 .. 180 across, 15 .. 135 down.
    struct Case {
        int alignment;
        float left, top;  // where the text block's top-left corner belongs, in pixels
    };
    const Case cases[] = {{4, 100 - w / 2, 75 - h / 2}, {0, 20, 135 - h}, {8, 180 - w, 15}, {6, 20, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        label->alignment = c.alignment;
        const auto ink = BrightBounds(Frame());
        ASSERT_GE(ink[0], 0) << "no text drawn";
        // The ink lies inside the block and fills most of its width.
        EXPECT_GE(ink[0], c.left - 1);
        EXPECT_LE(ink[2], c.left + w + 1);
        EXPECT_GE(ink[1], c.top - 1);
        EXPECT_LE(ink[3], c.top + h + 1);
        EXPECT_GT(ink[2] - ink[0], 0.7f * w);
    }
}

TEST_F(TextDrawTest, ATextWiderThanItsWindowIsSqueezedToTheWindowsWidthAtItsOwnHeight) {
    const char* text = "A line of briefing far too long for its box";
    const auto [w, h] = Extent(text);
    ASSERT_GT(w, 100.0f);
    GUIWindow* label = Label(text, 0.25f, 0.4f, 0.5f, 0.3f, 4);  // 100 pixels wide
    const auto squeezed = BrightBounds(Frame());
    ASSERT_GE(squeezed[0], 0);
    EXPECT_GE(squeezed[0], 50);
    EXPECT_LE(squeezed[2], 150);
    EXPECT_GT(squeezed[2] - squeezed[0], 85);
    // The same text in a window wide enough: the same height.
    label->SetSize(2.0f, 0.3f);
    label->SetPos(-0.5f, 0.4f);
    label->alignment = 3;
    const auto natural = BrightBounds(Frame());
    EXPECT_NEAR(natural[3] - natural[1], squeezed[3] - squeezed[1], 1);
}

TEST_F(TextDrawTest, ATextLongerThanTheFontsBufferIsDrawnInFullWithoutRunningPastIt) {
    // 400 glyphs: eight buffers' worth.
    Label(std::string(400, 'x').c_str(), 0.0f, 0.0f, 1.0f, 0.5f, 4);
    // Half a pixel a glyph: faint, but there from end to end.
    const auto ink = BrightBounds(Frame(), 0x10);
    ASSERT_GE(ink[0], 0);
    EXPECT_LE(ink[0], 2);
    EXPECT_GE(ink[2], int(screenWidth) - 3);
}

TEST_F(TextDrawTest, ATransparentWindowStillShowsItsText) {
    GUIWindow* label = Label("Hello", 0.1f, 0.1f, 0.8f, 0.8f, 4);
    label->backgroundColour = 0x00FFFFFF;
    label->borderStyle = GUIWindow::BORDER_RAISED;
    const auto px = Frame(0xFF203040);
    EXPECT_EQ(At(px, 0.12f, 0.5f), 0x203040u);
    EXPECT_GE(BrightBounds(px)[0], 0);
}

}  // namespace
