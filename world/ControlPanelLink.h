// The notices the human player sends to the in-game control panel: its own
// buildings finished or lost, and its own units lost. The panel belongs to
// the interface, which builds on the world, so the world knows it only as
// this receiver.
#pragma once

class RTSGameObject;

class ControlPanelLink {
public:
    virtual ~ControlPanelLink() = default;
    virtual void NotifyBuildingCreated() = 0;
    virtual void NotifyBuildingDestroyed() = 0;
    virtual void NotifyUnitDestroyed(RTSGameObject* object) = 0;
};
