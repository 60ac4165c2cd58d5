// A building that earns its owner resource, every tick once finished, from
// the resource tiles it works.
#pragma once

#include "world/RTSBuilding.h"

class RTSMine : public RTSBuilding {
public:
    RTSMine(DirectSoundManager* soundManager, int type, RTSGameObjectManager* manager);
    // A mine that is then read with ReadFromXMLFile.
    RTSMine(DirectSoundManager* soundManager, RTSGameObjectManager* manager);
    ~RTSMine() override;

    // Appends an "RTSMine" element holding the "RTSBuilding" element.
    void WriteToXMLFile(TiXmlNode* parent) override;
    // Given the "RTSMine" element; throws a constant text for a node of
    // another name or one that is no element. The tile count is taken as read.
    void ReadFromXMLFile(TiXmlNode* node) override;
    // The building's step, then the yield.
    void LowFrequencyUpdate() override;
    // Also counts the resource tiles of the new area.
    void SetArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2) override;

    int num_resource_tiles;
};
