#include "world/RTSPlayer.h"

#include "engine/Logger.h"
#include "engine/Updateable.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "engine/SavedElement.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <climits>

namespace {

// The type name as an element's text, one element per entry.
void WriteTypeList(TiXmlElement* parent, const char* elementName, const std::vector<int>& list,
                   const RTSGameObjectManager* manager) {
    for (int type : list) {
        const TypeInfo* info = manager ? manager->GetInfo(type) : nullptr;
        auto* element = new TiXmlElement(elementName);
        element->LinkEndChild(new TiXmlText(info ? info->name.c_str() : ""));
        parent->LinkEndChild(element);
    }
}

}  // namespace

RTSPlayer::RTSPlayer(int playerSide, RTSGameLevel* owner) : side(playerSide), level(owner) {
    Logger::OutputLineF("RTSPlayer created for side %d", side);
}

RTSPlayer::RTSPlayer(RTSGameLevel* owner, TiXmlNode* node) : side(-1), level(owner) {
    try {
        ReadFromXMLFile(node);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        DeleteSquadrons();
        throw;
    }
}

RTSPlayer::~RTSPlayer() {
    Logger::OutputLineF("RTSPlayer on side %d destroyed", side);
    DeleteSquadrons();
}

void RTSPlayer::DeleteSquadrons() {
    // The level has deleted its objects by now: the squadrons go without
    // looking their members up.
    for (auto& [squadronId, squadron] : squadrons) {
        squadron->Release();
        delete squadron;
    }
    squadrons.clear();
}

RTSGameObjectManager* RTSPlayer::Manager() const { return level ? level->objectManager : nullptr; }

void RTSPlayer::WriteToXMLFile(TiXmlNode* parent) {
    if (!parent) return;
    auto* element = new TiXmlElement("RTSPlayer");
    element->SetAttribute("name", name.c_str());
    element->SetAttribute("side", side);
    element->SetAttribute("colour", static_cast<int>(colour));
    element->SetAttribute("next_squadron_id", next_squadron_id);
    SetExactDoubleAttribute(element, "resource", resource);
    SetExactDoubleAttribute(element, "max_resource", max_resource);
    SetExactDoubleAttribute(element, "total_resource", total_resource);
    element->SetAttribute("queued_units", queued_units);
    element->SetAttribute("buildings_built", buildings_built);
    element->SetAttribute("units_built", units_built);
    element->SetAttribute("buildings_destroyed", buildings_destroyed);
    element->SetAttribute("units_destroyed", units_destroyed);

    RTSGameObjectManager* manager = Manager();
    WriteTypeList(element, "Available_Building", available_buildings, manager);
    WriteTypeList(element, "Available_Unit", available_units, manager);
    for (unsigned int id : owned_objects) {
        auto* owned = new TiXmlElement("GameObject");
        WriteSavedId(owned, "id", id);
        element->LinkEndChild(owned);
    }
    for (auto& [squadronId, squadron] : squadrons) squadron->WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void RTSPlayer::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "RTSPlayer", "This is not an RTSPlayer Node", "This is not an RTSPlayer Element");
    Logger::OutputLine("RTSPlayer::ReadFromXMLFile : found a RTSPlayer");

    if (const char* text = element->Attribute("name")) name = text;
    int signedColour = static_cast<int>(colour);
    if (element->QueryIntAttribute("colour", &signedColour) == TIXML_SUCCESS) colour = static_cast<uint32_t>(signedColour);
    element->QueryIntAttribute("side", &side);
    element->QueryIntAttribute("next_squadron_id", &next_squadron_id);
    ReadSavedFloat(element, "resource", &resource);
    ReadSavedFloat(element, "max_resource", &max_resource);
    ReadSavedFloat(element, "total_resource", &total_resource);
    element->QueryIntAttribute("queued_units", &queued_units);
    element->QueryIntAttribute("buildings_built", &buildings_built);
    element->QueryIntAttribute("units_built", &units_built);
    element->QueryIntAttribute("buildings_destroyed", &buildings_destroyed);
    element->QueryIntAttribute("units_destroyed", &units_destroyed);

    RTSGameObjectManager* manager = Manager();
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* kind = child->Value();
        const bool building = std::strcmp(kind, "Available_Building") == 0;
        if (building || std::strcmp(kind, "Available_Unit") == 0) {
            // A name that no unit-definition file defines gives no entry.
            const int type = manager ? manager->GetType(child->GetText()) : -1;
            if (type >= 0) (building ? available_buildings : available_units).push_back(type);
        } else if (std::strcmp(kind, "GameObject") == 0) {
            unsigned int id = 0;
            ReadSavedId(child, "id", &id);
            if (id == 0) continue;
            owned_objects.insert(id);
            // An id that names no object must not become a later object's,
            // or this player would own another's unit.
            RTSGameObject::KeepIdUnused(id);
        } else if (std::strcmp(kind, "RTSSquadron") == 0) {
            auto* squadron = new RTSSquadron(child, manager, this);
            if (!squadrons.emplace(squadron->id, squadron).second) {
                Logger::OutputLineF("RTSPlayer::ReadFromXMLFile : a second squadron with id %d, skipped", squadron->id);
                squadron->Release();
                delete squadron;
            }
        }
    }
    // A new squadron must not take the id of one read; at the top of the
    // range NewSquadron looks for a free id instead.
    if (!squadrons.empty() && squadrons.rbegin()->first < INT_MAX)
        next_squadron_id = std::max(next_squadron_id, squadrons.rbegin()->first + 1);
    // Squadron ids start at 1: a unit's -1 means none, and the interface
    // names new squadrons after the counter.
    next_squadron_id = std::max(next_squadron_id, 1);
}

void RTSPlayer::Think(unsigned long) {}

void RTSPlayer::NotifyGameObjectDestroyed(RTSGameObject* object) {
    if (!object || !owned_objects.erase(object->id)) return;
    const TypeInfo* info = object->GetTypeInfo();
    if (info) max_resource -= static_cast<float>(info->resource_storage);
    resource = std::min(resource, max_resource);
    if (auto* unit = dynamic_cast<RTSUnit*>(object)) {
        if (RTSSquadron* squadron = GetSquadron(unit->GetSquadron())) squadron->RemoveUnit(unit);
    } else if (auto* building = dynamic_cast<RTSBuilding*>(object)) {
        AddToCount(queued_units, -static_cast<long long>(building->queue.size()));
    }
}

void RTSPlayer::NotifyOwnGameObjectCreated(RTSGameObject* object) {
    if (!object) return;
    owned_objects.insert(object->id);
    const TypeInfo* info = object->GetTypeInfo();
    if (!info) return;
    // A building raises the limit from the moment it is placed.
    max_resource += static_cast<float>(info->resource_storage);
    // A unit has left a production queue.
    if (!info->is_building) AddToCount(queued_units, -1);
}

void RTSPlayer::NotifyBuildComplete(RTSBuilding*) {}

void RTSPlayer::AddToCount(int& count, long long change) {
    count = static_cast<int>(std::clamp<long long>(count + change, INT_MIN, INT_MAX));
}

bool RTSPlayer::OwnsObject(const RTSGameObject* object) const {
    return object && owned_objects.count(object->id) != 0;
}

RTSSquadron* RTSPlayer::GetSquadron(int id) const {
    auto it = squadrons.find(id);
    return it == squadrons.end() ? nullptr : it->second;
}

RTSSquadron* RTSPlayer::NewSquadron(const char* squadronName) {
    auto* squadron = new RTSSquadron(squadronName, Manager(), this);
    // Squadron ids are 1 and up (a unit's -1 means none); one read from a
    // saved game may sit at the top of the range, after which the count
    // starts again at 1.
    auto after = [](int squadronId) { return squadronId >= 1 && squadronId < INT_MAX ? squadronId + 1 : 1; };
    if (next_squadron_id < 1) next_squadron_id = 1;
    while (squadrons.count(next_squadron_id)) next_squadron_id = after(next_squadron_id);
    squadron->id = next_squadron_id;
    next_squadron_id = after(next_squadron_id);
    squadrons.emplace(squadron->id, squadron);
    return squadron;
}
