// A screen of every control kind, as the game's menus build them, drawn on a
// real frame and saved as <build>/pictures/gui-screen.png for people to look
// at; a few places are checked: a button's face, the list's selected row and
// the glyphs of a label.
#include "gui/GUIArrowButton.h"
#include "gui/GUIButton.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIMultiDialog.h"
#include "gui/ScrollListWnd.h"
#include "gui/TextScroller.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

using guitest::GuiDrawTest;
using guitest::Place;

namespace {

// The alpha byte is dropped with & 0xFFFFFF where this is compared with a pixel, since At gives
// the colour without alpha.
constexpr DWORD kHighlight = 0xFF3060C0;

// The panel colours the row its list reports as selected, as the load dialog does.
class Panel : public GUIDialog {
public:
    using GUIDialog::GUIDialog;
    using GUIWindow::OnChildEvent;
    // Recolours every row before lighting the selected one, so the previous selection loses its
    // highlight. The id may belong to no row (selectedId is -1 before a selection), and GetChild
    // then gives null, which the if catches. The list pointer must be set before a selection can
    // be reported.
    void OnChildEvent(unsigned long, int code) override {
        if (code != CHILD_LIST_SELECTION) return;
        for (auto& [id, row] : list->children) row->backgroundColour = 0xFF202830;
        if (GUIWindow* row = list->GetChild(static_cast<unsigned long>(list->selectedId)))
            row->backgroundColour = kHighlight;
    }
    ScrollListWnd* list = nullptr;
};

class ScreenTest : public GuiDrawTest {
protected:
    // The tick source comes first and makes time independent of the real clock: successive calls
    // return 1000, 2000, 3000 and so on. GTEST_SKIP returns from here at once, so without a device
    // home stays empty and the working directory is unchanged.
    void SetUp() override {
        platform::testing::SetTickSource([tick = DWORD(0)]() mutable { return tick += 1000; });
        if (!OpenGui(platform::testing::Renderer::OpenGL, 480, 360)) GTEST_SKIP() << "no OpenGL device here";
        home = std::filesystem::current_path();
        std::filesystem::current_path(TESS_DATA_SET_DIR);
    }
    // Runs after a skipped SetUp too, hence the check for an empty path. The working directory
    // belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override {
        if (!home.empty()) std::filesystem::current_path(home);
        GuiDrawTest::TearDown();
    }

    // Makes a W, places it by fractions of the parent's inner rectangle and attaches it. Ids must
    // be unique within one parent, because AttachChild refuses an id already taken and its result
    // is not looked at here.
    template <typename W>
    W* Child(GUIWindow* parent, unsigned long id, float x, float y, float w, float h) {
        auto* window = new W(manager.get());
        Place(window, x, y, w, h);
        parent->AttachChild(id, window);
        return window;
    }

    std::filesystem::path home;
};

TEST_F(ScreenTest, EveryControlKindDrawnOnOneScreen) {
    auto* panel = new Panel(manager.get());
    Place(panel, 0, 0, 1, 1);
    panel->textureMode = GUIWindow::TEXTURE_TILED;
    // The repeat count is scale times window size: a panel 1 wide and 1 high shows the image four
    // times each way.
    panel->textureScaleU = panel->textureScaleV = 4.0f;
    panel->backgroundColour = 0xFFFFFFFF;
    ASSERT_TRUE(panel->SetTexture("data\\artwork\\metal002.dds"));

    GUIWindow* title = Child<GUIWindow>(panel, 1, 0.05f, 0.88f, 0.9f, 0.1f);
    title->SetText("Tessarandel: every control");
    title->backgroundColour = 0xC0101820;
    title->alignment = 4;

    auto* button = Child<GUIButton>(panel, 100, 0.05f, 0.72f, 0.28f, 0.1f);
    button->SetText("Begin mission");
    button->backgroundColour = 0xFFB0B8C0;
    auto* picture = Child<GUIButton>(panel, 101, 0.36f, 0.72f, 0.1f, 0.1f);
    picture->textureMode = GUIWindow::TEXTURE_STRETCHED;
    picture->backgroundColour = 0xFFFFFFFF;
    ASSERT_TRUE(picture->SetTexture("data\\artwork\\move.bmp"));
    // The ids run from 110 to 113. The left edges are 0.05, 0.13, 0.21 and 0.29, so arrows 0.07
    // wide stand 0.01 apart.
    for (int d = 0; d < 4; ++d) {
        auto* arrow = Child<GUIArrowButton>(panel, 110 + d, 0.05f + 0.08f * d, 0.58f, 0.07f, 0.1f);
        arrow->direction = d;
        arrow->backgroundColour = 0xBE969696;
        arrow->textColour = 0xBE00AA00;
    }

    auto* list = Child<ScrollListWnd>(panel, 200, 0.05f, 0.05f, 0.4f, 0.48f);
    list->orientation = ScrollListWnd::VERTICAL;
    list->arrowSize = 0.1f;
    // Two arrows of 0.1 leave 0.8 of the height, and 0.8 / 0.16 gives five slots, so two of the
    // seven rows start out of sight.
    list->elementSize = 0.16f;
    // Has to follow the changes to orientation and arrowSize, from which the arrows are laid out.
    list->UpdateButtonPositions();
    list->backgroundColour = 0xFF101418;
    for (int i = 0; i < 7; ++i) {
        // Ids count from 0 but captions from 1: the row with id 2 reads "Saved game 3".
        GUIWindow* row = list->AddElement(("Saved game " + std::to_string(i + 1)).c_str(), i);
        row->backgroundColour = 0xFF202830;
        row->textColour = 0xFFE0E0C0;
    }
    // Set before the click below, whose selection report makes the panel walk through this list.
    panel->list = list;

    auto* pages = Child<GUIMultiDialog>(panel, 300, 0.52f, 0.58f, 0.43f, 0.24f);
    for (unsigned long id : {1000ul, 1001ul}) {
        auto* page = new GUIWindow(manager.get());
        page->SetText(id == 1000 ? "First page" : "Second page shown");
        page->backgroundColour = 0xFF405060;
        pages->InsertPage(page, id);
    }
    pages->SetActivePage(1001);

    auto* scroller = Child<TextScroller>(panel, 400, 0.52f, 0.05f, 0.43f, 0.48f);
    scroller->backgroundColour = 0x64000000;
    // The 0.8 is the room between two arrows of 0.1, so six slots show and the five paragraphs all
    // fit without scrolling.
    scroller->elementSize = 0.8f / 6;
    TiXmlDocument doc;
    doc.Parse("<TextScroller><Paragraph>Commander, the valley is ours</Paragraph>"
              "<Paragraph>if the mines hold.</Paragraph><Paragraph>Build a factory,</Paragraph>"
              "<Paragraph>then three tanks.</Paragraph><Paragraph>Good luck.</Paragraph></TextScroller>");
    ASSERT_TRUE(scroller->LoadText(doc.RootElement()));
    manager->Register(panel);
    manager->CreateMessageBox("Mission accomplished", 0.55f, 0.36f, 0.4f, 0.18f);

    // The third row, picked with the mouse.
    GUIWindow* third = list->GetChild(2);
    // The middle of the row, counted up from its lower edge. The click also runs
    // Panel::OnChildEvent, which colours the row before the frame is drawn.
    Click(0.25f, third->screenY + third->screenHeight * 0.5f);
    ASSERT_EQ(list->selectedId, 2);

    const auto px = Frame();
    testsupport::SavePng(testsupport::PictureFolder() + "/gui-screen.png", px, screenWidth, screenHeight);

    // The button's face, left of its caption.
    EXPECT_EQ(At(px, button->screenX + 0.01f, button->screenY + button->screenHeight / 2), 0xB0B8C0u);
    // The selected row, right of its caption.
    EXPECT_EQ(At(px, third->screenX + third->screenWidth * 0.95f, third->screenY + third->screenHeight / 2),
              kHighlight & 0xFFFFFF);
    // y grows upwards, so one and a half heights above the row's lower edge is the middle of the
    // row above, id 1, which must have kept the plain row colour.
    EXPECT_NE(At(px, third->screenX + third->screenWidth * 0.95f, third->screenY + third->screenHeight * 1.5f),
              kHighlight & 0xFFFFFF);
    // The title's glyphs: white pixels inside it and only there in its band.
    int white = 0;
    // Steps of one pixel each way visit the whole title, which lies on a dark half-transparent
    // ground.
    for (float x = title->screenX; x < title->screenX + title->screenWidth; x += 1.0f / screenWidth)
        for (float y = title->screenY; y < title->screenY + title->screenHeight; y += 1.0f / screenHeight)
            if (At(px, x, y) == 0xFFFFFFu) ++white;
    EXPECT_GT(white, 40);
    // This point lies left of the centred caption, so white here would mean that the count above
    // had found background and not glyphs.
    EXPECT_NE(At(px, title->screenX + 0.01f, title->screenY + title->screenHeight / 2), 0xFFFFFFu);
}

}  // namespace
