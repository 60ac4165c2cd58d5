// A named group of at most ten units of one player that take a path, a mode
// or a target together. The squadron keeps its members by id, so a member
// that has died is simply not found; its player keeps it in a map by id.
#pragma once

#include <set>
#include <string>

class RTSGameObject;
class RTSGameObjectManager;
class RTSPlayer;
class RTSUnit;
class TiXmlNode;

class RTSSquadron {
public:
    static constexpr int m_MaxSize = 10;

    // An empty squadron in mode 0; the caller gives it its id and files it.
    RTSSquadron(const char* name, RTSGameObjectManager* manager, RTSPlayer* player);
    // A squadron read from its element; throws what ReadFromXMLFile throws.
    RTSSquadron(TiXmlNode* node, RTSGameObjectManager* manager, RTSPlayer* player);
    // Members that still exist leave it (their squadron becomes -1), unless
    // Release came first.
    virtual ~RTSSquadron();

    RTSSquadron(const RTSSquadron&) = delete;
    RTSSquadron& operator=(const RTSSquadron&) = delete;

    // False when full, when the unit is a member already, or for a unit of
    // another player. A unit in another squadron of the owner leaves it.
    bool AddUnit(RTSUnit* unit);
    // A member leaves (true); anyone else joins unless the squadron is full.
    bool ToggleUnit(RTSUnit* unit);
    // True when the unit was a member and has left.
    bool RemoveUnit(RTSUnit* unit);
    // Every member leaves, smallest id first.
    void Clear();
    bool ContainsUnit(RTSUnit* unit) const;
    // Clamped to 0 .. 6, stored, and set on every member.
    void SetMode(int mode);
    // Every member takes the target (null clears), except the target itself.
    void SetTarget(RTSGameObject* target);

    // Appends an "RTSSquadron" element with one "Squadron_Unit" per member.
    void WriteToXMLFile(TiXmlNode* parent);
    // Given the "RTSSquadron" element; throws a constant text for a node of
    // another name or one that is no element. Keeps the first ten members.
    void ReadFromXMLFile(TiXmlNode* node);

    // Forgets the object manager, so that the destructor touches no unit:
    // the level deletes its objects before its players.
    void Release() { manager = nullptr; }

    std::string name;
    // Ascending ids; every walk over the members goes in this order.
    std::set<unsigned int> members;
    RTSGameObjectManager* manager;
    RTSPlayer* player;
    int id;
    int mode;

private:
    // Takes the id out, and tells the unit if it still exists.
    void Leave(unsigned int unitId);
    // Steps 2 to 4 of joining; false when the unit is a member already.
    bool Join(RTSUnit* unit);
};
