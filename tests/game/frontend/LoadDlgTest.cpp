// The load dialog and what it reads of saved games: the list of the save
// folder, each file's date, mission and game time or status, the selection,
// loading, and the files that are gone or damaged by the time Load is pressed.
#include "game/GameStateMainMenu.h"
#include "game/frontend/LoadDlg.h"
#include "game/frontend/SavedGameDetailWnd.h"
#include "game/frontend/SavedGameDetails.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/ScrollListWnd.h"
#include "tests/game/frontend/FrontEndFixture.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <utime.h>

namespace {

using frontendtest::FrontEndTest;
namespace fs = std::filesystem;

// The gameState text is spliced in raw after Campaign_Data, so it must be well-formed XML of its
// own. Left empty, the file holds the outcome alone, which is enough to load a "completed" or
// "failed" game but not an "in-game" one.
std::string SavedGame(const char* mission, const char* status, const char* gameState = "") {
    return std::string("<?xml version=\"1.0\" ?><Tessarandel_Saved_Game><Campaign_Data campaign_name=\"campaign\" "
                       "mission_name=\"") +
           mission + "\" mission_status=\"" + status + "\" />" + gameState + "</Tessarandel_Saved_Game>";
}
// A running mission on the data set's small map; levelPlayers goes into its
// RTSGameLevel element.
std::string Running(const char* mission, const char* elapsed, const char* map = "small",
                    const std::string& levelPlayers = "") {
    // GameState and RTSGameLevel go in side by side under the root. The elapsed text is copied
    // unchecked, so a case may pass "x" just to have something to cut out. The temporary behind
    // c_str() lives until SavedGame returns, which is long enough because SavedGame builds its own
    // string.
    return SavedGame(mission, "in-game",
                     (std::string("<GameState><Map name=\"") + map + "\" key=\"1\" elapsed_time=\"" + elapsed +
                      "\" /><Camera /></GameState><RTSGameLevel>" + levelPlayers + "</RTSGameLevel>")
                         .c_str());
}
// One computer side as an element for Running's levelPlayers. The results can be joined with + to
// give a level several sides.
std::string ComputerSide(const char* config, const char* script) {
    return std::string("<RTSAIPlayerBase><start_point X=\"1\" Y=\"1\" /><AI_cfg path=\"") + config +
           "\" /><AI_script path=\"" + script + "\" /></RTSAIPlayerBase>";
}

TEST(SavedGameTextTest, GameTimeIsTruncatedToHundredthsAndNeverNegative) {
    // The fraction is cut to one digit, not rounded: 0.29 gives .2 where rounding would give .3.
    // 3725.5 is 3600 + 120 + 5.5, hence 01:02:05.5. Hours wrap after a day, so 86461 seconds reads
    // 00:01:01.0. Negative, NaN, infinite and huge values all read as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3725.5, "01:02:05.5"},
        {65.3, "00:01:05.3"},
        {0.29, "00:00:00.2"},  // 28.999... hundredths
        {86400.0 + 61.0, "00:01:01.0"},
        {-5.0, "00:00:00.0"},
        {std::nan(""), "00:00:00.0"},
        {std::numeric_limits<double>::infinity(), "00:00:00.0"},
        {1e300, "00:00:00.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(frontend::SavedGameTimeText(c.seconds), c.text) << c.seconds;
}

TEST(SavedGameTextTest, DateIsTheLocalLastWriteTimeInWords) {
    const char* previous = getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards `previous`
    // serves only as a flag, which keeps a TZ that was unset apart from one that was set but
    // empty.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ; the expected texts below are in UTC.
    tzset();
    // The day has no leading zero while hours, minutes and seconds do. The last row is a leap day
    // in a century year, which exists because 2000 divides by 400.
    const struct {
        int64_t unixTime;
        const char* text;
    } cases[] = {
        {1797498303, "Thursday 17 December 2026 at 09:05:03"},
        {0, "Thursday 1 January 1970 at 00:00:00"},
        {951782400, "Tuesday 29 February 2000 at 00:00:00"},
    };
    for (const auto& c : cases) {
        // A FILETIME counts 100-nanosecond steps from 1601, so seconds are multiplied by ten
        // million and the distance from 1601 to 1970 is added. Unix time 0 becomes exactly that
        // offset.
        const uint64_t ticks = uint64_t(c.unixTime) * 10000000ull + 116444736000000000ull;
        // The low half comes first in FILETIME; the cast to DWORD drops the upper 32 bits.
        const FILETIME time{DWORD(ticks), DWORD(ticks >> 32)};
        EXPECT_EQ(frontend::SavedGameDateText(time), c.text);
    }
    // All bits set lies beyond the range Windows converts to a calendar date, so the text falls
    // back to N/A.
    EXPECT_EQ(frontend::SavedGameDateText(FILETIME{0xffffffffu, 0xffffffffu}), "N/A");
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Needed a second time, or later tests in this process could go on using UTC.
    tzset();
}

class SavedGameFolderTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        // The folder is made here and not in the fixture's set-up, so a test that never writes has
        // no save folder at all. Repeated calls are harmless, since an existing directory is left
        // as it is.
        fs::create_directories("save");
        folder.WriteFile(("save/" + name).c_str(), std::vector<unsigned char>(text.begin(), text.end()));
    }
    ScopedGameFolder folder;
};

TEST_F(SavedGameFolderTest, NoSaveFolderListsNothing) { EXPECT_TRUE(frontend::FindSavedGames().empty()); }

TEST_F(SavedGameFolderTest, TheSavFilesAreListedByName) {
    // Written out of order to show that the result is sorted. The extension matches in either
    // case, but must match whole: "x.save" and "campaign.s_v" stay out.
    for (const char* name : {"00000001.sav", "00000000.sav", "B.SAV", "notes.txt", "x.save", "campaign.s_v"})
        Write(name, SavedGame("m", "completed"));
    // A directory is not listed even when its name ends in .sav.
    fs::create_directories("save/folder.sav");
    std::vector<std::string> names;
    for (const auto& entry : frontend::FindSavedGames()) names.push_back(entry.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"00000000.sav", "00000001.sav", "B.SAV"}));
}

TEST_F(SavedGameFolderTest, EachFileShowsItsMissionAndGameTimeOrStatus) {
    // A missing attribute gives an empty text, while a missing Campaign_Data, a wrong root or
    // unreadable XML gives N/A. The time is shown only when an in-game save carries its game
    // state; otherwise the status word is shown. The 17 characters cut in one case are the whole
    // of ` elapsed_time="x"` with its leading space.
    const struct {
        const char* what;
        std::string text;
        const char* name;
        const char* label;
        const char* value;
        bool loadable;
    } cases[] = {
        {"running", Running("Outpost", "3725.5"), "Outpost", "Game-Time:", "01:02:05.5", true},
        {"completed", SavedGame("Outpost", "completed"), "Outpost", "Status:", "completed", true},
        {"failed", SavedGame("Outpost", "failed"), "Outpost", "Status:", "failed", true},
        {"running without a time", Running("Outpost", "x").replace(Running("Outpost", "x").find(" elapsed"), 17, ""),
         "Outpost", "Game-Time:", "00:00:00.0", true},
        {"running without its map", SavedGame("Outpost", "in-game"), "Outpost", "Status:", "in-game", false},
        {"an unknown status", SavedGame("Outpost", "won"), "Outpost", "Status:", "won", false},
        {"no attributes", "<Tessarandel_Saved_Game><Campaign_Data/></Tessarandel_Saved_Game>", "", "Status:", "",
         false},
        {"no Campaign_Data", "<Tessarandel_Saved_Game/>", "N/A", "Status:", "N/A", false},
        {"another root", "<Saved><Campaign_Data mission_name=\"a\"/></Saved>", "N/A", "Status:", "N/A", false},
        {"not XML", "\x01\x02 garbage <<", "N/A", "Status:", "N/A", false},
        {"empty", "", "N/A", "Status:", "N/A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is overwritten on each pass, so exactly one file is found every time.
        Write("00000000.sav", c.text);
        const auto found = frontend::FindSavedGames();
        ASSERT_EQ(found.size(), 1u);
        const frontend::SavedGameRow row = frontend::DescribeSavedGame(found[0]);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.loadable, c.loadable);
        // The date comes from the file's write time and not its contents, so even an empty or
        // damaged file has one.
        EXPECT_NE(row.date, "N/A");
    }
}

// The dialog opened from the running main menu.
class LoadDlgTest : public FrontEndTest {
protected:
    // Call this before Open(): the dialog reads the folder when it opens.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories("save");
        WriteText(("save/" + name).c_str(), text);
    }
    LoadDlg* Open() {
        menu = Make<GameStateMainMenu>();
        // The menu takes clicks only from one second on, so the run goes past that before Load is
        // clicked.
        Run(menu, 1.5f);
        Click(0.5f, 0.525f);
        auto* dialog = dynamic_cast<LoadDlg*>(menu->GUI->GetWindows().back());
        // An ASSERT cannot be used in a function that returns a value, so callers have to check
        // the result for null themselves.
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // Compares addresses only and never follows the pointer, so it may be asked about a dialog
    // that has already been deleted. Open() must have set `menu` first.
    bool Open(const LoadDlg* dialog) const {
        const auto& windows = menu->GUI->GetWindows();
        return std::find(windows.begin(), windows.end(), dialog) != windows.end();
    }
    // Ids count from 0 in the order of the sorted file names. The result is null when there is no
    // such row.
    static SavedGameDetailWnd* Row(LoadDlg* dialog, unsigned long id) {
        return dynamic_cast<SavedGameDetailWnd*>(dialog->list->GetChild(id));
    }
    GameStateMainMenu* menu = nullptr;
};

TEST_F(LoadDlgTest, RowsShowTheSavesAndLoadHandsTheChosenOneToTheMenu) {
    Write("00000000.sav", Running("First Light", "65.3"));
    Write("00000001.sav", SavedGame("Outpost", "completed"));
    LoadDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->list->children.size(), 2u);
    EXPECT_EQ(std::string(Row(dialog, 0)->name->GetText()), "First Light");
    EXPECT_EQ(std::string(Row(dialog, 0)->label->GetText()), "Game-Time:");
    EXPECT_EQ(std::string(Row(dialog, 0)->value->GetText()), "00:01:05.3");
    EXPECT_EQ(std::string(Row(dialog, 1)->name->GetText()), "Outpost");
    EXPECT_EQ(std::string(Row(dialog, 1)->label->GetText()), "Status:");
    EXPECT_EQ(std::string(Row(dialog, 1)->value->GetText()), "completed");
    EXPECT_EQ(Row(dialog, 1)->userData, 1);
    EXPECT_EQ(Row(dialog, 1)->backgroundColour, 0xb4808080u);
    // Nothing is selected at first, so there is nothing to load or to describe.
    EXPECT_FALSE(dialog->loadButton->visible);
    EXPECT_FALSE(dialog->details->visible);

    ClickOn(Row(dialog, 1));
    EXPECT_TRUE(dialog->loadButton->visible);
    EXPECT_TRUE(dialog->details->visible);
    EXPECT_EQ(std::string(dialog->details->name->GetText()), "Outpost");
    EXPECT_EQ(std::string(dialog->details->value->GetText()), "completed");
    EXPECT_EQ(std::string(dialog->details->date->GetText()), Row(dialog, 1)->date->GetText());
    Draw();
    SavePicture("load-dialog");

    ClickOn(dialog->loadButton);
    // From here on `dialog` may no longer be followed; the remaining checks go through the menu
    // and the session.
    EXPECT_FALSE(Open(dialog));
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\00000001.sav");
    EXPECT_TRUE(GameState::TheGameSession.campaignFilePending);
    EXPECT_EQ(menu->Status(), GameState::Closing);
    EXPECT_EQ(menu->GUI->captureWindow, nullptr);
    EXPECT_FALSE(menu->GUI->modal);
}

TEST_F(LoadDlgTest, ASaveDamagedOrGoneByTheTimeLoadIsPressedIsRefused) {
    Write("00000000.sav", Running("First Light", "65.3"));
    Write("00000001.sav", "not a saved game");
    LoadDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->list->children.size(), 2u) << "listed, with N/A";
    EXPECT_EQ(std::string(Row(dialog, 1)->name->GetText()), "N/A");

    // A damaged save can still be selected and its Load button pressed; the refusal comes only at
    // the press.
    ClickOn(Row(dialog, 1));
    ClickOn(dialog->loadButton);
    EXPECT_TRUE(log.Has("LoadDlg::OnLoad : ERROR 'save\\00000001.sav' is not a saved game that can be loaded"));
    ASSERT_TRUE(Open(dialog));
    EXPECT_EQ(menu->Status(), GameState::Running);
    // A refusal also drops the selection, so Load stays hidden until a row is clicked again.
    EXPECT_FALSE(dialog->loadButton->visible);

    ClickOn(Row(dialog, 0));
    // Removed after the row was selected, so the dialog still holds an entry for a file that is
    // gone.
    fs::remove("save/00000000.sav");
    ClickOn(dialog->loadButton);
    EXPECT_TRUE(log.Has("LoadDlg::OnLoad : ERROR 'save\\00000000.sav' is no longer there"));
    ASSERT_TRUE(Open(dialog));
    EXPECT_EQ(menu->Status(), GameState::Running);
    ASSERT_EQ(dialog->list->children.size(), 1u) << "the list is read again";
    EXPECT_EQ(dialog->found[0].fileName, "00000001.sav");
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "");
}

// A running mission needs its map and its computer sides' files: a save
// that names one that cannot be opened is listed but not loaded, so the
// player stays in the dialog instead of the run ending.
TEST_F(LoadDlgTest, ASaveWhoseMapOrComputerSideFilesCannotBeOpenedIsRefused) {
    const std::string robot = ComputerSide("data\\ai\\robot_config.xml", "data\\ai\\robot_script.xml");
    const struct {
        const char* what;
        std::string text;
        // Three meanings: null for a save that loads, an empty text for a side that names no file
        // at all, and otherwise the path expected in the log.
        const char* missing;  // the file the refusal names; null when it loads
    } cases[] = {
        {"map and sides there", Running("Outpost", "5", "small", robot + robot), nullptr},
        {"no such map", Running("Outpost", "5", "nosuchmap", robot), "data\\maps\\nosuchmap.lev"},
        {"a side's configuration gone",
         Running("Outpost", "5", "small", robot + ComputerSide("data\\ai\\gone.xml", "data\\ai\\robot_script.xml")),
         "data\\ai\\gone.xml"},
        {"a side's script gone",
         Running("Outpost", "5", "small", ComputerSide("data\\ai\\robot_config.xml", "data\\ai\\gone_script.xml")),
         "data\\ai\\gone_script.xml"},
        {"a side without its files", Running("Outpost", "5", "small", "<RTSAIPlayerBase />"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case that loads leaves its file name in the session; without this reset the later
        // checks for an empty name would fail.
        GameState::TheGameSession = GameSession();
        Write("00000000.sav", c.text);
        LoadDlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->list->children.size(), 1u) << "listed like any other";
        EXPECT_EQ(std::string(Row(dialog, 0)->label->GetText()), "Game-Time:");
        ClickOn(Row(dialog, 0));
        ClickOn(dialog->loadButton);
        if (!c.missing) {
            EXPECT_FALSE(Open(dialog));
            EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\00000000.sav");
            // Loading has already closed this dialog, so the Cancel click at the end of the loop
            // must be skipped.
            continue;
        }
        const std::string line = *c.missing ? std::string("needs '") + c.missing + "', which cannot be opened"
                                            : std::string("names no file for a computer side");
        EXPECT_TRUE(log.Has("LoadDlg::OnLoad : ERROR 'save\\00000000.sav' " + line)) << line;
        ASSERT_TRUE(Open(dialog));
        EXPECT_EQ(menu->Status(), GameState::Running);
        EXPECT_EQ(GameState::TheGameSession.savedGameFile, "");
        ClickOn(dialog->cancelButton);
    }
}

TEST_F(LoadDlgTest, WithoutSavesOnlyCancelDoesAnything) {
    LoadDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->list->children.empty());
    // With no rows the click must select nothing, so Load stays hidden.
    Click(0.5f, 0.7f);  // where the first row would be
    EXPECT_FALSE(dialog->loadButton->visible);
    ClickOn(dialog->cancelButton);
    EXPECT_FALSE(Open(dialog));
    EXPECT_EQ(menu->Status(), GameState::Running);
}

TEST_F(LoadDlgTest, SixSavesShowFiveRowsAndScroll) {
    // One digit after seven zeros keeps name order equal to i, so row 5 is the sixth file.
    for (int i = 0; i < 6; ++i) Write("0000000" + std::to_string(i) + ".sav", SavedGame("m", "failed"));
    LoadDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->list->VisibleSlots(), 5);
    ClickOn(&dialog->list->firstArrow);  // the down arrow, at the bottom
    EXPECT_EQ(dialog->list->firstVisible, 1);
    // Row 5 lies outside the five slots until the list has moved down by one, to rows 1 to 5. The
    // selected id is the row's own and not its slot on screen, which is now 4.
    ClickOn(Row(dialog, 5));
    EXPECT_EQ(dialog->list->selectedId, 5);
    EXPECT_TRUE(dialog->loadButton->visible);
}

}  // namespace
