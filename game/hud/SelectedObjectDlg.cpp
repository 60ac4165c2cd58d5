/*
 * Turns the first selected object into a plain Reading and copies it into the child windows on
 * each update. Clicks go the other way: the shared orders and the squadron view are reported to
 * the parent, while self-destruct reads the selection afresh and acts on the unit here. The button
 * ids given in the constructor must match those tested in OnChildEvent and in the base's
 * ReportOrder.
 */
#include "game/hud/SelectedObjectDlg.h"

#include "game/hud/HudLayout.h"
#include "game/hud/SelectedObjectData.h"
#include "game/hud/ThumbnailWnd.h"
#include "gui/GUIButton.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

SelectedObjectDlg::Reading SelectedObjectDlg::Read(const SelectedObjectData* selection) {
    Reading reading;
    // An empty selection gives null from Get(0), and a building fails the cast; both return the
    // default Reading, which hides the buttons and blanks the name.
    reading.unit = selection ? dynamic_cast<RTSUnit*>(selection->Get(0)) : nullptr;
    if (!reading.unit) return reading;
    const TypeInfo* info = reading.unit->GetTypeInfo();
    if (info) reading.typeName = info->name;
    reading.owned = selection->player && selection->player->OwnsObject(reading.unit);
    reading.viewSquadron = reading.owned && reading.unit->GetSquadron() >= 0;
    reading.selfDestruct = reading.owned && info && info->self_destruct;
    return reading;
}

SelectedObjectDlg::SelectedObjectDlg(GUIManager* manager, SelectedObjectData* shown)
    : SelectedObjectDlgBase(manager, shown) {
    title->SetText("Unit control");
    thumbnail = hud::Attach(this, 1, new ThumbnailWnd(manager), 0.0f, 0.72f, 0.41f, 0.18f);
    typeName = hud::Attach(this, 2, hud::Label(manager, "", 0xFFE1E1E1, 6, 1.1f), 0.43f, 0.83f, 0.56f, 0.08f);
    viewSquadronButton = AddButton(109, "data\\artwork\\viewsquadron.bmp", 0.85f, 0.72f, 0.15f, 0.11f);
    // Heights count from the bottom edge. The five order buttons stack upward in steps of 0.125,
    // the last ending at 0.5 + 0.125 = 0.625, which leaves them clear of the thumbnail at 0.72.
    moveButton = AddButton(101, "data\\artwork\\move.bmp", 0.0f, 0.0f, 0.175f, 0.125f);
    cancelButton = AddButton(103, "data\\artwork\\cancel.bmp", 0.0f, 0.125f, 0.175f, 0.125f);
    attackButton = AddButton(102, "data\\artwork\\attack.bmp", 0.0f, 0.25f, 0.175f, 0.125f);
    patrolButton = AddButton(105, "data\\artwork\\patrol.bmp", 0.0f, 0.375f, 0.175f, 0.125f);
    selfDestructButton = AddButton(104, "data\\artwork\\suicide.bmp", 0.0f, 0.5f, 0.175f, 0.125f);
}

SelectedObjectDlg::~SelectedObjectDlg() = default;

void SelectedObjectDlg::UpdateDisplay() {
    const Reading reading = Read(selection);
    typeName->SetText(reading.typeName.c_str());
    viewSquadronButton->visible = reading.viewSquadron;
    moveButton->visible = cancelButton->visible = patrolButton->visible = attackButton->visible = reading.owned;
    selfDestructButton->visible = reading.selfDestruct;
    thumbnail->object = reading.unit;
    thumbnail->UpdateControl();
}

void SelectedObjectDlg::OnChildEvent(unsigned long id, int code) {
    // The code is tested first, so ReportOrder, which reports as soon as it knows the id, runs for
    // clicks alone.
    if (code != CHILD_CLICKED || ReportOrder(id)) return;
    switch (id) {
    case 109: Report(VIEW_SQUADRON); break;
    case 104:
        // Only the player's own unit may be blown up, whatever the buttons show.
        if (Read(selection).owned) Read(selection).unit->SelfDestruct();
        break;
    default: break;
    }
}
