// The world's part of a saved game: the "RTSGameLevel" element, which holds
// the players (people and computer opponents), the object manager's element
// and the path finder's element, in that order (objects name their owner by
// player index, path cursors their unit by id).
#include "engine/Logger.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "engine/SavedElement.h"

#include <tinyxml.h>

#include <cstring>

void RTSGameLevel::WriteToXMLFile(TiXmlNode* parent) {
    if (!parent) return;
    auto* element = new TiXmlElement("RTSGameLevel");
    parent->LinkEndChild(element);
    for (RTSPlayer* player : players) player->WriteToXMLFile(element);
    if (objectManager) objectManager->WriteToXMLFile(element);
    pathFinder.WriteToXMLFile(element);
}

void RTSGameLevel::ReadFromXMLFile(TiXmlNode* node) {
    // Null is tested before anything is read of it, and refused as no element.
    if (!node) throw "This is not an RTSGameLevel Element";
    SavedElement(node, "RTSGameLevel", "This is not an RTSGameLevel Node", "This is not an RTSGameLevel Element");

    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        // Comments and text carry the same values as elements do.
        if (!child->ToElement()) continue;
        const char* kind = child->Value();
        if (std::strcmp(kind, "RTSHumanPlayer") == 0) {
            RegisterPlayer(new RTSHumanPlayer(this, child), false);
        } else if (std::strcmp(kind, "RTSAIPlayerBase") == 0) {
            RegisterPlayer(MakeComputerPlayer(this, child), false);
        } else if (std::strcmp(kind, "RTSGameObjectManager") == 0) {
            Logger::OutputLine("RTSGameLevel::ReadFromXMLFile : found a RTSGameObjectManager");
            if (objectManager) objectManager->ReadFromXMLFile(child);
        } else if (std::strcmp(kind, "PathFinder") == 0) {
            Logger::OutputLine("RTSGameLevel::ReadFromXMLFile : found a PathFinder");
            pathFinder.ReadFromXMLFile(child);
        }
    }
}
