#include "world/RTSHumanPlayer.h"

#include "engine/Logger.h"
#include "world/ControlPanelLink.h"
#include "world/ObjectSelection.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameObject.h"
#include "world/TypeInfo.h"

#include <tinyxml.h>

#include <cstring>

RTSHumanPlayer::RTSHumanPlayer(int playerSide, RTSGameLevel* owner) : RTSPlayer(playerSide, owner) {}

// When reading throws, the base destructor still runs and takes the squadrons
// read so far with it.
RTSHumanPlayer::RTSHumanPlayer(RTSGameLevel* owner, TiXmlNode* node) : RTSPlayer(-1, owner) {
    RTSHumanPlayer::ReadFromXMLFile(node);
}

RTSHumanPlayer::~RTSHumanPlayer() = default;

void RTSHumanPlayer::WriteToXMLFile(TiXmlNode* parent) {
    if (!parent) return;
    auto* element = new TiXmlElement("RTSHumanPlayer");
    RTSPlayer::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void RTSHumanPlayer::ReadFromXMLFile(TiXmlNode* node) {
    if (!node || std::strcmp(node->Value(), "RTSHumanPlayer") != 0) throw "This is not an RTSHumanPlayer Node";
    Logger::OutputLine("RTSHumanPlayer::ReadFromXMLFile : found a RTSHumanPlayer");
    // Without an "RTSPlayer" child the base reader is given null, which it
    // refuses as a node of another name.
    RTSPlayer::ReadFromXMLFile(node->FirstChild("RTSPlayer"));
}

void RTSHumanPlayer::NotifyGameObjectDestroyed(RTSGameObject* object) {
    if (!object) return;
    if (selection) selection->ObjectDestroyed(object);
    const bool owned = OwnsObject(object);
    const TypeInfo* info = object->GetTypeInfo();
    const bool building = (info && info->is_building) || dynamic_cast<RTSBuilding*>(object);
    if (owned && !building && controlPanel) controlPanel->NotifyUnitDestroyed(object);
    RTSPlayer::NotifyGameObjectDestroyed(object);
    if (owned && building && controlPanel) controlPanel->NotifyBuildingDestroyed();
}

void RTSHumanPlayer::NotifyBuildComplete(RTSBuilding*) {
    if (controlPanel) controlPanel->NotifyBuildingCreated();
}
