/*
 * Rebuilds the list window from the player's squadron map and turns a chosen entry back into a
 * squadron. The link between the two is the squadron id kept in each entry's userData, so no
 * squadron pointer is held between updates. The player is reached through the shared selection,
 * and without one the list stays empty and no squadron is made.
 */
#include "game/hud/SquadronListDlg.h"

#include "game/hud/HudLayout.h"
#include "game/hud/SelectedObjectData.h"
#include "gui/GUIButton.h"
#include "gui/ScrollListWnd.h"
#include "world/RTSPlayer.h"
#include "world/RTSSquadron.h"

#include <cstdio>

SquadronListDlg::SquadronListDlg(GUIManager* manager, SelectedObjectData* mainSelection, RTSGameObjectManager* objects)
    : SelectedObjectDlgBase(manager, mainSelection), objectManager(objects) {
    title->SetText("Your squadrons");
    title->alignment = 3;
    title->textScale = 1.1f;
    // The base attached the title at full width; narrowing it to 0.7 leaves room for the
    // new-squadron button, and OnParentMoved must follow because the width field is set directly.
    title->width = 0.7f;
    title->OnParentMoved();
    newButton = AddButton(106, "data\\artwork\\newsquadron.bmp", 0.7f, 0.9f, 0.15f, 0.1f);
    list = hud::VerticalList(manager, 0.075f, 0.10625f);
    hud::Attach(this, 1005, list, 0.0f, 0.0f, 1.0f, 0.9f);
    list->UpdateButtonPositions();
}

SquadronListDlg::~SquadronListDlg() = default;

void SquadronListDlg::UpdateDisplay() {
    list->Clear();
    RTSPlayer* player = selection ? selection->player : nullptr;
    if (!player) return;
    unsigned long n = 0;
    for (const auto& [id, squadron] : player->squadrons) {
        // Entry ids are positions, not squadron ids: squadrons 2, 5 and 9 become entries 0, 1 and
        // 2, and choosing entry 1 looks up squadron 5 through userData.
        GUIWindow* entry = list->AddElement(squadron->name.c_str(), n++);
        if (!entry) continue;
        entry->backgroundColour = 0x78828282;
        entry->userData = id;
    }
}

RTSSquadron* SquadronListDlg::GetSelectedSquadron() const {
    RTSPlayer* player = selection ? selection->player : nullptr;
    if (!player || list->selectedId < 0) return nullptr;
    const GUIWindow* entry = list->GetChild(static_cast<unsigned long>(list->selectedId));
    return entry ? player->GetSquadron(entry->userData) : nullptr;
}

RTSSquadron* SquadronListDlg::NewSquadron() {
    RTSPlayer* player = selection ? selection->player : nullptr;
    if (!player) return nullptr;
    // The player files it under the first free id from its counter (a saved
    // game may carry a counter that a filed squadron uses, or one at the top
    // of the range): the name follows the id it got.
    RTSSquadron* squadron = player->NewSquadron("");
    char name[32];
    std::snprintf(name, sizeof name, "Squadron %d", squadron->id);
    squadron->name = name;
    UpdateDisplay();
    return squadron;
}

void SquadronListDlg::OnChildEvent(unsigned long id, int code) {
    if (id == 106 && code == CHILD_CLICKED) {
        NewSquadron();
    } else if (id == 1005 && code == CHILD_LIST_SELECTION) {
        // A selection change that leaves nothing chosen is not passed on, so the parent hears of a
        // real choice only.
        if (list->selectedId >= 0 && parent) parent->OnChildEvent(1005, CHILD_CLICKED);
    }
}
