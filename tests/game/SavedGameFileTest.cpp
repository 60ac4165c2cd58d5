/*
 * Runs the saved-game functions against real files in a temporary working folder and checks names,
 * contents and log lines. The naming tests go from a missing folder, through gaps in the numbers,
 * to a full range. The writing tests read a progress file back through TinyXML, then break one
 * step of the write at a time to see what is left on disk. The tested code takes and returns paths
 * with backslashes, while the tests reach the same files with forward slashes.
 */
#include "game/SavedGameFile.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tinyxml.h>

namespace {

namespace fs = std::filesystem;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

std::string Read(const std::string& path) {
    std::ifstream in(path);
    // A default-made iterator marks the end of the stream, so a file that cannot be opened reads
    // as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SavedGameFileTest, NamesTheFirstFreeNumber) {
    ScopedGameFolder folder(false);
    std::string name;
    ASSERT_TRUE(savedgame::NextSavedGameName(&name));  // no folder yet
    EXPECT_EQ(name, "save\\00000000.sav");
    fs::create_directory("save");
    Touch("save/00000000.sav");
    Touch("save/00000002.SAV");    // the extension in any case counts
    Touch("save/00000001.sav.tmp");  // a save cut short does not
    // Neither this name nor the .tmp above takes number 1, so the next call still offers 00000001.
    Touch("save/1.sav");
    ASSERT_TRUE(savedgame::NextSavedGameName(&name));
    EXPECT_EQ(name, "save\\00000001.sav");
    Touch("save/00000001.sav");
    ASSERT_TRUE(savedgame::NextSavedGameName(&name));
    // 0 and 1 are now taken and 2 is held by the upper-case .SAV, so the search lands on 3.
    EXPECT_EQ(name, "save\\00000003.sav");
}

TEST(SavedGameFileTest, AFolderThatCannotBeListedGivesNoName) {
    ScopedGameFolder folder(false);
    Touch("save");  // a file where the folder would be
    LogCapture log;
    std::string name = "unchanged";
    EXPECT_FALSE(savedgame::NextSavedGameName(&name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(log.Has("GameStateInGame::OnSave : **ERROR** couldn't list the saved games (Not a directory)"));
}

TEST(SavedGameFileTest, NumberingEndsWhenEveryNumberIsTaken) {
    // 99 is a value no call here can return, so it shows that a failed search leaves the output
    // alone.
    unsigned int n = 99;
    // The second argument is an exclusive limit: with 3 the candidates are 0 to 2, all taken, and
    // with 4 number 3 is free.
    EXPECT_FALSE(savedgame::FirstFreeNumber({0, 1, 2}, 3, &n));
    EXPECT_EQ(n, 99u);
    EXPECT_TRUE(savedgame::FirstFreeNumber({0, 1, 2}, 4, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_TRUE(savedgame::FirstFreeNumber({1, 2, 7}, 3, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(savedgame::FirstFreeNumber({}, 1, &n));
    EXPECT_EQ(n, 0u);
}

TEST(SavedGameFileTest, CampaignProgressReplacesTheLastOutcome) {
    ScopedGameFolder folder(false);
    ASSERT_TRUE(savedgame::SaveCampaignProgress("campaign", "Mission 1", false));  // makes the folder
    ASSERT_TRUE(savedgame::SaveCampaignProgress("campaign", "Mission 1", true));
    // One entry means that the second save took the place of the first and that no temporary file
    // stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("save"), fs::directory_iterator()), 1);

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("save/campaign.s_v"));
    savedgame::CampaignData data;
    ASSERT_TRUE(savedgame::ReadCampaignData(doc.FirstChildElement("Tessarandel_Saved_Game"), &data));
    EXPECT_EQ(data.campaignName, "campaign");
    EXPECT_EQ(data.missionName, "Mission 1");
    EXPECT_EQ(data.missionStatus, "completed");
    // An outcome alone: no running mission in the file.
    EXPECT_EQ(doc.FirstChildElement("Tessarandel_Saved_Game")->FirstChildElement("GameState"), nullptr);
}

TEST(SavedGameFileTest, AFailedWriteKeepsThePreviousFileWholeAndSaysSo) {
    struct Case {
        const char* what;
        void (*breakIt)();
        bool previousKept;  // whether there is a previous file to keep
    } cases[] = {
        {"the temporary file cannot be made", [] { fs::create_directories("save/campaign.s_v.tmp/inside"); }, true},
        {"the target cannot be replaced", [] {
             // A folder with something in it cannot be replaced by renaming a file onto it. The
             // old file goes first because a folder cannot be made under a name in use.
             fs::remove("save/campaign.s_v");
             fs::create_directories("save/campaign.s_v/inside");
         }, false},
        {"the save folder cannot be made", [] {
             fs::remove_all("save");
             Touch("save");
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedGameFolder folder(false);
        fs::create_directory("save");
        std::ofstream("save/campaign.s_v") << "previous";
        c.breakIt();
        LogCapture log;
        EXPECT_FALSE(savedgame::SaveCampaignProgress("campaign", "M", true));
        EXPECT_EQ(log.Count("**ERROR**"), 2u);
        EXPECT_TRUE(log.Has("GameStateInGame::SaveCampaignState : **ERROR** couldn't save 'save\\campaign.s_v'"));
        if (c.previousKept) {
            EXPECT_EQ(Read("save/campaign.s_v"), "previous");
        }
        // In the first case the test itself made a folder of this name, so only the other cases
        // can show whether a temporary file was left.
        if (!fs::is_directory("save/campaign.s_v.tmp")) {
            EXPECT_FALSE(fs::exists("save/campaign.s_v.tmp"));
        }
    }
}

TEST(SavedGameFileTest, AReadOnlyFolderRefusesTheSave) {
    ScopedGameFolder folder(false);
    fs::create_directory("save");
    fs::permissions("save", fs::perms::owner_read | fs::perms::owner_exec);
    // An account such as root is not held by these permission bits. If the probe opens, the
    // refusal cannot be provoked, so the rights are restored and the test is skipped.
    if (std::ofstream("save/probe")) {
        fs::permissions("save", fs::perms::owner_all);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    LogCapture log;
    TiXmlDocument doc;
    savedgame::StartDocument(&doc, "c", "m", savedgame::InGame);
    EXPECT_FALSE(savedgame::WriteDocumentReplacing(doc, "save\\00000000.sav"));
    EXPECT_EQ(log.Count("**ERROR**"), 1u);
    fs::permissions("save", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty("save"));
}

TEST(SavedGameFileTest, StatusTextsAndTheDocumentsRoot) {
    EXPECT_STREQ(savedgame::MissionStatusText(0), "in-game");
    EXPECT_STREQ(savedgame::MissionStatusText(1), "completed");
    EXPECT_STREQ(savedgame::MissionStatusText(2), "failed");
    // A number outside the three states gives null rather than a text.
    EXPECT_EQ(savedgame::MissionStatusText(3), nullptr);

    TiXmlDocument doc;
    TiXmlElement* root = savedgame::StartDocument(&doc, "campaign", "M", savedgame::Failed);
    ASSERT_NE(doc.FirstChild(), nullptr);
    ASSERT_NE(doc.FirstChild()->ToDeclaration(), nullptr);
    EXPECT_STREQ(doc.FirstChild()->ToDeclaration()->Version(), "1.0");
    EXPECT_STREQ(root->Value(), "Tessarandel_Saved_Game");
    const TiXmlElement* data = root->FirstChildElement("Campaign_Data");
    ASSERT_NE(data, nullptr);
    // Attributes in the order the format gives them.
    const TiXmlAttribute* a = data->FirstAttribute();
    for (const char* name : {"campaign_name", "mission_name", "mission_status"}) {
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->Name(), name);
        a = a->Next();
    }
    EXPECT_STREQ(data->Attribute("mission_status"), "failed");

    savedgame::CampaignData read;
    TiXmlElement empty("Tessarandel_Saved_Game");
    EXPECT_FALSE(savedgame::ReadCampaignData(&empty, &read));
}

}  // namespace
