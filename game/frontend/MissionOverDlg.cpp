/*
 * Shows the result of a mission with a table of what the players achieved, and reports how the
 * user leaves it. The constructor takes the figures from TallyPlayers and StatisticsRows and turns
 * them into labels once, so later changes in the level do not reach the table. OnChildEvent then
 * passes the stored outcome to the game together with the choice to save or not.
 */
#include "game/frontend/MissionOverDlg.h"

#include "game/GameStateInGame.h"
#include "game/frontend/DialogBuilder.h"
#include "game/frontend/MissionStatistics.h"
#include "gui/GUIButton.h"

namespace {
constexpr DWORD kTableText = 0xffe6e6e6;
constexpr float kColumnWidth = 1.0f / 6.0f;  // four columns over two thirds of the dialog
}  // namespace

MissionOverDlg::MissionOverDlg(GUIManager* manager, GameStateInGame* owner, RTSGameLevel* mission, bool outcome)
    : GUIDialog(manager), game(owner), level(mission), won(outcome) {
    frontend::Place(this, {0.05f, 0.05f, 0.9f, 0.9f});
    backgroundColour = 0xbe828282;
    heading = frontend::AddLabel(this, HEADING_ID, {0.3f, 0.875f, 0.4f, 0.125f},
                                 won ? "Mission Complete" : "Mission Failed", won ? 0xe600dc00 : 0xe6dc0000, 4, 3.0f);
    const char* const headers[kColumns] = {"Player", "Energium mined", "Buildings created", "Units created"};
    for (int c = 0; c < kColumns; ++c)
        frontend::AddLabel(this, FIRST_HEADER_ID + c, {float(c) * kColumnWidth, 0.775f, kColumnWidth, 0.1f},
                           headers[c], kTableText, 4, 1.4f);

    // A null level gives no rows, so only the headers stand. StatisticsRows returns at most eight
    // rows, which is also the row size of cells; the two limits must change together.
    const std::vector<frontend::StatisticsRow> rows = frontend::StatisticsRows(frontend::TallyPlayers(level));
    // Cell ids run on row by row as 5 + 4 x row + column. The last possible one, row 7 and column
    // 3, is 36, well below OK_ID.
    unsigned long id = FIRST_CELL_ID;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The order here must match the headers above, since both are placed by the same column
        // index.
        const std::string* texts[kColumns] = {&rows[r].player, &rows[r].mined, &rows[r].buildings, &rows[r].units};
        for (int c = 0; c < kColumns; ++c)
            cells[size_t(c)][r] = frontend::AddLabel(
                this, id++, {float(c) * kColumnWidth, 0.7f - float(r) * 0.075f, kColumnWidth, 0.075f},
                texts[c]->c_str(), kTableText, 4, 1.25f);
    }

    okButton = frontend::AddButton(this, OK_ID, {0.4f, 0.05f, 0.075f, 0.05f}, "OK", 0xb414b414, 0xffd2d2d2, 1.3f);
    saveButton =
        frontend::AddButton(this, SAVE_ID, {0.525f, 0.05f, 0.075f, 0.05f}, "Save", 0xb414b414, 0xffd2d2d2, 1.3f);
    frontend::MakeModal(this);
}

MissionOverDlg::~MissionOverDlg() = default;

void MissionOverDlg::OnChildEvent(unsigned long id, int code) {
    if (code != CHILD_CLICKED) return;
    // The dialog outlives its buttons: it goes with the mission's GUI.
    if (id == OK_ID) game->MissionOverDlgClosed(false, won);
    if (id == SAVE_ID) game->MissionOverDlgClosed(true, won);
}
