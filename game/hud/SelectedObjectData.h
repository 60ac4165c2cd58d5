// A set of game objects that the player's commands apply to, with room for a
// fixed number. The control panel owns the main one (filled by clicks in the
// 3D view) and tells it its player; the squadron page owns one of its own
// without panel or player. Objects are counted in two kinds, building-type
// (buildings and mines) and other (units): the counts choose the panel's page
// and decide whether move and attack are valid. Every change of the main
// selection is reported to its panel's OnSelectionChanged (the panel is
// known here only as that receiver).
//
// An object without a type record (an unknown type read from a saved game)
// counts as a unit; one whose type is not known cannot be a building.
#pragma once

#include "world/ObjectSelection.h"

#include <vector>

class RTSGameObject;
class RTSPlayer;
class SelectedObjectDlgBase;

class SelectedObjectData : public ObjectSelection {
public:
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void OnSelectionChanged() = 0;
    };

    SelectedObjectData(int maxCount, Panel* panel, RTSPlayer* player);
    ~SelectedObjectData() override;

    int Count() const override { return static_cast<int>(selected.size()); }
    RTSGameObject* Get(int index) const override;
    // The position of the object, or Count() when it is not held.
    int FindObject(const RTSGameObject* object) const;

    // Appends the object when there is room; tells the panel in any case.
    void Add(RTSGameObject* object);
    // The selection becomes the object alone (empty for null); tells the
    // panel once emptied and once with the result.
    void Set(RTSGameObject* object);
    // Takes the object out when held, else adds it when there is room. A
    // building never joins units and, while one is selected, the only toggle
    // removes it; those refusals tell nobody.
    void Toggle(RTSGameObject* object);
    // Tells the panel only when the object was held.
    void Remove(RTSGameObject* object);
    void ObjectDestroyed(RTSGameObject* object) override { Remove(object); }
    void RemoveAll();

    // Own units only, and at least one.
    bool IsMoveValidCommand() const;
    // At least one unit, every object own and ready.
    bool IsAttackValidCommand() const;

    void RegisterDialog(SelectedObjectDlgBase* dialog);
    void UnregisterDialog(SelectedObjectDlgBase* dialog);

    static bool IsBuildingKind(const RTSGameObject* object);

    std::vector<RTSGameObject*> selected;
    std::vector<SelectedObjectDlgBase*> dialogs;
    Panel* panel;
    RTSPlayer* player;
    int maxCount;
    int buildingCount = 0;
    int otherCount = 0;

private:
    void Append(RTSGameObject* object);
    void Erase(int position);
    void TellPanel();
};
