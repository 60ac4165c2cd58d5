// The text scroller: paragraphs read from a TextScroller element in document
// order, the broken forms refused with their log lines, and the result
// scrolled like any vertical list.
#include "gui/TextScroller.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>

using guitest::GuiTest;
using guitest::Place;

namespace {

// Holds the parsed document as a member, because the elements handed to LoadText live inside it.
class TextScrollerTest : public GuiTest {
protected:
    // The returned element belongs to doc and dies at the next call, which clears the document
    // first. It is null when the text holds no element.
    TiXmlElement* Parse(const char* xml) {
        doc.Clear();
        doc.Parse(xml);
        return doc.RootElement();
    }
    // The temporary stream is flushed and closed at the end of the statement, so the file can be
    // read back at once. Binary mode keeps the bytes as given.
    static void Write(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<std::string> Texts(TextScroller& s) {
        std::vector<std::string> texts;
        for (auto& [id, element] : s.children) texts.push_back(element->GetText());
        return texts;
    }
    TiXmlDocument doc;
};

// Other elements are passed over without using up an id. Runs of white space shrink to one space.
// A paragraph that is empty, or that begins with a comment, still becomes an element with an empty
// text, so five paragraphs give five entries.
TEST_F(TextScrollerTest, ParagraphsBecomeElementsInDocumentOrder) {
    TextScroller s(manager.get());
    EXPECT_EQ(s.orientation, ScrollListWnd::VERTICAL);
    EXPECT_EQ(s.firstArrow.direction, GUIArrowButton::DOWN);
    ASSERT_TRUE(s.LoadText(Parse("<TextScroller><Paragraph>One</Paragraph><Note>skipped</Note>"
                                 "<Paragraph>Two  \n  lines</Paragraph><Paragraph/>"
                                 "<Paragraph><!-- first --> hidden</Paragraph><Paragraph>Five</Paragraph>"
                                 "</TextScroller>")));
    EXPECT_EQ(s.paragraphs, (std::vector<std::string>{"One", "Two lines", "", "", "Five"}));
    EXPECT_EQ(Texts(s), s.paragraphs);
    for (auto& [id, element] : s.children) {
        EXPECT_EQ(element->backgroundColour, 0u);
        EXPECT_EQ(element->textColour, TextScroller::PARAGRAPH_COLOUR);
        EXPECT_EQ(element->alignment, 6);
    }
    EXPECT_EQ(s.VisibleSlots(), 8);
    // A second element is appended, ids going on.
    ASSERT_TRUE(s.LoadText(Parse("<TextScroller><Paragraph>Six</Paragraph></TextScroller>")));
    // The first five paragraphs took ids 0 to 4, so the next gets 5. Loading from a node adds to
    // what is there; loading from a file empties the list first.
    EXPECT_STREQ(s.GetChild(5)->GetText(), "Six");
    s.Clear();
    EXPECT_TRUE(s.paragraphs.empty());
    EXPECT_TRUE(s.children.empty());
}

TEST_F(TextScrollerTest, ANodeOfAnotherNameIsRefusedAndAddsNothing) {
    TextScroller s(manager.get());
    EXPECT_FALSE(s.LoadText(Parse("<Briefing><Paragraph>One</Paragraph></Briefing>")));
    // The cast picks the node overload; a bare nullptr would fit the file name overload as well.
    EXPECT_FALSE(s.LoadText(static_cast<TiXmlNode*>(nullptr)));
    EXPECT_TRUE(s.children.empty());
    EXPECT_EQ(log.Count("TextScroller::LoadText() : no TextScroller node"), 2u);
}

TEST_F(TextScrollerTest, AFileIsReadFromItsFirstTopLevelTextScrollerAfterTheListIsEmptied) {
    // The scroller is not the first element at the top level, and a second one follows it: the
    // search must pass over Other and stop after one match.
    Write("brief.xml", "<?xml version=\"1.0\" ?><Other/><TextScroller><Paragraph>From file</Paragraph>"
                       "</TextScroller><TextScroller><Paragraph>Second</Paragraph></TextScroller>");
    // The scroller sits one level down, where the search does not go, so this counts as a file
    // without one.
    Write("none.xml", "<Campaign><TextScroller><Paragraph>nested</Paragraph></TextScroller></Campaign>");
    Write("broken.xml", "<TextScroller><Paragraph>cut off");
    // Opens 5000 elements inside one another and closes none, so the document is malformed as well
    // as very deep.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<TextScroller>";
    Write("deep.xml", deep);
    TextScroller s(manager.get());
    // An element present beforehand shows that the load empties the list: one child is left
    // afterwards, not two.
    s.AddElement("old", 0);
    ASSERT_TRUE(s.LoadText("brief.xml"));
    EXPECT_EQ(s.paragraphs, std::vector<std::string>{"From file"});
    EXPECT_EQ(s.children.size(), 1u);

    struct Case {
        const char* file;
        const char* line;
    };
    // A file that parses but has no scroller at the top gets its own line. Files that are absent
    // or malformed share the other line with names that lead out of the folder.
    const Case cases[] = {
        {"none.xml", "TextScroller::LoadText(none.xml) : no TextScroller node"},
        {"missing.xml", "TextScroller::LoadText(missing.xml) : ERROR opening file"},
        {"broken.xml", "TextScroller::LoadText(broken.xml) : ERROR opening file"},
        {"deep.xml", "TextScroller::LoadText(deep.xml) : ERROR opening file"},
        {"..\\outside.xml", "TextScroller::LoadText(..\\outside.xml) : ERROR opening file"},
        {"/etc/hostname", "TextScroller::LoadText(/etc/hostname) : ERROR opening file"},
    };
    for (const Case& c : cases) {
        // Filled again before each case; otherwise the list would already be empty and the checks
        // below would prove nothing about the failed call.
        ASSERT_TRUE(s.LoadText("brief.xml"));
        EXPECT_FALSE(s.LoadText(c.file)) << c.file;
        EXPECT_TRUE(s.children.empty()) << c.file;  // the failed read left it empty
        EXPECT_TRUE(s.paragraphs.empty()) << c.file;
        EXPECT_TRUE(log.Has(c.line)) << c.line;
    }
}

TEST_F(TextScrollerTest, TheParagraphsScrollUnderTheArrows) {
    auto* owner = TopLevel(0, 0, 1, 1);
    owner->borderStyle = GUIWindow::BORDER_NONE;
    auto* s = new TextScroller(manager.get());
    s->borderStyle = GUIWindow::BORDER_NONE;
    Place(s, 0, 0, 1, 1);
    owner->AttachChild(1, s);
    std::string xml = "<TextScroller>";
    for (int i = 0; i < 12; ++i) xml += "<Paragraph>Line " + std::to_string(i) + "</Paragraph>";
    ASSERT_TRUE(s->LoadText(Parse((xml + "</TextScroller>").c_str())));
    Click(0.5f, 0.05f);
    Click(0.5f, 0.05f);
    EXPECT_EQ(s->firstVisible, 2);
    EXPECT_FLOAT_EQ(s->GetChild(2)->screenY, 0.8f);
    Click(0.5f, 0.85f);
    EXPECT_EQ(s->selectedId, 2);
}

}  // namespace
