/*
 * Turns covered resource tiles into income. SetArea stores how many such tiles lie under the mine,
 * and each low-frequency step multiplies that count by the type's mining rate and passes the
 * result to the owner's ResourceMined, which limits it to the free storage. The count is saved as
 * an attribute beside the nested building element.
 */
#include "world/RTSMine.h"

#include "world/RTSGameLevel.h"
#include "world/RTSPlayer.h"
#include "engine/SavedElement.h"
#include "world/TypeInfo.h"

#include <algorithm>

RTSMine::RTSMine(DirectSoundManager* sound, int objectType, RTSGameObjectManager* owner)
    : RTSBuilding(sound, objectType, owner), num_resource_tiles(0) {}

RTSMine::RTSMine(DirectSoundManager* sound, RTSGameObjectManager* owner)
    : RTSBuilding(sound, owner), num_resource_tiles(0) {}

RTSMine::~RTSMine() = default;

void RTSMine::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("RTSMine");
    element->SetAttribute("num_resource_tiles", num_resource_tiles);
    RTSBuilding::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void RTSMine::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element = SavedElement(node, "RTSMine", "This is not an RTSMine Node", "This is not an RTSMine Element");
    // A missing attribute leaves the constructor's 0 in place.
    element->QueryIntAttribute("num_resource_tiles", &num_resource_tiles);
    // A count below none would drain its owner's store every tick.
    num_resource_tiles = std::max(num_resource_tiles, 0);
    RTSBuilding::ReadFromXMLFile(element->FirstChild("RTSBuilding"));
}

void RTSMine::LowFrequencyUpdate() {
    RTSBuilding::LowFrequencyUpdate();
    const TypeInfo* info = GetTypeInfo();
    RTSPlayer* owner = GetPlayer();
    // A mine without an owner digs for nobody.
    if (!info || !owner || !IsBuildComplete()) return;
    const double product = static_cast<double>(info->mining_rate) * num_resource_tiles;
    // With a rate of 10 and 4 tiles, one step yields 40 * 0.025 = 1.
    owner->ResourceMined(static_cast<float>(static_cast<double>(static_cast<float>(product)) * 0.025));
}

void RTSMine::SetArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2) {
    // Must come before the count, which reads Area back instead of the arguments. Without a level
    // the count is 0.
    RTSGameObject::SetArea(x1, x2, y1, y2);
    RTSGameLevel* level = GetLevel();
    num_resource_tiles = level ? level->CountResourceTilesInArea(Area.X1, Area.X2, Area.Y1, Area.Y2) : 0;
}
