// The player who commands through the interface. In the saved game it wraps
// the "RTSPlayer" element in an "RTSHumanPlayer" element.
#pragma once

#include "world/RTSPlayer.h"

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
};
