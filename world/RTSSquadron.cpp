/*
 * Keeps two records of membership in step: the set of unit ids held here and the squadron number
 * each unit carries. Joining goes through Join and leaving through Leave, and both tell the unit,
 * so neither record should be changed alone. Orders look each id up in the manager when they are
 * given and skip an id that finds no unit. Loading fills only the id set, because a unit reads its
 * squadron number from its own saved element.
 */
#include "world/RTSSquadron.h"

#include "engine/Logger.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "engine/SavedElement.h"

#include <algorithm>

RTSSquadron::RTSSquadron(const char* squadronName, RTSGameObjectManager* objectManager, RTSPlayer* owner)
    : name(squadronName ? squadronName : ""), manager(objectManager), player(owner), id(0), mode(0) {}

// If the read throws, construction never completes, so the destructor does not run and no unit is
// touched.
RTSSquadron::RTSSquadron(TiXmlNode* node, RTSGameObjectManager* objectManager, RTSPlayer* owner)
    : manager(objectManager), player(owner), id(0), mode(0) {
    ReadFromXMLFile(node);
}

RTSSquadron::~RTSSquadron() {
    if (!manager) return;
    // Tells the units directly, since Leave would erase from the set while this loop walks it.
    for (unsigned int unitId : members)
        if (RTSUnit* unit = manager->GetUnit(unitId)) unit->AssignedToSquadron(nullptr);
}

void RTSSquadron::Leave(unsigned int unitId) {
    // The id goes whether or not its unit still exists, so Clear always ends.
    members.erase(unitId);
    if (RTSUnit* unit = manager ? manager->GetUnit(unitId) : nullptr) unit->AssignedToSquadron(nullptr);
}

bool RTSSquadron::Join(RTSUnit* unit) {
    if (!members.insert(unit->id).second) return false;
    const int previous = unit->GetSquadron();
    // A unit may carry this id without being in the set; looking that id up could find this very
    // squadron, and Leave would then take out the id just inserted. The old squadron lets go
    // before the new one is recorded because Leave writes -1: a move from 2 to 5 runs 2, -1, 5.
    if (previous != -1 && previous != id)
        if (RTSSquadron* other = player ? player->GetSquadron(previous) : nullptr) other->Leave(unit->id);
    unit->AssignedToSquadron(this);
    return true;
}

bool RTSSquadron::AddUnit(RTSUnit* unit) {
    if (!unit || static_cast<int>(members.size()) >= m_MaxSize) return false;
    // Another player's unit would be looked up in this player's squadrons.
    if (unit->GetPlayer() != player) return false;
    return Join(unit);
}

bool RTSSquadron::ToggleUnit(RTSUnit* unit) {
    if (!unit) return false;
    // Membership is tested before size, so a member can still be toggled out of a full squadron.
    if (ContainsUnit(unit)) {
        Leave(unit->id);
        return true;
    }
    if (static_cast<int>(members.size()) >= m_MaxSize || unit->GetPlayer() != player) return false;
    return Join(unit);
}

bool RTSSquadron::RemoveUnit(RTSUnit* unit) {
    if (!ContainsUnit(unit)) return false;
    Leave(unit->id);
    return true;
}

// Leave erases the id, so each round starts again from the new first one instead of advancing an
// iterator.
void RTSSquadron::Clear() {
    while (!members.empty()) Leave(*members.begin());
}

bool RTSSquadron::ContainsUnit(RTSUnit* unit) const { return unit && members.count(unit->id) != 0; }

void RTSSquadron::SetMode(int newMode) {
    // A request for 9 is stored as 6 and one for -3 as 0, even when there is no manager to reach
    // the units through.
    mode = std::clamp(newMode, 0, 6);
    if (!manager) return;
    // A unit's mode change may drop its path; the ids stay as they are.
    const std::set<unsigned int> ids = members;
    for (unsigned int unitId : ids)
        if (RTSUnit* unit = manager->GetUnit(unitId)) unit->SetMode(mode);
}

void RTSSquadron::SetTarget(RTSGameObject* target) {
    if (!manager) return;
    for (unsigned int unitId : members) {
        RTSUnit* unit = manager->GetUnit(unitId);
        // An order to attack a member leaves that member's own aim alone.
        if (unit && unit != target) unit->SetTarget(target);
    }
}

void RTSSquadron::WriteToXMLFile(TiXmlNode* parent) {
    if (!parent) return;
    auto* element = new TiXmlElement("RTSSquadron");
    element->SetAttribute("name", name.c_str());
    element->SetAttribute("id", id);
    element->SetAttribute("mode", mode);
    for (unsigned int unitId : members) {
        auto* member = new TiXmlElement("Squadron_Unit");
        WriteSavedId(member, "id", unitId);
        element->LinkEndChild(member);
    }
    parent->LinkEndChild(element);
}

void RTSSquadron::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "RTSSquadron", "This is not an RTSSquadron Node", "This is not an RTSSquadron Element");
    Logger::OutputLine("RTSPlayer::ReadFromXMLFile : found a RTSSquadron");
    if (const char* text = element->Attribute("name")) name = text;
    element->QueryIntAttribute("id", &id);
    element->QueryIntAttribute("mode", &mode);
    // The loaded mode does not pass through SetMode, so it needs its own clamp.
    mode = std::clamp(mode, 0, 6);
    for (TiXmlElement* child = element->FirstChildElement("Squadron_Unit"); child;
         child = child->NextSiblingElement("Squadron_Unit")) {
        unsigned int unitId = 0;
        ReadSavedId(child, "id", &unitId);
        if (unitId == 0) continue;
        // The squadron orders give each member one of ten goal offsets.
        if (static_cast<int>(members.size()) >= m_MaxSize && !members.count(unitId)) {
            Logger::OutputLineF("RTSPlayer::ReadFromXMLFile : squadron %d already holds %d units, unit %u left out",
                                id, m_MaxSize, unitId);
            continue;
        }
        // A repeated id gets past the size check above even at ten members, because inserting it
        // again changes nothing.
        members.insert(unitId);
        // A member that names no unit must not become a later unit's.
        RTSGameObject::KeepIdUnused(unitId);
    }
}
