// The table of everything that stands on the map: the object types, read
// from the unit-definition files and numbered in reading order, and every
// object, kept by id. Every walk over the objects goes in ascending id order.
#pragma once

#include "world/TypeInfo.h"

#include <map>
#include <vector>

class D3DClass;
class DirectSoundManager;
class RTSGameLevel;
class RTSGameObject;
class RTSBuilding;
class RTSPlayer;
class RTSUnit;
class TiXmlDocument;
class TiXmlNode;

class RTSGameObjectManager {
public:
    RTSGameObjectManager(D3DClass* d3d, int adapterCount, DirectSoundManager* soundManager, RTSGameLevel* level);
    virtual ~RTSGameObjectManager();

    RTSGameObjectManager(const RTSGameObjectManager&) = delete;
    RTSGameObjectManager& operator=(const RTSGameObjectManager&) = delete;

    // Adds one file's types, bindings and dependencies; every fault of the
    // file is logged and reading goes on.
    void LoadUnitDefinitions(const char* path);
    // One child of the type list.
    void AddType(TiXmlNode* node);
    // A nameless unit type with every default; texturePath, when given,
    // overrides material 0 and transform, when given, goes into the mesh.
    void AddType(const char* meshPath, D3DXMATRIX* transform, const char* texturePath);
    void AddConstructionBinding(TiXmlNode* node);
    void AddBuildingDependency(TiXmlNode* node);

    // The first type of that exact name, else -1.
    int GetType(const char* name) const;
    // The first type, in number order, that can produce the given one, else -1.
    int GetConstructorType(int type) const;
    // Null outside 0 .. count - 1.
    TypeInfo* GetInfo(int type) const;
    int GetNumTypes() const { return static_cast<int>(types.size()); }

    // Remakes every type's mesh and thumbnail texture for one adapter. A
    // thumbnail that cannot be made is logged and the next type goes on.
    void OnLostDevice(unsigned int adapter);

    using ObjectMap = std::map<unsigned int, RTSGameObject*>;

    // A new object of the type, filed under its id at the type's full health,
    // with no owner and no area yet; null (logged) for a type out of range.
    RTSGameObject* CreateInstance(int type);
    // Deletes the object and takes it out of the table; the position after it
    // in id order, or the end (logged) when the table does not hold it.
    ObjectMap::iterator DeleteInstance(RTSGameObject* object);
    // Null for 0, which is never an object's id, and for ids whose object has gone.
    RTSGameObject* GetObject(unsigned int id) const;
    // Null also when the object is no unit.
    RTSUnit* GetUnit(unsigned int id) const;
    // Null also when the object is neither a building nor a mine.
    RTSBuilding* GetBuilding(unsigned int id) const;
    const ObjectMap& GetObjects() const { return objects; }
    int GetNumObjects() const { return static_cast<int>(objects.size()); }

    // One world step of dt seconds for every object; objects that died or
    // blew themselves up are announced to the level and deleted.
    void Update(float dt);
    // The 100 ms step; objects made during the walk are visited in it too.
    void LowFrequencyUpdate();
    // The object's mesh under its pose, the turret subsets turned by the
    // weapon's heading relative to the body.
    void RenderObject(unsigned int adapter, RTSGameObject* object, bool textured);

    // With the flag the player may build every type of its side.
    void RegisterPlayer(RTSPlayer* player, bool addAvailableTypes);
    // Null when the index is negative or beyond the list.
    RTSPlayer* GetPlayer(int index) const;
    // -1 when the player is not registered.
    int GetPlayerIndex(const RTSPlayer* player) const;
    int GetNumPlayers() const { return static_cast<int>(players.size()); }

    RTSGameLevel* GetLevel() const { return level; }

    // Writes nothing when the table is empty.
    void WriteToXMLFile(TiXmlNode* parent);
    // Given the "RTSGameObjectManager" element; throws a constant text for a
    // node of another name or one that is no element, and passes on what an
    // object's reader throws. Objects with id 0, an id already filed or an
    // unknown type are logged, taken off the map and deleted.
    void ReadFromXMLFile(TiXmlNode* node);

private:
    // Appends a record with the defaults of a unit and the next number.
    TypeInfo* NewType();
    // Adds the type to the player's available buildings or units when it is
    // of the player's side.
    static void OfferType(RTSPlayer* player, const TypeInfo* info);
    // Hands every child of a document-level list to add; a missing list is
    // logged and gives false.
    bool ReadList(TiXmlDocument& doc, const char* listName, void (RTSGameObjectManager::*add)(TiXmlNode*));

    D3DClass* d3d;
    int adapterCount;
    DirectSoundManager* soundManager;
    RTSGameLevel* level;
    std::vector<TypeInfo*> types;
    ObjectMap objects;
    // Not owned; the index is the player's number.
    std::vector<RTSPlayer*> players;
    // The turret subsets of the object being drawn, kept between calls so
    // that drawing seldom allocates.
    std::vector<int> deferredSubsets;

    // Reads one object element into a new object; the object is filed, or
    // taken off the map and deleted when its id is 0 or already filed, or its
    // type unknown. A reader that throws leaves nothing behind.
    void ReadObject(RTSGameObject* object, TiXmlNode* node);
    // Takes an object that was never filed out of the level's indexes and deletes it.
    void Discard(RTSGameObject* object);
};
