#include "game/hud/SelectedSquadronDlg.h"

#include "game/hud/HudLayout.h"
#include "game/hud/ThumbnailWnd.h"
#include "gui/GUIButton.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"

SelectedSquadronDlg::SelectedSquadronDlg(GUIManager* manager, SelectedObjectData* mainSelection,
                                         RTSGameObjectManager* objects)
    : SelectedObjectDlgBase(manager, mainSelection), objectManager(objects) {
    title->SetText("Manage Squadron");
    title->width = 0.85f;
    title->OnParentMoved();
    disbandButton = AddButton(107, "data\\artwork\\disbandsquadron.bmp", 0.85f, 0.9f, 0.15f, 0.1f);
    for (int i = 0; i < kThumbnails; ++i)
        thumbs[i] = hud::Attach(this, 1ul + unsigned(i), new ThumbnailWnd(manager), float(i % 2) * 0.41f + 0.175f,
                                float(i / 2) * 0.18f, 0.41f, 0.18f);
    moveButton = AddButton(101, "data\\artwork\\move.bmp", 0.0f, 0.0f, 0.175f, 0.125f);
    cancelButton = AddButton(103, "data\\artwork\\cancel.bmp", 0.0f, 0.125f, 0.175f, 0.125f);
    attackButton = AddButton(102, "data\\artwork\\attack.bmp", 0.0f, 0.25f, 0.175f, 0.125f);
    patrolButton = AddButton(105, "data\\artwork\\patrol.bmp", 0.0f, 0.375f, 0.175f, 0.125f);
    toggleButton = AddButton(108, "data\\artwork\\togglesquadronmembership.bmp", 0.0f, 0.625f, 0.175f, 0.125f);
}

SelectedSquadronDlg::~SelectedSquadronDlg() = default;

void SelectedSquadronDlg::SetSquadron(RTSSquadron* shown) {
    squadron = shown;
    title->SetText(shown ? shown->name.c_str() : "");
    squadSel.RemoveAll();
    if (!shown || !objectManager) return;
    // A saved squadron may name members that are gone, are no units or are
    // another side's: the player hears only of its own units' loss, so any
    // other would stay here after it is gone.
    RTSPlayer* player = selection ? selection->player : nullptr;
    for (unsigned int id : shown->members)
        if (RTSUnit* unit = objectManager->GetUnit(id); unit && (!player || player->OwnsObject(unit)))
            squadSel.Add(unit);
}

void SelectedSquadronDlg::UpdateDisplay() {
    int i = 0;
    if (squadron && objectManager) {
        const std::set<unsigned int> members = squadron->members;
        // A saved squadron may hold more than the page has room for.
        for (auto it = members.begin(); it != members.end() && i < kThumbnails; ++it, ++i) {
            thumbs[i]->object = objectManager->GetUnit(*it);
            thumbs[i]->UpdateControl();
            thumbs[i]->visible = true;
        }
    }
    for (; i < kThumbnails; ++i) {
        thumbs[i]->object = nullptr;
        thumbs[i]->UpdateControl();
        thumbs[i]->visible = false;
    }
}

void SelectedSquadronDlg::ToggleUnit(RTSUnit* unit) {
    if (!unit || !squadron || !selection || unit->GetPlayer() != selection->player) return;
    squadron->ToggleUnit(unit);
    // The page's selection follows what the squadron did: one read from a
    // saved game may hold members the selection left out, so a full
    // squadron's refusal is not always a full selection's.
    if (squadron->ContainsUnit(unit) != (squadSel.FindObject(unit) < squadSel.Count())) squadSel.Toggle(unit);
    UpdateDisplay();
}

void SelectedSquadronDlg::OnChildEvent(unsigned long id, int code) {
    if (code != CHILD_CLICKED || ReportOrder(id)) return;
    switch (id) {
    case 108: Report(ASSIGN); break;
    case 107:
        if (squadron) squadron->Clear();
        squadSel.RemoveAll();
        UpdateDisplay();
        break;
    default: break;
    }
}
