/*
 * Keeps an ordered list of object pointers beside two counters, one for building types and one for
 * the rest, whose sum equals the list's length. Append and Erase change an entry and its counter
 * together, and the paths that clear the list reset both counters by hand. The panel is told after
 * list and counters agree, since it may read them at once.
 */
#include "game/hud/SelectedObjectData.h"

#include "world/RTSGameObject.h"
#include "world/RTSPlayer.h"
#include "world/TypeInfo.h"

#include <algorithm>

// A negative room becomes 0, so the Count() < maxCount tests fail and the selection stays empty.
SelectedObjectData::SelectedObjectData(int room, Panel* owner, RTSPlayer* commander)
    : panel(owner), player(commander), maxCount(std::max(room, 0)) {}

SelectedObjectData::~SelectedObjectData() = default;

bool SelectedObjectData::IsBuildingKind(const RTSGameObject* object) {
    const TypeInfo* info = object ? object->GetTypeInfo() : nullptr;
    return info && info->is_building;
}

RTSGameObject* SelectedObjectData::Get(int index) const {
    return index >= 0 && index < Count() ? selected[static_cast<size_t>(index)] : nullptr;
}

int SelectedObjectData::FindObject(const RTSGameObject* object) const {
    return static_cast<int>(std::find(selected.begin(), selected.end(), object) - selected.begin());
}

void SelectedObjectData::TellPanel() {
    if (panel) panel->OnSelectionChanged();
}

void SelectedObjectData::Append(RTSGameObject* object) {
    selected.push_back(object);
    ++(IsBuildingKind(object) ? buildingCount : otherCount);
}

// The type is read again to pick the counter, so the object must still be alive and give the same
// answer as when it was appended. A destroyed object therefore has to be reported before its
// memory goes.
void SelectedObjectData::Erase(int position) {
    RTSGameObject* object = selected[static_cast<size_t>(position)];
    --(IsBuildingKind(object) ? buildingCount : otherCount);
    selected.erase(selected.begin() + position);
}

void SelectedObjectData::Add(RTSGameObject* object) {
    if (object && FindObject(object) == Count() && Count() < maxCount) Append(object);
    TellPanel();
}

void SelectedObjectData::Set(RTSGameObject* object) {
    selected.clear();
    buildingCount = otherCount = 0;
    TellPanel();
    if (object && Count() < maxCount) Append(object);
    TellPanel();
}

void SelectedObjectData::Toggle(RTSGameObject* object) {
    if (!object) return;
    const bool building = IsBuildingKind(object);
    // With a building at index 0, only that same building gets past this line, and the position
    // test below then erases it.
    if (buildingCount > 0 && Get(0) != object) return;
    if (otherCount > 0 && building) return;
    const int position = FindObject(object);
    if (position < Count()) {
        Erase(position);
        TellPanel();
        return;
    }
    if (Count() < maxCount) Append(object);
    TellPanel();
}

void SelectedObjectData::Remove(RTSGameObject* object) {
    const int position = FindObject(object);
    if (!object || position == Count()) return;
    Erase(position);
    TellPanel();
}

void SelectedObjectData::RemoveAll() {
    selected.clear();
    buildingCount = otherCount = 0;
    TellPanel();
}

bool SelectedObjectData::IsMoveValidCommand() const {
    if (!player || buildingCount > 0 || otherCount == 0) return false;
    return std::all_of(selected.begin(), selected.end(), [this](const RTSGameObject* o) { return player->OwnsObject(o); });
}

bool SelectedObjectData::IsAttackValidCommand() const {
    // The count test also refuses an empty selection, for which all_of would return true.
    if (!player || otherCount == 0) return false;
    return std::all_of(selected.begin(), selected.end(),
                       [this](const RTSGameObject* o) { return player->OwnsObject(o) && o->ready; });
}

void SelectedObjectData::RegisterDialog(SelectedObjectDlgBase* dialog) { dialogs.push_back(dialog); }

void SelectedObjectData::UnregisterDialog(SelectedObjectDlgBase* dialog) {
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}
