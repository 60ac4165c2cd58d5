// Reading whole XML files: a file nested past what the parser's stack can take
// is refused before parsing, anything the game writes or ships is read as before.
#include "engine/XmlFile.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string Nested(int levels) {
    std::string text = "<Tessarandel_Unit_List>";
    for (int i = 1; i < levels; ++i) text += "<a>";
    return text;
}

TEST(XmlFileTest, NestingDepthSkipsWhatIsNoElement) {
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {"", 0},
        {"<a/>", 1},
        {"<a><b/><c><d/></c></a>", 3},
        {"<?xml version=\"1.0\"?><!DOCTYPE a><a></a>", 1},
        {"<a><!-- <b><c><d> --></a>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<a name=\"/>\" other='>'><b/></a>", 2},  // quoted values hold '>' and '/'
        {"<a><b><c>", 3},                            // left open
        {"</a></a><b>", 1},                          // stray closing tags
        {"<a", 1},                                   // cut inside a tag
    };
    for (const auto& c : cases) EXPECT_EQ(xmlfile::NestingDepth(c.text), c.depth) << c.text;
}

// The elements the parser itself nests in what it reads of the text.
int ParsedDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        deepest = std::max(deepest, ParsedDepth(child));
    return deepest + (node->ToElement() ? 1 : 0);
}

// Wherever the scan and the parser could disagree on where a construct ends,
// the scan must not see fewer levels than the parser goes down.
TEST(XmlFileTest, NestingDepthIsNeverBelowWhatTheParserNests) {
    const char* const cases[] = {
        "<?xml version=\"1.0\" ><a><b/></a>",               // a declaration closed by '>' alone
        "<?XML version='1.0'><a><b/></a>",                    // in any case
        "<?xml version=\">\" encoding = 'a>' ?><a><b/></a>",  // its own values may hold '>'
        "<?xml other=\">\" ?><a><b/></a>",                    // others may not
        "<?pi x><a><b/></a>",                                 // other instructions end at '>'
        "<a><?pi x><b><c/></b></a>",
        "<1\"><a><b/></a>",                                   // no element, up to '>'
        "<a>< b\"><c/></a>",
        "<a x = \">\"><b/></a>",                               // a quoted value after '='
        "<a x=y><b/></a>",
        "<a><\xC3\x80 x='>'><b/></\xC3\x80></a>",             // names past ASCII
        "<a><_x/></a>",
        // Text and quoted values are read a character at a time.
        "<?xml version=\"1.0\"?><r>\xC3<!-- <a><b/></a> --></r>",  // UTF-8 once declared
        "\xEF\xBB\xBF<r>\xC3<!-- <a><b/></a> --></r>",              // or marked
        "<?xml version=\"1.0\" encoding=\"&#85;TF-8\"?><r>\xE2x<!-- <a><b/></a> --></r>",
        "<?xml version=\"1.0\"?><r x=\"\xC3\"> <!-- \" ><a><b/></a> --></r>",
        "<r>&#x<!--x; <a><b/></a> --></r>",  // references reach to the first ';'
        "<r>&#<!--#; <a><b/></a> --></r>",
    };
    for (const char* text : cases) {
        TiXmlDocument doc;
        doc.Parse(text);
        EXPECT_GE(xmlfile::NestingDepth(text), ParsedDepth(&doc)) << text;
    }
}

struct TempFile {
    explicit TempFile(const std::string& text) : file(std::tmpfile(), &std::fclose) {
        std::fwrite(text.data(), 1, text.size(), file.get());
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file;
};

TEST(XmlFileTest, DeeplyNestedFilesAreRefusedAndOthersRead) {
    LogCapture log;
    {
        // Deep enough to run the parser out of stack.
        TempFile deep(Nested(100000));
        TiXmlDocument doc;
        EXPECT_FALSE(xmlfile::Load(doc, deep.file.get(), "deep.xml"));
        EXPECT_TRUE(log.Has("XML file 'deep.xml' nests elements deeper than 256 levels, refused"));
    }
    {
        TempFile limit(Nested(xmlfile::kMaxNesting));
        TiXmlDocument doc;
        // Read, but unclosed, so the parser refuses it itself.
        EXPECT_FALSE(xmlfile::Load(doc, limit.file.get(), "limit.xml"));
        EXPECT_FALSE(log.Has("XML file 'limit.xml' nests elements deeper than 256 levels, refused"));
    }
    {
        TempFile good("<?xml version=\"1.0\"?>\r\n<List>\r\n  <Unit name=\"Tank\" hp=\"100\"/>\r\n</List>\r\n");
        TiXmlDocument doc;
        ASSERT_TRUE(xmlfile::Load(doc, good.file.get(), "good.xml"));
        const TiXmlElement* unit = doc.RootElement()->FirstChildElement("Unit");
        ASSERT_NE(unit, nullptr);
        EXPECT_STREQ(unit->Attribute("name"), "Tank");
    }
    TiXmlDocument doc;
    EXPECT_FALSE(xmlfile::Load(doc, nullptr, "none.xml"));
}

// Files the parser reads as 100000 nested elements, behind what a scan
// that does not read as the parser does takes for a comment.
TEST(XmlFileTest, HiddenNestingIsRefused) {
    LogCapture log;
    const std::string deep = Nested(100000);
    const std::string cases[] = {
        "<?xml version=\"1.0\" >" + deep,
        "<?xml version=\"1.0\"?><r>\xC3<!-- " + deep,
        "<?xml version=\"1.0\"?>\r\n<r>\xE2\r\n<!-- " + deep,  // line ends as the parser has them
        "<r>&#x<!--x; " + deep,
        "<?xml version=\"1.0\"?><r x=\"\xC3\"> <!-- \" >" + deep,
    };
    for (const std::string& text : cases) {
        TempFile file(text);
        TiXmlDocument doc;
        EXPECT_FALSE(xmlfile::Load(doc, file.file.get(), "hidden.xml")) << text.substr(0, 40);
    }
    EXPECT_EQ(log.Count("XML file 'hidden.xml' nests elements deeper than 256 levels, refused"), std::size(cases));
}

// A UTF-8 character cut off by the end of the file or by a zero byte would
// make the parser read past the end of its text.
TEST(XmlFileTest, FilesCutInsideACharacterAreRefused) {
    LogCapture log;
    const struct {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"end.xml", "<?xml version=\"1.0\"?><r>x\xC3", false},
        {"zero.xml", std::string("<?xml version=\"1.0\"?><r>\xC3") + '\0' + "<b/></r>", false},
        {"value.xml", "<?xml version=\"1.0\"?><r x=\"\xE2\x82", false},
        {"whole.xml", "<?xml version=\"1.0\"?><r x=\"\xE2\x82\xAC\">\xC3\xA9</r>", true},
        {"latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3</r>", true},  // byte by byte
    };
    for (const auto& c : cases) {
        TempFile file(c.text);
        TiXmlDocument doc;
        EXPECT_EQ(xmlfile::Load(doc, file.file.get(), c.name), c.loads) << c.name;
        EXPECT_EQ(log.Has(std::string("XML file '") + c.name + "' breaks off inside a character, refused"), !c.loads)
            << c.name;
    }
}

}  // namespace
