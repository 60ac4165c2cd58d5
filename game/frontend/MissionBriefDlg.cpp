/*
 * Shows a campaign mission's briefing and prepares the session to start that mission. The
 * constructor builds the widgets and then calls LoadBriefing, which loads the campaign file, lets
 * ChooseBriefing decide what to show and puts the result into the widgets and the session. OnSkip
 * changes the stored status and runs LoadBriefing again, so the mission name and status members
 * carry the progress from one briefing to the next. Begin and Cancel both close the state and
 * differ only in the flag they pass.
 */
#include "game/frontend/MissionBriefDlg.h"

#include "engine/Logger.h"
#include "game/CampaignFile.h"
#include "game/GameState.h"
#include "game/frontend/BriefingChoice.h"
#include "game/frontend/DialogBuilder.h"
#include "game/frontend/FrontEndOrders.h"
#include "gui/TextScroller.h"

#include <tinyxml.h>

namespace {
constexpr DWORD kButtonBackground = 0xbeaaaaaa;
constexpr DWORD kButtonText = 0xff00c800;
constexpr float kArrowSize = 0.038f;
constexpr int kParagraphsInView = 17;
}  // namespace

MissionBriefDlg::MissionBriefDlg(GUIManager* manager, GameState* owner, const std::string& campaign,
                                 const std::string& mission, const std::string& status)
    : GUIDialog(manager), state(owner), campaignName(campaign), missionName(mission), missionStatus(status) {
    frontend::Place(this, {0.0f, 0.0f, 1.0f, 1.0f});
    textureMode = TEXTURE_TILED;
    textureScaleU = textureScaleV = 4.0f;
    backgroundColour = 0xffffffff;
    SetTexture("data\\artwork\\metal002.dds");

    title = frontend::AddLabel(this, TITLE_ID, {0.3f, 0.9f, 0.4f, 0.1f}, "Mission Briefing", 0xffe6e6e6, 4, 2.0f);
    label = frontend::AddLabel(this, LABEL_ID, {0.1f, 0.85f, 0.4f, 0.05f}, "", 0xff00c800, 3, 1.2f);

    text = new TextScroller(manager);
    text->arrowSize = kArrowSize;
    text->UpdateButtonPositions();
    // The two arrows take 2 x 0.038 of the height, and the remaining 0.924 is shared by 17
    // paragraphs, about 0.054 each.
    text->elementSize = (1.0f - 2.0f * kArrowSize) / float(kParagraphsInView);
    text->backgroundColour = 0x64000000;
    text->textColour = 0xffc8c8c8;
    for (GUIArrowButton* arrow : {&text->firstArrow, &text->secondArrow}) {
        arrow->backgroundColour = 0xbe969696;
        arrow->textColour = 0xbe00aa00;
    }
    frontend::Attach(this, TEXT_ID, text, {0.025f, 0.2f, 0.95f, 0.65f});

    beginButton = frontend::AddButton(this, BEGIN_ID, {0.3f, 0.1f, 0.175f, 0.05f}, "Begin mission", kButtonBackground,
                                      kButtonText, 1.0f);
    cancelButton = frontend::AddButton(this, CANCEL_ID, {0.525f, 0.1f, 0.175f, 0.05f}, "Cancel", kButtonBackground,
                                       kButtonText, 1.0f);
    skipButton = frontend::AddButton(this, SKIP_ID, {0.75f, 0.1f, 0.2f, 0.05f}, "[8T8]SKIP MISSION",
                                     kButtonBackground, 0xffc8c800, 1.0f);
    frontend::MakeModal(this);
    // This comes last because LoadBriefing writes to the title, label, text and buttons, which
    // must all exist by then.
    LoadBriefing();
}

MissionBriefDlg::~MissionBriefDlg() = default;

void MissionBriefDlg::LoadBriefing() {
    // The method runs again after each skip, so the old briefing goes first; a failed load or a
    // choice without text then leaves none of it on show.
    text->Clear();
    CampaignFile campaign;
    if (!campaign.Load(campaignName.empty() ? "campaign" : campaignName)) {
        Logger::OutputLineF("MissionBriefDlg::LoadCampaign(%s) : ERROR loading file", campaign.Path().c_str());
        // Nothing here names a mission the in-game state could start.
        beginButton->visible = false;
        return;
    }
    const frontend::BriefingChoice choice = frontend::ChooseBriefing(campaign, missionName, missionStatus);
    // The chosen mission replaces the one asked for, so a skip applies to the mission on show. If
    // "A" is skipped and the choice is "B", the next skip passes "B" as completed, not "A".
    missionName = choice.missionName;
    if (choice.kind == frontend::BriefingChoice::Mission) {
        label->SetText(choice.label.c_str());
        // The session is filled when the mission is shown, not when Begin is clicked, which is why
        // OnStart only has to close the state.
        if (choice.canBegin) {
            GameSession& session = GameState::TheGameSession;
            session.savedGameFile = choice.startFile;
            session.campaignFilePending = true;
        }
    } else if (choice.kind == frontend::BriefingChoice::EndMessage) {
        // With the end message there is no mission to name or to skip, so the label is emptied and
        // the skip button goes.
        label->SetText("");
        title->SetText(choice.title.c_str());
        skipButton->visible = false;
    } else if (choice.noMissions) {
        label->SetText(kNoMissionsText);
    }
    // Begin is offered only for a mission whose start file is now the session's.
    beginButton->visible = choice.canBegin;
    if (choice.text) text->LoadText(const_cast<TiXmlElement*>(choice.text));
    // A failure does not stop the display: whatever the choice did supply is already in the
    // widgets.
    if (!choice.failure.empty()) Logger::OutputLine(choice.failure.c_str());
}

void MissionBriefDlg::OnChildEvent(unsigned long id, int code) {
    if (code != CHILD_CLICKED) return;
    switch (id) {
    case BEGIN_ID: OnStart(); break;
    case CANCEL_ID: OnCancel(); break;
    case SKIP_ID: OnSkip(); break;
    default: break;
    }
}

void MissionBriefDlg::OnStart() { frontend::CloseState(state, true); }

void MissionBriefDlg::OnCancel() { frontend::CloseState(state, false); }

void MissionBriefDlg::OnSkip() {
    missionStatus = "completed";
    LoadBriefing();
}
