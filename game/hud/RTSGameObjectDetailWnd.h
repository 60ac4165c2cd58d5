// One object type as a tile of the panel's lists: its thumbnail, its name
// and "Toughness: %d" of its hit points. The tile's user value carries the
// type number, by which the lists know what was chosen.
#pragma once

#include "gui/GUIDialog.h"

class RTSGameObjectManager;

class RTSGameObjectDetailWnd : public GUIDialog {
public:
    RTSGameObjectDetailWnd(GUIManager* manager, RTSGameObjectManager* objectManager);
    ~RTSGameObjectDetailWnd() override;

    // Shows the type; a number the manager does not know shows nothing.
    void SetType(int type);

    GUIWindow* picture;
    GUIWindow* nameLabel;
    GUIWindow* toughnessLabel;
    int type = -1;
    RTSGameObjectManager* objectManager;
};
