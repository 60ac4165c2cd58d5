// The table of everything that stands on the map. This half holds the object
// types: it reads the unit-definition files, numbers the types in reading
// order, resolves construction bindings and building dependencies by name,
// and makes the types' meshes and thumbnails per adapter.
#pragma once

#include "world/TypeInfo.h"

#include <vector>

class D3DClass;
class DirectSoundManager;
class RTSGameLevel;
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

    // Objects by id, players and drawing of object meshes come with the
    // object half of the manager.

private:
    // Appends a record with the defaults of a unit and the next number.
    TypeInfo* NewType();
    // Hands every child of a document-level list to add; a missing list is
    // logged and gives false.
    bool ReadList(TiXmlDocument& doc, const char* listName, void (RTSGameObjectManager::*add)(TiXmlNode*));

    D3DClass* d3d;
    int adapterCount;
    DirectSoundManager* soundManager;
    RTSGameLevel* level;
    std::vector<TypeInfo*> types;
};
