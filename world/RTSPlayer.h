// One side of a mission: its side number, name and colour, its resource and
// storage limit, its statistics, the ids of the objects it owns, its
// squadrons and the types it may build. It hears of every object made for it
// and of every object destroyed anywhere. Its requests place buildings, queue
// and bring out units and pay for them; its queries count what it owns.
// The level owns the players; a player's index in the level's list is its
// number everywhere, and player 0 is the human player.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class RTSBuilding;
class RTSGameLevel;
class RTSGameObject;
class RTSGameObjectManager;
class RTSSquadron;
class TiXmlNode;

class RTSPlayer {
public:
    static constexpr uint32_t kDefaultColour = 0xFFAF0000u;

    // Logs "RTSPlayer created for side %d".
    RTSPlayer(int side, RTSGameLevel* level);
    // Side -1, then the "RTSPlayer" element; throws what ReadFromXMLFile throws.
    RTSPlayer(RTSGameLevel* level, TiXmlNode* node);
    // Deletes its squadrons without touching their members.
    virtual ~RTSPlayer();

    RTSPlayer(const RTSPlayer&) = delete;
    RTSPlayer& operator=(const RTSPlayer&) = delete;

    // Appends an "RTSPlayer" element: the attributes, the available types,
    // the owned ids and the squadrons.
    virtual void WriteToXMLFile(TiXmlNode* parent);
    // Given the "RTSPlayer" element (null counts as another name); throws a
    // constant text for a node of another name or one that is no element.
    // Nothing is recomputed, but a new squadron never takes a read one's id.
    virtual void ReadFromXMLFile(TiXmlNode* node);
    // Every 100 ms of game time; a human player does nothing.
    virtual void Think(unsigned long ticks);
    // Told of every destroyed object, whoever owns it; forgets its own.
    virtual void NotifyGameObjectDestroyed(RTSGameObject* object);
    // Told of each object made for it: owns it, and its storage counts.
    virtual void NotifyOwnGameObjectCreated(RTSGameObject* object);
    virtual void NotifyBuildComplete(RTSBuilding* building);

    bool OwnsObject(const RTSGameObject* object) const;
    // Null when the player has no squadron of that id.
    RTSSquadron* GetSquadron(int id) const;
    // A new empty squadron under the next free squadron id, filed.
    RTSSquadron* NewSquadron(const char* squadronName);

    // ----- Requests -----------------------------------------------------------
    // Every refusal is silent and costs nothing.

    // Places a building or mine of the type with its corner tile at (x, y),
    // facing 0 .. 3 quarter turns, at 1 hit point. Placing is free; the
    // building pays as it is raised.
    bool RequestBeginBuild(int type, int x, int y, int facing);
    // Appends the type to the building's queue, when it is not full and the
    // building can make the type.
    bool AddToQueue(RTSBuilding* building, int type);
    // A finished unit of the type on a free, dry tile beside the building;
    // nothing when every tile around it is taken.
    void RequestConstructUnit(RTSBuilding* building, int type);
    // Takes the amount when the resource holds it.
    bool RequestResource(float amount);
    // Adds the amount, cut to the free storage.
    void ResourceMined(float amount);

    // ----- Queries --------------------------------------------------------------
    // Owned ids whose object has gone are skipped.

    // The player owns a finished object of every type the type needs.
    bool DependenciesSatisfied(int type) const;
    int GetObjectCount(int type, const std::set<unsigned int>& ids, bool includeUnfinished) const;
    int GetNumUnits() const;
    // Buildings and mines, finished or not.
    int GetNumBuildings() const;
    int GetNumUnfinishedBuildings() const;
    // Ascending ids.
    void GetAllObjectsOfType(int type, std::vector<unsigned int>& ids) const;
    // Among the objects of the player with that index in the object
    // manager's list, the nearest to the point horizontally; the smaller id
    // on a tie; null when there is none.
    RTSGameObject* FindNearestPlayerObjectToPoint(int playerIndex, POINT point) const;
    RTSBuilding* FindNearestPlayerBuildingToPoint(int playerIndex, POINT point) const;

    // ----- State -------------------------------------------------------------------

    int side;
    std::string name;
    uint32_t colour = kDefaultColour;
    int buildings_built = 0;
    int units_built = 0;
    // Kept in the saved game; nothing in the game changes them.
    int buildings_destroyed = 0;
    int units_destroyed = 0;
    // All resource mined so far.
    float total_resource = 0;
    std::set<unsigned int> owned_objects;
    // Units waiting in this player's production queues.
    int queued_units = 0;
    // Owned, by squadron id.
    std::map<int, RTSSquadron*> squadrons;
    int next_squadron_id = 1;
    // Type numbers, in list order.
    std::vector<int> available_buildings;
    std::vector<int> available_units;
    float resource = 1000;
    float max_resource = 1000;
    RTSGameLevel* level;

protected:
    // The level's object manager, or null.
    RTSGameObjectManager* Manager() const;

private:
    void DeleteSquadrons();
    // The owned objects that still exist, in ascending id order.
    template <class Visit>
    void ForEachOwned(Visit visit) const;
    // The nearest of the given player's objects that pass the filter.
    template <class Filter>
    RTSGameObject* FindNearest(int playerIndex, POINT point, Filter keep) const;
    // The first free, dry tile of the building's ring, from the side it faces.
    bool FindExitTile(const RTSBuilding* building, int* x, int* y) const;
};
