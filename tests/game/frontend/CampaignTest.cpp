// The campaign state and the mission briefing: which mission the progress
// file's outcome leads to, the end message after the last, broken campaign
// and progress files, and the running mission that passes straight on.
#include "game/CampaignFile.h"
#include "game/GameStateCampaign.h"
#include "game/frontend/BriefingChoice.h"
#include "engine/GameFont.h"
#include "game/frontend/MissionBriefDlg.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/TextScroller.h"
#include "tests/game/frontend/FrontEndFixture.h"

#include <filesystem>

namespace {

using frontendtest::FrontEndTest;
namespace fs = std::filesystem;

// These must equal the names in the data set's campaign file to the letter, since missions are
// looked up by exact name.
constexpr const char* kM1 = "Mission 1: First Light";
constexpr const char* kM2 = "Mission 2: Iron Fence";
constexpr const char* kM3 = "Mission 3: Two Fronts";

// Builds one mission element. Passing an empty briefing leaves the Briefing element out, which the
// tests of broken campaigns use. The strings go in unescaped, so they must not hold XML special
// characters.
std::string Mission(const char* name, const char* file, const char* briefing = "<Briefing><TextScroller>"
                                                                              "<Paragraph>Go.</Paragraph>"
                                                                              "</TextScroller></Briefing>") {
    return std::string("<Campaign_Mission name=\"") + name + "\" file=\"" + file + "\">" + briefing +
           "</Campaign_Mission>";
}
// The end message is always added, so a campaign without one has to be written out by hand.
std::string Campaign(const std::string& missions) {
    return "<Tessarandel_Campaign name=\"Test Wars\">" + missions +
           "<Campaign_End_Message><TextScroller><Paragraph>Over.</Paragraph></TextScroller>"
           "</Campaign_End_Message></Tessarandel_Campaign>";
}

// Tests the choice of briefing alone, from a campaign file written for each call, without a window
// or device.
class BriefingChoiceTest : public ::testing::Test {
protected:
    frontend::BriefingChoice Choose(const std::string& text, const std::string& mission, const std::string& status) {
        // The folder was made without the data link, so this creates a real data folder and the
        // campaign written below never reaches the data set.
        fs::create_directories("data/campaign");
        folder.WriteFile("data/campaign/test.xml", std::vector<unsigned char>(text.begin(), text.end()));
        // Loading succeeds even for a document with the wrong root element; ChooseBriefing is what
        // reports that.
        EXPECT_TRUE(campaign.Load("test"));
        return frontend::ChooseBriefing(campaign, mission, status);
    }
    ScopedGameFolder folder{false};
    CampaignFile campaign;
};

TEST_F(BriefingChoiceTest, TheOutcomeDecidesTheMission) {
    // Four missions, among them one without a name and two called A, so that the lookup has to
    // cope with empty and repeated names.
    const std::string three = Campaign(Mission("A", "a.sav") + Mission("", "nameless.sav") + Mission("B", "b.sav") +
                                       Mission("A", "second-a.sav"));
    // A failed mission is briefed again and a completed one leads to its successor. Completing B,
    // the third, gives the fourth entry, which is named A but starts second-a.sav. A completed
    // name that is not found falls back to the first mission, while a failed one that is not found
    // gives nothing.
    const struct {
        const char* mission;
        const char* status;
        frontend::BriefingChoice::Kind kind;
        const char* briefed;  // the dialog's mission name afterwards
        const char* file;
    } cases[] = {
        {"", "", frontend::BriefingChoice::Mission, "", "data\\campaign\\a.sav"},  // a new game
        {"A", "failed", frontend::BriefingChoice::Mission, "A", "data\\campaign\\a.sav"},
        {"B", "failed", frontend::BriefingChoice::Mission, "B", "data\\campaign\\b.sav"},
        {"A", "completed", frontend::BriefingChoice::Mission, "", "data\\campaign\\nameless.sav"},
        {"B", "completed", frontend::BriefingChoice::Mission, "A", "data\\campaign\\second-a.sav"},
        {"", "completed", frontend::BriefingChoice::Mission, "", "data\\campaign\\nameless.sav"},  // the second
        {"Z", "completed", frontend::BriefingChoice::Mission, "A", "data\\campaign\\a.sav"},       // the first
        {"a", "failed", frontend::BriefingChoice::Nothing, "a", ""},  // names match exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " " + c.status);
        const frontend::BriefingChoice choice = Choose(three, c.mission, c.status);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.missionName, c.briefed);
        EXPECT_EQ(choice.startFile, c.file);
        // Here a mission can be begun exactly when one was found.
        EXPECT_EQ(choice.canBegin, c.kind == frontend::BriefingChoice::Mission);
        if (c.kind == frontend::BriefingChoice::Mission) {
            EXPECT_NE(choice.text, nullptr);
        } else {
            EXPECT_EQ(choice.failure, "MissionBriefDlg::LoadCampaign : ERROR no Campaign_Mission element");
        }
    }
    // The last entry is also called A. Had the lookup taken that one, completing A would have led
    // to the end message.
    const frontend::BriefingChoice end = Choose(three, "A", "completed");
    EXPECT_EQ(end.kind, frontend::BriefingChoice::Mission) << "the first A is the one";
}

TEST_F(BriefingChoiceTest, AfterTheLastMissionTheEndMessageShowsUnderTheTitle) {
    // The only mission is completed, so no successor is left and the end message takes its place.
    const frontend::BriefingChoice end = Choose(Campaign(Mission("A", "a.sav")), "A", "completed");
    EXPECT_EQ(end.kind, frontend::BriefingChoice::EndMessage);
    EXPECT_EQ(end.title, "Test Wars");
    EXPECT_FALSE(end.canBegin);
    ASSERT_NE(end.text, nullptr);
    // Without an end message there is nothing to show after the last mission, and the failure
    // names the missing TextScroller.
    const frontend::BriefingChoice none =
        Choose("<Tessarandel_Campaign><Campaign_Mission name=\"A\" file=\"a.sav\"/></Tessarandel_Campaign>", "A",
               "completed");
    EXPECT_EQ(none.kind, frontend::BriefingChoice::Nothing);
    EXPECT_EQ(none.failure, "MissionBriefDlg::LoadCampaign : ERROR no TextScroller element");
}

TEST_F(BriefingChoiceTest, BrokenCampaignsSayWhatIsMissingAndOfferNoBeginThatCannotStart) {
    // Two kinds of damage are told apart. A mission whose briefing text is missing can still be
    // started, so canBegin stays true; without a campaign, a mission or a usable start file it is
    // false.
    const struct {
        const char* what;
        std::string text;
        bool canBegin;
        const char* failure;
    } cases[] = {
        {"no campaign", "<Other/>", false, "MissionBriefDlg::LoadCampaign : ERROR no Tessarandel_Campaign element"},
        {"no missions", Campaign(""), false, "MissionBriefDlg::LoadCampaign : ERROR no Campaign_Mission element"},
        {"no Briefing", Campaign(Mission("A", "a.sav", "")), true, "MissionBriefDlg::LoadCampaign : ERROR no Briefing element"},
        {"no TextScroller", Campaign(Mission("A", "a.sav", "<Briefing/>")), true,
         "MissionBriefDlg::LoadCampaign : ERROR no TextScroller element"},
        {"a start file outside the game", Campaign(Mission("A", "../../../etc/passwd")), false,
         "MissionBriefDlg::LoadCampaign : ERROR the mission names no start file inside the game"},
        {"no start file", Campaign(Mission("A", "")), false,
         "MissionBriefDlg::LoadCampaign : ERROR the mission names no start file inside the game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty mission and status stand for a new game, so the first mission is the one examined.
        const frontend::BriefingChoice choice = Choose(c.text, "", "");
        EXPECT_EQ(choice.canBegin, c.canBegin);
        EXPECT_EQ(choice.failure, c.failure);
        // This also holds for the two start-file cases, although their missions do carry a
        // briefing: a mission that cannot start shows no text.
        EXPECT_EQ(choice.text, nullptr);
    }
    // A campaign without missions is flagged apart from its failure text; the dialog has a message
    // of its own for it.
    EXPECT_TRUE(Choose(Campaign(""), "", "").noMissions);
}

// Runs the whole campaign state with its dialog, on the front-end fixture's display and the data
// set's campaign unless a test replaces it.
class CampaignTest : public FrontEndTest {
protected:
    // The campaign state for a progress file (or a saved game) of that outcome.
    GameStateCampaign* After(const std::string& campaign, const std::string& mission, const std::string& status) {
        fs::create_directories("save");
        WriteText("save/campaign.s_v", "<Tessarandel_Saved_Game><Campaign_Data campaign_name=\"" + campaign +
                                           "\" mission_name=\"" + mission + "\" mission_status=\"" + status +
                                           "\" /></Tessarandel_Saved_Game>");
        // The session is filled in before the state is made, because the briefing is already
        // chosen when Make returns.
        GameState::TheGameSession.savedGameFile = "save\\campaign.s_v";
        GameState::TheGameSession.campaignFilePending = true;
        return Make<GameStateCampaign>();
    }
    static MissionBriefDlg* Briefing(GameStateCampaign* state) {
        // A state without windows and one whose front window is of another type both give null, so
        // one check in the caller covers both.
        if (state->GUI->GetWindows().empty()) return nullptr;
        return dynamic_cast<MissionBriefDlg*>(state->GUI->GetWindows().front());
    }
};

TEST_F(CampaignTest, ANewGameBriefsTheFirstMissionAndNamesItsStartFile) {
    // The session names no progress file here, which is what makes this a new game.
    GameStateCampaign* state = Make<GameStateCampaign>();
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    // The briefing captures the input and is modal, so clicks are meant for it alone.
    EXPECT_EQ(state->GUI->captureWindow, brief);
    EXPECT_TRUE(state->GUI->modal);
    EXPECT_EQ(std::string(brief->label->GetText()), kM1);
    ASSERT_FALSE(brief->text->paragraphs.empty());
    // rfind with position 0 looks only at the start, so a result of 0 means that the paragraph
    // begins with these words.
    EXPECT_EQ(brief->text->paragraphs.front().rfind("Commander, welcome", 0), 0u);
    // The session now points at the mission's start file, which is what the next stage is to load.
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "data\\campaign\\mission_1.sav");
    EXPECT_TRUE(GameState::TheGameSession.campaignFilePending);
    EXPECT_TRUE(brief->beginButton->visible);
    // The dialog takes no clicks during its first two seconds, so the click on Begin has to wait
    // until they are over.
    Run(state, 2.5f);
    Draw();
    SavePicture("briefing");
    const auto metal = At(0.02f, 0.02f);
    EXPECT_GT(Brightness(metal), 150);

    ClickOn(brief->beginButton);
    EXPECT_EQ(state->Status(), GameState::Closing);
    EXPECT_TRUE(state->proceed);
}

TEST_F(CampaignTest, ClicksInTheFirstTwoSecondsReachNothing) {
    GameStateCampaign* state = Make<GameStateCampaign>();
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    // 1.9 s is just short of the two seconds and the 0.2 s below goes just past them, so the same
    // click is first ignored and then obeyed.
    Run(state, 1.9f);
    ClickOn(brief->cancelButton);
    EXPECT_EQ(state->Status(), GameState::Running);
    Run(state, 0.2f);
    ClickOn(brief->cancelButton);
    EXPECT_EQ(state->Status(), GameState::Closing);
    EXPECT_FALSE(state->proceed) << "back to the main menu";
    GAMESTAGE next;
    // The proceed flag is the state's only answer to what comes next: false turns the campaign
    // stage back to the main menu.
    ASSERT_TRUE(NextGameStage(GS_CAMPAIGN, state->proceed, &next));
    EXPECT_EQ(next, GS_MAINMENU);
    // Music and cursor as the main menu's, the volume from the time before the update.
    Run(state, 1.05f);
    // Closing takes one second, and 1.05 s is past it.
    EXPECT_EQ(state->Status(), GameState::Finished);
}

// Unlike the main menu's, the campaign's fade-in reads the time before each
// update; out, both go down over the second of Closing and finish only past it.
TEST_F(CampaignTest, MusicAndCursorFollowTheTimeBeforeEachUpdateAndCloseAfterASecond) {
    GameStateCampaign* state = Make<GameStateCampaign>();
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    // The expected volume is -1500 less 10000 for each second still missing from the first, held
    // at -10000. With 0.5 s before the update that is -1500 - 5000 = -6500. The cursor is still
    // hidden at 1.0 and shown at 1.25.
    const struct {
        float dt;
        int volume;
        bool cursor;
    } steps[] = {
        {0.5f, -10000, false},  // time 0 before: -1500 - 10000, held to silence
        {0.5f, -6500, false},   // 0.5
        {0.25f, -1500, false},  // 1.0
        {0.1f, -1500, true},    // 1.25
    };
    for (const auto& step : steps) {
        state->Update(step.dt);
        EXPECT_EQ(player->Volume(), step.volume) << "at " << state->time;
        EXPECT_EQ(CursorShown(), step.cursor) << "at " << state->time;
    }
    // The table took the time to 1.35 s; another second brings it past two, so that the click on
    // Cancel counts.
    Run(state, 1.0f);
    ClickOn(brief->cancelButton);
    ASSERT_EQ(state->Status(), GameState::Closing);
    state->Update(0.5f);
    // On the way out the step just made is already counted: half a second takes 5000 off -1500.
    // After a full second it would be -11500, which is held at -10000.
    EXPECT_EQ(player->Volume(), -6500);
    state->Update(0.5f);
    EXPECT_EQ(player->Volume(), -10000);
    EXPECT_EQ(state->Status(), GameState::Closing) << "a second of Closing has not yet passed it";
    // Any further step carries the time past the second, and only then is the state finished.
    state->Update(0.01f);
    EXPECT_EQ(state->Status(), GameState::Finished);
}

TEST_F(CampaignTest, TheProgressFileDecidesTheNextBriefing) {
    // The cases cover completing the first and second missions and failing the second, each
    // through a progress file on disk.
    const struct {
        const char* mission;
        const char* status;
        const char* label;
        const char* file;
    } cases[] = {
        {kM1, "completed", kM2, "data\\campaign\\mission_2.sav"},
        {kM2, "failed", kM2, "data\\campaign\\mission_2.sav"},
        {kM2, "completed", kM3, "data\\campaign\\mission_3.sav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " " + c.status);
        MissionBriefDlg* brief = Briefing(After("campaign", c.mission, c.status));
        ASSERT_NE(brief, nullptr);
        EXPECT_EQ(std::string(brief->label->GetText()), c.label);
        // After put the progress file's path here; the briefing has replaced it with the start
        // file of the mission it shows.
        EXPECT_EQ(GameState::TheGameSession.savedGameFile, c.file);
        EXPECT_TRUE(brief->beginButton->visible);
    }
}

TEST_F(CampaignTest, AfterTheLastMissionOnlyCancelLeadsOnFromTheEndMessage) {
    GameStateCampaign* state = After("campaign", kM3, "completed");
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    // The dialog's title becomes the campaign's name and the mission label stays empty, as no
    // mission is being briefed.
    EXPECT_EQ(std::string(brief->title->GetText()), "The Energium Wars");
    EXPECT_EQ(std::string(brief->label->GetText()), "");
    EXPECT_FALSE(brief->text->paragraphs.empty());
    // With no mission left, neither Begin nor Skip has anything to lead to, so Cancel is the one
    // way out.
    EXPECT_FALSE(brief->beginButton->visible);
    EXPECT_FALSE(brief->skipButton->visible);
    EXPECT_TRUE(brief->cancelButton->visible);
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\campaign.s_v") << "the session is not changed";
    Run(state, 2.5f);
    Draw();
    SavePicture("briefing-end-message");
}

TEST_F(CampaignTest, SkipTwiceFromTheFirstMissionBriefsTheThird) {
    GameStateCampaign* state = Make<GameStateCampaign>();
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    Run(state, 2.5f);
    ClickOn(brief->skipButton);
    // Skip briefs the next mission in the same dialog, without leaving the state.
    EXPECT_EQ(std::string(brief->label->GetText()), kM2);
    ClickOn(brief->skipButton);
    EXPECT_EQ(std::string(brief->label->GetText()), kM3);
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "data\\campaign\\mission_3.sav");
    // The scroller keeps one child line for each paragraph. Lines left over from the previous
    // briefing would make the two counts differ.
    EXPECT_EQ(brief->text->paragraphs.size(), brief->text->children.size()) << "cleared before each";
    // Skipping changes the dialog and the session's start file, but not the outcome the state was
    // loaded with.
    EXPECT_TRUE(state->missionStatus.empty()) << "the state's own strings stay";
}

// A paragraph wider than its line is squeezed to fit, which leaves a long
// one unreadable on a small screen: every line of the data set's briefings
// and of its end message fits at its own width.
TEST_F(CampaignTest, EveryBriefingLineFitsTheScrollerWithoutBeingSqueezed) {
    GameStateCampaign* state = Make<GameStateCampaign>();
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    GameFont* font = state->GUI->GetFont();
    ASSERT_NE(font, nullptr);
    // Without this wait the clicks on Skip below would be ignored and the first page measured four
    // times.
    Run(state, 2.5f);
    std::vector<std::string> shown;
    for (int page = 0; page < 4; ++page) {  // the three missions, then the end message
        shown.push_back(brief->label->GetText());
        ASSERT_FALSE(brief->text->children.empty());
        for (const auto& [id, line] : brief->text->children) {
            float x, y, width, height;
            line->GetInnerRect(&x, &y, &width, &height);
            D3DXVECTOR2 extent(0.0f, 0.0f);
            font->GetTextExtent(line->GetText(), &extent);
            // The font measures the text at scale 1, so it is multiplied by the line's own scale
            // before it is compared with the inner width.
            EXPECT_LE(extent.x * line->textScale, width) << shown.back() << ": " << line->GetText();
        }
        ClickOn(brief->skipButton);
    }
    // The labels prove that the four different pages were visited; the end message has an empty
    // one.
    EXPECT_EQ(shown, (std::vector<std::string>{kM1, kM2, kM3, ""}));
    Draw();
    SavePicture("briefing-end-message-after-skips");
}

TEST_F(CampaignTest, BrokenCampaignAndProgressFilesLogAndLeaveAWayBack) {
    struct Case {
        const char* what;
        // A function, so that each state is built inside the loop, after the session has been
        // cleared, and not while the table is filled.
        std::function<GameStateCampaign*()> make;
        const char* line;
    };
    const Case cases[] = {
        {"no such campaign", [&] { return After("nothere", kM1, "failed"); },
         "MissionBriefDlg::LoadCampaign(data\\campaign\\nothere.xml) : ERROR loading file"},
        {"a campaign outside the game", [&] { return After("../../secret", kM1, "failed"); },
         "MissionBriefDlg::LoadCampaign(data\\campaign\\../../secret.xml) : ERROR loading file"},
        {"a mission the campaign does not hold", [&] { return After("campaign", "Mission 9", "failed"); },
         "MissionBriefDlg::LoadCampaign : ERROR no Campaign_Mission element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState::TheGameSession.savedGameFile.clear();
        GameStateCampaign* state = c.make();
        MissionBriefDlg* brief = Briefing(state);
        ASSERT_NE(brief, nullptr);
        EXPECT_TRUE(log.Has(c.line));
        // Begin is hidden because no start file was found, yet the dialog itself still opens, so
        // that Cancel can be clicked.
        EXPECT_FALSE(brief->beginButton->visible) << "nothing to start";
        EXPECT_TRUE(brief->text->paragraphs.empty());
        // The two-second wait for clicks applies to a failed briefing as well.
        Run(state, 2.5f);
        ClickOn(brief->cancelButton);
        EXPECT_EQ(state->Status(), GameState::Closing);
        EXPECT_FALSE(state->proceed);
    }
}

TEST_F(CampaignTest, ACampaignWithoutMissionsSaysSoAndLeadsBackToTheMenu) {
    // A data folder of this test's own: the data set's pictures, a campaign of none.
    fs::remove("data");
    // Removing the link first matters: through it, the campaign file written below would land in
    // the data set itself. Removing a symbolic link leaves its target alone.
    fs::create_directories("data/campaign");
    // Only the artwork is linked back, so the screen can still draw while the campaign comes from
    // this test.
    fs::create_directory_symlink(fs::path(TESS_DATA_SET_DIR) / "data" / "artwork", "data/artwork");
    WriteText("data/campaign/campaign.xml", "<Tessarandel_Campaign name=\"Empty\"><Campaign_End_Message/>"
                                            "</Tessarandel_Campaign>");
    GameStateCampaign* state = Make<GameStateCampaign>();
    MissionBriefDlg* brief = Briefing(state);
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(std::string(brief->label->GetText()), MissionBriefDlg::kNoMissionsText);
    EXPECT_TRUE(log.Has("MissionBriefDlg::LoadCampaign : ERROR no Campaign_Mission element"));
    EXPECT_FALSE(brief->beginButton->visible);
    // With no mission to start, the session is not given a start file.
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "");
    Run(state, 2.5f);
    Draw();
    SavePicture("briefing-no-missions");
    ClickOn(brief->cancelButton);
    EXPECT_EQ(state->Status(), GameState::Closing);
    EXPECT_FALSE(state->proceed);
}

TEST_F(CampaignTest, AProgressFileThatCannotBeReadGivesTheNewGameBriefing) {
    // An empty file, a proper root without Campaign_Data and text that is not XML are treated
    // alike: each is logged and then briefed as a new game.
    for (const char* text : {"", "<Tessarandel_Saved_Game/>", "garbage"}) {
        SCOPED_TRACE(text);
        fs::create_directories("save");
        WriteText("save/campaign.s_v", text);
        GameState::TheGameSession.savedGameFile = "save\\campaign.s_v";
        GameState::TheGameSession.campaignFilePending = true;
        GameStateCampaign* state = Make<GameStateCampaign>();
        EXPECT_TRUE(log.Has("GameStateCampaign::LoadMissionDetails : ERROR 'save\\campaign.s_v' holds no campaign data"));
        MissionBriefDlg* brief = Briefing(state);
        ASSERT_NE(brief, nullptr);
        EXPECT_EQ(std::string(brief->label->GetText()), kM1);
    }
    // A save that has gone since it was chosen.
    GameState::TheGameSession.savedGameFile = "save\\00000007.sav";
    // No such save exists in this folder, and the result is again the first mission's briefing.
    MissionBriefDlg* brief = Briefing(Make<GameStateCampaign>());
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(std::string(brief->label->GetText()), kM1);
}

TEST_F(CampaignTest, ALoadedRunningMissionPassesStraightOnWithoutABriefing) {
    fs::create_directories("save");
    // The data set's start file for a mission already holds a running mission, so a copy of it
    // serves as a saved game.
    fs::copy_file("data/campaign/mission_2.sav", "save/00000000.sav");
    GameState::TheGameSession.savedGameFile = "save\\00000000.sav";
    GameState::TheGameSession.campaignFilePending = true;
    GameStateCampaign* state = Make<GameStateCampaign>();
    EXPECT_EQ(state->missionStatus, "in-game");
    // A running mission needs no briefing, so no dialog is opened at all.
    EXPECT_TRUE(state->GUI->GetWindows().empty());
    // The first update is enough to start closing with proceed set, without any click or the
    // two-second wait.
    state->Update(0.05f);
    EXPECT_EQ(state->Status(), GameState::Closing);
    EXPECT_TRUE(state->proceed);
    // A full second of Closing is not yet enough; the small step after it finishes the state.
    Run(state, 1.0f);
    EXPECT_EQ(state->Status(), GameState::Closing);
    state->Update(0.05f);
    EXPECT_EQ(state->Status(), GameState::Finished);
    // The session still names the save, so the next stage continues from it and not from the
    // campaign's own start file.
    EXPECT_EQ(GameState::TheGameSession.savedGameFile, "save\\00000000.sav");

    // One that says it runs but holds no mission is briefed instead.
    WriteText("save/00000001.sav", "<Tessarandel_Saved_Game><Campaign_Data campaign_name=\"campaign\" "
                                   "mission_name=\"Mission 2: Iron Fence\" mission_status=\"in-game\" />"
                                   "</Tessarandel_Saved_Game>");
    GameState::TheGameSession.savedGameFile = "save\\00000001.sav";
    // The status says in-game, but there is only Campaign_Data in the file. The state falls back
    // on the mission name in it and briefs that mission.
    GameStateCampaign* broken = Make<GameStateCampaign>();
    EXPECT_TRUE(log.Has("GameStateCampaign::LoadMissionDetails : ERROR 'save\\00000001.sav' holds no running mission"));
    MissionBriefDlg* brief = Briefing(broken);
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(std::string(brief->label->GetText()), kM2);
}

}  // namespace
