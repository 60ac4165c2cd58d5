// The player who commands through the interface. In the saved game it wraps
// the "RTSPlayer" element in an "RTSHumanPlayer" element. It links to the
// interface's selection and control panel and tells them of losses and of
// finished buildings; a link still null is skipped.
#pragma once

#include "world/RTSPlayer.h"

class ControlPanelLink;
class ObjectSelection;

class RTSHumanPlayer : public RTSPlayer {
public:
    RTSHumanPlayer(int side, RTSGameLevel* level);
    // Side -1 (so its creation line shows -1), then the element.
    RTSHumanPlayer(RTSGameLevel* level, TiXmlNode* node);
    ~RTSHumanPlayer() override;

    // Appends an "RTSHumanPlayer" element holding the "RTSPlayer" element.
    void WriteToXMLFile(TiXmlNode* parent) override;
    // Given the "RTSHumanPlayer" element; throws a constant text for a node
    // of another name, or one without an "RTSPlayer" child.
    void ReadFromXMLFile(TiXmlNode* node) override;
    // The selection hears of every death; the panel of the player's own
    // losses, a lost building only once the player has struck it from its
    // lists, so the building list it rebuilds no longer counts it.
    void NotifyGameObjectDestroyed(RTSGameObject* object) override;
    void NotifyBuildComplete(RTSBuilding* building) override;

    ObjectSelection* selection = nullptr;
    ControlPanelLink* controlPanel = nullptr;
};
