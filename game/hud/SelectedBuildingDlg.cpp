/*
 * Shows the selected building and carries out the commands given on its page. Read gathers what is
 * to be shown into a plain Reading without touching a window, and UpdateDisplay copies that into
 * the child windows. Clicks come in through OnChildEvent, and each command looks the building up
 * again through OwnBuilding instead of keeping a pointer. The unit list is filled from outside, by
 * the control panel when the selection changes.
 */
#include "game/hud/SelectedBuildingDlg.h"

#include "game/hud/HudLayout.h"
#include "game/hud/SelectedObjectData.h"
#include "game/hud/ThumbnailWnd.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/ScrollListWnd.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/TypeInfo.h"

#include <cstdio>

// Player, unit count, adapter and time all come in as arguments, so the result depends on them and
// on the building alone.
SelectedBuildingDlg::Reading SelectedBuildingDlg::Read(const SelectedObjectData* selection, int unitChoices,
                                                       unsigned int adapter, DWORD now) {
    Reading reading;
    RTSBuilding* building = selection ? dynamic_cast<RTSBuilding*>(selection->Get(0)) : nullptr;
    reading.building = building;
    // An empty selection, or a first object that is no building, gives the default Reading.
    if (!building) return reading;
    const TypeInfo* info = building->GetTypeInfo();
    if (info) reading.typeName = info->name;
    reading.owned = selection->player && selection->player->OwnsObject(building);
    reading.complete = building->IsBuildComplete();
    // Production needs all three: something to build, the player's ownership and a finished
    // building. An enemy building can be looked at but offers no controls.
    reading.production = unitChoices > 0 && reading.owned && reading.complete;
    reading.selfDestruct = reading.owned && info && info->self_destruct;
    reading.constructing = !reading.complete;
    // While paused the button changes colour every half second: at tick 1200 the remainder is 200
    // and it is green, at 1700 it is 700 and it is yellow.
    if (building->paused) reading.pauseColour = now % 1000 < 500 ? 0xFF00FF00 : 0xFFFFFF00;
    const RTSGameObjectManager* types = building->GetManager();
    for (int i = 0; i < kQueueSlots; ++i) {
        // Slots past the end of the queue, and entries with a negative type, keep the defaults of
        // the Reading. Queue entries beyond kQueueSlots are not shown.
        if (i >= static_cast<int>(building->queue.size()) || building->queue[size_t(i)].type < 0) continue;
        const TypeInfo* item = types ? types->GetInfo(building->queue[size_t(i)].type) : nullptr;
        reading.slotPicture[i] = item ? item->thumbnail_textures.Get(adapter) : nullptr;
        reading.slotShown[i] = reading.owned && reading.complete;
    }
    if (!building->queue.empty() && building->queue.front().type >= 0) {
        const TypeInfo* front = types ? types->GetInfo(building->queue.front().type) : nullptr;
        // A build time of nothing has no share to show.
        if (front && front->buildtime > 0) {
            // A saved game's progress is any int: its hundredfold needs more room.
            const long long hundredfold = static_cast<long long>(building->queue.front().progress) * 100;
            char text[32];
            // Progress 30 of a build time of 40 gives 3000 / 40, shown as 75%; 1 of 3 gives 33%.
            std::snprintf(text, sizeof text, "%.0f%%", double(hundredfold) / double(front->buildtime));
            reading.frontProgress = text;
        }
    }
    return reading;
}

SelectedBuildingDlg::SelectedBuildingDlg(GUIManager* manager, SelectedObjectData* shown)
    : SelectedObjectDlgBase(manager, shown) {
    title->SetText("Building Control");
    thumbnail = hud::Attach(this, 1, new ThumbnailWnd(manager), 0.0f, 0.72f, 0.41f, 0.18f);
    typeName = hud::Attach(this, 2, hud::Label(manager, "", 0xFFE1E1E1, 6, 1.1f), 0.43f, 0.83f, 0.56f, 0.08f);
    constructionLabel =
        hud::Attach(this, 3, hud::Label(manager, "Build in progress", 0xFFFF0000, 4, 1.2f), 0.1f, 0.4f, 0.8f, 0.2f);
    cancelButton = AddButton(103, "data\\artwork\\cancel.bmp", 0.7f, 0.72f, 0.15f, 0.11f);
    selfDestructButton = AddButton(104, "data\\artwork\\suicide.bmp", 0.85f, 0.72f, 0.15f, 0.11f);
    pauseButton = AddButton(110, "data\\artwork\\pause.bmp", 0.55f, 0.72f, 0.15f, 0.11f);
    // Two arrows of 0.075 and two tiles of 0.425 fill the list exactly.
    unitList = hud::VerticalList(manager, 0.075f, 0.425f);
    hud::Attach(this, 1004, unitList, 0.0f, 0.3f, 1.0f, 0.42f);
    unitList->UpdateButtonPositions();
    for (int i = 0; i < kQueueSlots; ++i) {
        auto* slot = new GUIWindow(manager);
        slot->borderWidth = 0.001f;
        slot->textureMode = TEXTURE_STRETCHED;
        slot->backgroundColour = 0xFFFFFFFF;
        slot->alignment = 1;
        slot->textColour = 0xFFC8C8FF;
        // UpdateDisplay rewrites the text of the first slot only, so the others keep this one.
        slot->SetText("N/A");
        // Five slots to a row, the first row above the second: slot 7 gets id 17 and sits at x =
        // 0.4, y = 0.
        slots[i] = hud::Attach(this, 10ul + unsigned(i), slot, float(i % 5) * 0.2f, i < 5 ? 0.15f : 0.0f, 0.2f, 0.15f);
    }
}

SelectedBuildingDlg::~SelectedBuildingDlg() = default;

void SelectedBuildingDlg::UpdateDisplay() {
    const unsigned int adapter = manager ? manager->GetAdapter() : 0;
    // The list's children are counted as the unit choices, so the list must be filled before this
    // call for the production controls to match the building.
    const Reading reading = Read(selection, static_cast<int>(unitList->children.size()), adapter, GetTickCount());
    thumbnail->object = reading.building;
    thumbnail->UpdateControl();
    typeName->SetText(reading.typeName.c_str());
    unitList->visible = cancelButton->visible = pauseButton->visible = reading.production;
    pauseButton->backgroundColour = reading.pauseColour;
    selfDestructButton->visible = reading.selfDestruct;
    for (int i = 0; i < kQueueSlots; ++i) {
        // An empty slot passes null here, which replaces the picture of a unit that has left the
        // queue.
        slots[i]->SetTexture(reading.slotPicture[i]);
        slots[i]->visible = reading.slotShown[i];
    }
    constructionLabel->visible = reading.constructing;
    // The first slot is the unit being made. Its text is empty when there is no front item or no
    // build time to measure against.
    slots[0]->SetText(reading.frontProgress.c_str());
}

// A result that is not null also proves that the selection and its player exist; CancelProduction
// and Queue use selection->player on the strength of that.
RTSBuilding* SelectedBuildingDlg::OwnBuilding() const {
    auto* building = selection ? dynamic_cast<RTSBuilding*>(selection->Get(0)) : nullptr;
    return building && selection->player && selection->player->OwnsObject(building) ? building : nullptr;
}

void SelectedBuildingDlg::CancelProduction() {
    RTSBuilding* building = OwnBuilding();
    if (!building) return;
    // The units taken out of the queue are no longer waiting to be made.
    RTSPlayer::AddToCount(selection->player->queued_units, -static_cast<long long>(building->queue.size()));
    building->queue.clear();
    // An empty queue is not left paused, so the next unit queued starts without a press on the
    // pause button.
    building->paused = false;
    UpdateDisplay();
}

void SelectedBuildingDlg::TogglePause() {
    RTSBuilding* building = OwnBuilding();
    if (!building) return;
    // Pausing takes effect only with something in the queue; with an empty queue the flag always
    // ends up false.
    building->paused = !building->paused && !building->queue.empty();
}

void SelectedBuildingDlg::Queue(int type) {
    RTSBuilding* building = OwnBuilding();
    // The player decides whether the unit is accepted; the page is refreshed only if the queue has
    // changed.
    if (building && selection->player->AddToQueue(building, type)) UpdateDisplay();
}

// The ids are those given in the constructor and must change together with them.
void SelectedBuildingDlg::OnChildEvent(unsigned long id, int code) {
    if (id == 1004 && code == CHILD_LIST_SELECTION) {
        // The selected index is negative when no tile is chosen, so it is tested before the cast
        // to unsigned.
        if (unitList->selectedId >= 0) Queue(unitList->GetInt(static_cast<unsigned long>(unitList->selectedId)));
        return;
    }
    if (code != CHILD_CLICKED) return;
    switch (id) {
    case 103: CancelProduction(); break;
    case 110: TogglePause(); break;
    case 104:
        if (RTSBuilding* building = OwnBuilding()) building->SelfDestruct();
        break;
    default: break;
    }
}
