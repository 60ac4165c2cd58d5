/*
 * Checks how game paths written with backslashes and in any case are mapped onto the names on
 * disk, how files are opened through that mapping, and which paths are refused because they could
 * leave the game folders. The fixture builds a small tree in a temporary folder and keeps its path
 * as root, which most file tests put in front of their paths. The last test makes root the working
 * directory instead, because OpenDataFile refuses absolute paths, and changes back at its end.
 */
#include "platform/crt.h"
#include "tests/platform/crt_tempfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class GamePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.MakeFolder("Data");
        folder.MakeFolder("Data/Maps");
        folder.Write("Data/Maps/One.LEV", "level");
        root = folder.path();
    }
    crttest::TempFolder folder;
    std::string root;
};

TEST_F(GamePathTest, ExistingComponentsAreFoundWhateverTheirCase) {
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"\\data\\maps\\one.lev", "/Data/Maps/One.LEV"},
        {"\\DATA\\MAPS\\ONE.LEV", "/Data/Maps/One.LEV"},
        {"/Data/Maps/One.LEV", "/Data/Maps/One.LEV"},
        {"\\data\\maps\\New.sav", "/Data/Maps/New.sav"},        // missing file keeps its case
        {"\\data\\NewDir\\Sub\\x.txt", "/Data/NewDir/Sub/x.txt"},  // so does everything below it
        {"\\data\\\\maps\\", "/Data/Maps/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(platform::ResolveGamePath((root + c.given).c_str()), root + c.expected);
    }
    EXPECT_EQ(platform::ResolveGamePath(""), "");
    EXPECT_EQ(platform::ResolveGamePath(nullptr), "");
}

TEST_F(GamePathTest, OpenGameFileReadsAndCreatesThroughTheResolvedPath) {
    FILE* f = platform::OpenGameFile((root + "\\DATA\\maps\\one.lev").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Eight zeroed bytes, so the five that are read leave a terminator for the string comparison.
    char text[8] = {};
    EXPECT_EQ(fread(text, 1, 5, f), 5u);
    fclose(f);
    EXPECT_STREQ(text, "level");

    f = platform::OpenGameFile((root + "\\data\\maps\\Two.lev").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(fputs("written", f), 0);
    // The file is read back through a second stream while f is still open, so the text must
    // already have left f's own buffer.
    EXPECT_TRUE(platform::FlushGameFile(f));  // on the disk before it is closed
    std::ifstream written(root + "/Data/Maps/Two.lev");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "written");
    fclose(f);
    EXPECT_FALSE(platform::FlushGameFile(nullptr));
    EXPECT_EQ(access((root + "/Data/Maps/Two.lev").c_str(), F_OK), 0);
    EXPECT_EQ(platform::OpenGameFile((root + "\\data\\missing\\x").c_str(), "rb"), nullptr);
}

// The check goes by whole components: "a..b" and "..x" pass, while a component that is exactly
// ".." is refused even where the path would stay inside, as in "data/../x". A colon is refused in
// any position.
TEST(GamePathSafety, OnlyRelativePathsThatStayInside) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"data\\maps\\one.lev", true},
        {"save\\00000000.sav", true},
        {"data/./artwork/a.dds", true},
        {"a..b\\c", true},
        {"data\\..x", true},
        {"..\\secret", false},
        {"data\\..\\..\\etc\\passwd", false},
        {"data/../x", false},
        {"data\\..", false},
        {"/etc/passwd", false},
        {"\\windows\\system", false},
        {"C:\\game\\data", false},
        {"c:relative", false},
        {"data\\file.txt:stream", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsSafeGamePath(c.path), c.safe) << c.path;
    EXPECT_FALSE(platform::IsSafeGamePath(nullptr));
}

}  // namespace

namespace {

TEST_F(GamePathTest, OpenDataFileOpensInsideTheGameFoldersAndRefusesTheRest) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    {
        platform::GameFile inside = platform::OpenDataFile("data\\MAPS\\one.lev", "rb");
        ASSERT_TRUE(inside);
        char text[8] = {};
        EXPECT_EQ(fread(text, 1, 5, inside.get()), 5u);
        EXPECT_STREQ(text, "level");
        // This names a file that exists and lies inside root, so the refusal comes from the ".."
        // and not from a failed open.
        EXPECT_FALSE(platform::OpenDataFile("data\\..\\Data\\Maps\\One.LEV", "rb"));
        EXPECT_FALSE(platform::OpenDataFile((root + "/Data/Maps/One.LEV").c_str(), "rb"));
        EXPECT_FALSE(platform::OpenDataFile("data\\maps\\missing.lev", "rb"));
        EXPECT_FALSE(platform::OpenDataFile(nullptr, "rb"));
    }
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
