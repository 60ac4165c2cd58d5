/*
 * Keeps the table of types and the map of living objects, and ties the two together through a type
 * number that is also the type's index in the table. The definition files fill the table first,
 * because construction bindings, dependencies and every new object refer to types already in it.
 * Objects then enter the map under their id, either made fresh from a type or read from a saved
 * game, and the map owns them until they are deleted. The periodic updates walk that map, and the
 * main one removes objects that have died or asked to blow up, after telling the level. Drawing
 * takes the mesh from the type and the position and headings from the object.
 */
#include "world/RTSGameObjectManager.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/XmlFile.h"
#include "platform/crt.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSMine.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "engine/SavedElement.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace {

// Stands in for a type whose definition gives no model path.
constexpr const char* kDefaultMesh = "data\\box1.X";
// Footprints bound the placement and occupancy loops; no building is wider.
constexpr int kMaxFootprint = 16;

bool Is(const TiXmlNode* node, const char* value) { return strcmp(node->Value(), value) == 0; }

// The node as an element of the expected name, or null after logging it.
TiXmlElement* ListElement(TiXmlNode* node, const char* value, const char* method) {
    // Null for comments and text, so a comment inside a list is logged as invalid and skipped.
    TiXmlElement* element = node->ToElement();
    if (Is(node, value) && element) return element;
    Logger::OutputLineF("RTSGameObjectManager::%s : invalid XML node '%s'", method, node->Value());
    return nullptr;
}

// A missing attribute, or one that is no integer, keeps the field.
void ReadInt(const TiXmlElement* element, const char* name, int* field) { element->QueryIntAttribute(name, field); }

// As ReadInt, but a value below the floor is refused with a log line.
void ReadIntAtLeast(const TiXmlElement* element, const char* name, int floor, int* field, const char* typeName) {
    // Holds nothing until the query succeeds, so the early return must come before any use of it.
    int value;
    if (element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return;
    if (value < floor) {
        // With a floor of 1, an attribute of 0 is logged and the field keeps what it had, while 1
        // itself is accepted.
        Logger::OutputLineF("RTSGameObjectManager::AddType : ERROR - '%s' %s=%d below %d, keeping %d", typeName, name,
                            value, floor, *field);
        return;
    }
    *field = value;
}

// Both ends are allowed: 1 and 16 are stored, 0 and 17 are refused and leave the field as it was.
void ReadFootprint(const TiXmlElement* element, const char* name, int* field, const char* typeName) {
    int value;
    if (element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return;
    if (value < 1 || value > kMaxFootprint) {
        Logger::OutputLineF("RTSGameObjectManager::AddType : ERROR - '%s' dimension %s=%d outside 1..%d, keeping %d",
                            typeName, name, value, kMaxFootprint, *field);
        return;
    }
    *field = value;
}

// Only x and y span tiles and are bounded; z takes any integer. The log line shows the values in
// force after refusals, not the ones in the file.
void ReadDimensions(const TiXmlElement* element, TypeInfo* info) {
    ReadFootprint(element, "x", &info->dimensions.x, info->name.c_str());
    ReadFootprint(element, "y", &info->dimensions.y, info->name.c_str());
    ReadInt(element, "z", &info->dimensions.z);
    Logger::OutputLineF("RTSGameObjectManager::AddType : '%s'=(%d,%d,%d)", element->Value(), info->dimensions.x,
                        info->dimensions.y, info->dimensions.z);
}

// Each attribute is optional and overwrites its field alone, so a second stats element adds to the
// first instead of resetting it.
void ReadStats(const TiXmlElement* element, TypeInfo* info) {
    const char* typeName = info->name.c_str();
    ReadInt(element, "hp", &info->hp);
    ReadInt(element, "speed", &info->speed);
    ReadIntAtLeast(element, "sight", 0, &info->sight, typeName);
    // The cost is paid per tick as resource_cost / buildtime.
    ReadIntAtLeast(element, "buildtime", 1, &info->buildtime, typeName);
    ReadInt(element, "resource_cost", &info->resource_cost);
    ReadInt(element, "mining_rate", &info->mining_rate);
    ReadInt(element, "resource_storage", &info->resource_storage);
    // Read into an integer first so that a missing attribute leaves the flag alone: buildings and
    // mines start with it set by AddType, and only an explicit 0 clears it. Any other integer sets
    // it.
    int selfDestruct;
    if (element->QueryIntAttribute("self_destruct", &selfDestruct) == TIXML_SUCCESS)
        info->self_destruct = selfDestruct != 0;
    ReadInt(element, "self_destruct_damage", &info->self_destruct_damage);
    Logger::OutputLineF("RTSGameObjectManager::AddType : HP=%d, speed=%d, BuildTime=%d", info->hp, info->speed,
                        info->buildtime);
}

void ReadWeapon(const TiXmlElement* element, TypeInfo* info) {
    WeaponInfo& weapon = info->weapon;
    ReadInt(element, "fire_rate", &weapon.fire_rate);
    ReadInt(element, "fire_damage", &weapon.fire_damage);
    // A shot without speed would hang in the air for the rest of the mission.
    ReadIntAtLeast(element, "fire_speed", 1, &weapon.fire_speed, info->name.c_str());
    // A range of 0 is allowed, unlike a speed of 0.
    ReadIntAtLeast(element, "range", 0, &weapon.range, info->name.c_str());
    if (const char* fireType = element->Attribute("fire_type")) weapon.fire_type = fireType;
    Logger::OutputLineF("RTSGameObjectManager::AddType : WEAPON: type='%s', rate=%d, damage = %d, speed = %d",
                        weapon.fire_type.c_str(), weapon.fire_rate, weapon.fire_damage, weapon.fire_speed);
    // The numbers are mesh subset indexes, compared in RenderObject with its loop over the
    // materials. They go into a set, so repeats collapse, and one at or beyond the mesh's material
    // count simply matches nothing.
    for (const TiXmlElement* child = element->FirstChildElement("turret_subset"); child;
         child = child->NextSiblingElement("turret_subset")) {
        int subset;
        if (child->QueryIntAttribute("subset", &subset) == TIXML_SUCCESS && subset >= 0)
            weapon.turret_subsets.insert(subset);
    }
}

// The path attribute of a path element, logged; null when it has none.
const char* ReadPath(const TiXmlElement* element) {
    const char* path = element->Attribute("path");
    if (path) Logger::OutputLineF("RTSGameObjectManager::AddType : '%s'='%s'", element->Value(), path);
    return path;
}

}  // namespace

// A negative count becomes 0 here because it is later cast to unsigned, where -1 would turn into
// 4294967295 and let every adapter number pass the check in OnLostDevice.
RTSGameObjectManager::RTSGameObjectManager(D3DClass* d3dClass, int adapters, DirectSoundManager* sound,
                                           RTSGameLevel* owner)
    : d3d(d3dClass), adapterCount(adapters < 0 ? 0 : adapters), soundManager(sound), level(owner) {}

// Deletes the objects directly instead of through DeleteInstance, so the level gets no
// notification and no path search is cancelled. The players are only pointed to and are not
// deleted.
RTSGameObjectManager::~RTSGameObjectManager() {
    Logger::OutputLineF("RTSGameObjectManager::~RTSGameObjectManager : %d types, %d objects", GetNumTypes(),
                        GetNumObjects());
    // Objects first: nothing of theirs outlives their types.
    for (auto& [id, object] : objects) delete object;
    objects.clear();
    for (TypeInfo* info : types) delete info;
    types.clear();
}

// The types must be read first, since the other two lists name types that GetType has to find. A
// missing binding list does not stop the dependencies from being read, as its result is not looked
// at.
void RTSGameObjectManager::LoadUnitDefinitions(const char* path) {
    TiXmlDocument doc;
    const platform::GameFile file(platform::OpenGameFile(path, "rb"));
    const bool loaded = file && xmlfile::Load(doc, file.get(), path);
    if (!loaded) {
        Logger::OutputLineF("RTSGameObjectManager::LoadUnitDefinitions() : Could not load XML file '%s'.",
                            path ? path : "");
        return;
    }

    // Without types the file's bindings and dependencies are not read either.
    if (!ReadList(doc, "Tessarandel_Unit_List", &RTSGameObjectManager::AddType)) return;
    ReadList(doc, "Tessarandel_Construction_Bindings", &RTSGameObjectManager::AddConstructionBinding);
    ReadList(doc, "Tessarandel_Building_Dependencies", &RTSGameObjectManager::AddBuildingDependency);
}

bool RTSGameObjectManager::ReadList(TiXmlDocument& doc, const char* listName,
                                    void (RTSGameObjectManager::*add)(TiXmlNode*)) {
    // Finds the first list of this name directly under the document; a second list of the same
    // name is not read.
    TiXmlElement* list = doc.FirstChildElement(listName);
    if (!list) {
        Logger::OutputLineF("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find %s", listName);
        return false;
    }
    // Hands over every kind of node, comments included, so each add method has to reject what it
    // does not expect. An empty list still counts as found.
    for (TiXmlNode* child = list->FirstChild(); child; child = child->NextSibling()) (this->*add)(child);
    return true;
}

TypeInfo* RTSGameObjectManager::NewType() {
    // The number is the table's size before the insertion: the first type gets 0, the next 1.
    // Lookups index the table by it, so entries must never be removed singly or reordered.
    auto* info = new TypeInfo(GetNumTypes(), static_cast<unsigned int>(adapterCount));
    // In the table at once, so the type exists whatever its mesh does.
    types.push_back(info);
    return info;
}

void RTSGameObjectManager::AddType(TiXmlNode* node) {
    if (!node) return;
    // Exactly one of these can be true, as they compare the same name with three different texts.
    bool isUnit = Is(node, "Tessarandel_Unit"), isBuilding = Is(node, "Tessarandel_Building"),
         isMine = Is(node, "Tessarandel_Mine");
    TiXmlElement* element = node->ToElement();
    if (!(isUnit || isBuilding || isMine) || !element) {
        Logger::OutputLineF("RTSGameObjectManager::AddType : invalid XML node '%s'", node->Value());
        return;
    }
    const char* name = element->Attribute("name");
    if (!name) {
        Logger::OutputLine("RTSGameObjectManager::AddType : ERROR - no name specified");
        return;
    }

    // Made only after the node has passed its checks, so a rejected node uses up no type number.
    TypeInfo* info = NewType();
    if (isBuilding || isMine) {
        // A mine carries both flags, so code that tells the kinds apart must ask for the mine
        // first, as CreateInstance does.
        info->is_building = true;
        info->is_mine = isMine;
        info->self_destruct = true;
        info->self_destruct_damage = 0;
    }
    element->QueryIntAttribute("side", &info->side);
    // Has to be set before the children are read, because their readers put the name in their log
    // lines.
    info->name = name;
    Logger::OutputLineF("RTSGameObjectManager::AddType : '%s' on side %d as type %d", info->name.c_str(), info->side,
                        info->type);

    // Only collected during the loop and loaded after it, so model and texture elements may come
    // in any order. When several model paths are given, the last one counts.
    std::string modelPath = kDefaultMesh;
    int textureIndex = 0;
    bool hasDimensions = false;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (Is(child, "model_path")) {
            if (const char* path = ReadPath(child)) modelPath = path;
        } else if (Is(child, "texture_path")) {
            // Only elements that name a file take a material index.
            if (const char* path = ReadPath(child)) info->mesh.OverrideTexturePath(textureIndex++, path);
        } else if (Is(child, "thumbnail_path")) {
            // Only the path is kept here; OnLostDevice makes the texture from it for each adapter.
            if (const char* path = ReadPath(child)) info->thumbnail_path = path;
        } else if (Is(child, "dimensions")) {
            ReadDimensions(child, info);
            // Set by the element's presence, even if its values were refused, so the warning below
            // means that the element is absent.
            hasDimensions = true;
        } else if (Is(child, "stats")) {
            ReadStats(child, info);
        } else if (Is(child, "weapon")) {
            ReadWeapon(child, info);
        }
    }
    if (!hasDimensions)
        Logger::OutputLineF("RTSGameObjectManager::AddType : WARNING - '%s' has no dimensions, using (%d,%d,%d)",
                            info->name.c_str(), info->dimensions.x, info->dimensions.y, info->dimensions.z);

    // Comes after the loop because the texture overrides are given to the mesh before it loads, as
    // in the other AddType.
    info->mesh.Load(modelPath.c_str(), d3d);
    // Players registered before the types may build their side's new type;
    // the game registers none that early.
    for (RTSPlayer* player : players) OfferType(player, info);
}

void RTSGameObjectManager::OfferType(RTSPlayer* player, const TypeInfo* info) {
    // Does not look for duplicates. None arise from one registration, since a type reaches a
    // player either here from AddType, when the player came first, or from RegisterPlayer, when
    // the type did.
    if (!player || player->side != info->side) return;
    (info->is_building ? player->available_buildings : player->available_units).push_back(info->type);
}

// Makes a type from a mesh alone, with one optional texture override for material 0. It sets no
// name or side and offers the type to no player. The transform is copied, so the caller keeps its
// own matrix.
void RTSGameObjectManager::AddType(const char* meshPath, D3DXMATRIX* transform, const char* texturePath) {
    TypeInfo* info = NewType();
    if (texturePath) info->mesh.OverrideTexturePath(0, texturePath);
    info->mesh.Load(meshPath, d3d);
    if (transform) info->mesh.transform = *transform;
}

void RTSGameObjectManager::AddConstructionBinding(TiXmlNode* node) {
    TiXmlElement* element = node ? ListElement(node, "Construction_Binding", "AddConstructionBinding") : nullptr;
    if (!element) return;
    const char* constructor = element->Attribute("constructor");
    const char* constructible = element->Attribute("constructible");
    if (!constructor || !constructible) {
        Logger::OutputLine("RTSGameObjectManager::AddConstructionBinding : ERROR - no Constructor");
        return;
    }
    // Turns both names into type numbers. A name that matches no type gives -1, and the binding is
    // then dropped without a log line.
    int from = GetType(constructor), to = GetType(constructible);
    if (from < 0 || to < 0) return;
    // A set, so a binding listed twice has no further effect.
    types[from]->constructible.insert(to);
    Logger::OutputLineF("RTSGameObjectManager::LoadUnitDefinitions : type %d '%s' can construct type %d '%s'", from,
                        constructor, to, constructible);
}

void RTSGameObjectManager::AddBuildingDependency(TiXmlNode* node) {
    TiXmlElement* element = node ? ListElement(node, "Building_Dependency", "AddBuildingDependency") : nullptr;
    if (!element) return;
    const char* building = element->Attribute("building");
    if (!building) {
        Logger::OutputLine("RTSGameObjectManager::AddBuildingDependency : ERROR - no building");
        return;
    }
    const char* dependency = element->Attribute("dependency");
    if (!dependency) {
        Logger::OutputLine("RTSGameObjectManager::AddBuildingDependency : ERROR - no dependency");
        return;
    }
    int dependent = GetType(building), needed = GetType(dependency);
    if (dependent < 0 || needed < 0) return;
    // Reads as: the building needs the dependency. This is a list in file order, and unlike the
    // constructible set it keeps repeats.
    types[dependent]->dependencies.push_back(needed);
    Logger::OutputLineF("RTSGameObjectManager::AddBuildingDependency : type %d '%s' dependent on type %d '%s'",
                        dependent, building, needed, dependency);
}

// Compares exactly, including case. If two types share a name, the one defined first is found and
// the later one can be reached only by number.
int RTSGameObjectManager::GetType(const char* name) const {
    if (!name) return -1;
    for (const TypeInfo* info : types)
        if (info->name == name) return info->type;
    return -1;
}

// When several types can construct this one, the one with the lowest number is returned; -1 means
// that none can.
int RTSGameObjectManager::GetConstructorType(int type) const {
    for (const TypeInfo* info : types)
        if (info->constructible.count(type)) return info->type;
    return -1;
}

TypeInfo* RTSGameObjectManager::GetInfo(int type) const {
    // The sign is tested before the cast to an unsigned index, so the -1 that GetType gives for an
    // unknown name yields null here.
    if (type < 0 || type >= GetNumTypes()) return nullptr;
    return types[static_cast<size_t>(type)];
}

void RTSGameObjectManager::OnLostDevice(unsigned int adapter) {
    if (adapter >= static_cast<unsigned int>(adapterCount)) return;
    for (TypeInfo* info : types) {
        info->mesh.OnLostDevice(adapter);
        // The old picture goes before the new one is loaded, so a type whose file fails to load
        // does not keep a texture from before the loss.
        info->thumbnail_textures.Release(adapter);
        IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
        if (!device) {
            Logger::OutputLine("RTSGameObjectManager::OnLostDevice - no device");
            return;
        }
        IDirect3DTexture8* texture = nullptr;
        const char* path = info->thumbnail_path.c_str();
        // The path check stands first in the condition, so a path it refuses never reaches the
        // loader. The texture pointer is tested as well as the result code, since a null one must
        // not be stored.
        if (!platform::IsSafeGamePath(path) ||
            FAILED(D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0, nullptr,
                                                nullptr, &texture)) ||
            !texture) {
            // This type goes without its picture; the others still get theirs.
            Logger::OutputLineF("RTSGameObjectManager::OnLostDevice(%s) : could not create texture", path);
            continue;
        }
        MemLogger::Add("RTSGameObjectManager thumbnail", texture);
        info->thumbnail_textures.Set(adapter, texture);
    }
}

// The new object belongs to the map; the caller gets a pointer to use, not to delete. Null means
// an unknown type or an id already in use.
RTSGameObject* RTSGameObjectManager::CreateInstance(int type) {
    TypeInfo* info = GetInfo(type);
    if (!info) {
        Logger::OutputLine("RTSGameObjectManager::CreateInstance : invalid type");
        return nullptr;
    }
    RTSGameObject* object = nullptr;
    // Mines are tested first because their type is flagged as a building too; the other order
    // would make every mine a plain building.
    if (info->is_mine) object = new RTSMine(soundManager, type, this);
    else if (info->is_building) object = new RTSBuilding(soundManager, type, this);
    else object = new RTSUnit(soundManager, type, this);
    object->SetHealth(info->hp);
    // Inserting never replaces an entry, so on a clash the older object keeps the id and the new
    // one is deleted here, as nothing else holds it.
    if (!objects.emplace(object->id, object).second) {
        Logger::OutputLineF("RTSGameObjectManager::CreateInstance : ERROR - id %u already taken", object->id);
        delete object;
        return nullptr;
    }
    return object;
}

// Returns the position after the removed object, which lets Update go on with its walk, or the end
// when the object is not in the map.
RTSGameObjectManager::ObjectMap::iterator RTSGameObjectManager::DeleteInstance(RTSGameObject* object) {
    // The id gives a quick lookup, but it counts only if the entry holds this very object.
    // Otherwise the whole map is searched by pointer, so that another object under the same id is
    // not deleted by mistake. Null finds nothing.
    auto it = object ? objects.find(object->id) : objects.end();
    if (it == objects.end() || it->second != object)
        it = std::find_if(objects.begin(), objects.end(), [object](const auto& entry) { return entry.second == object; });
    if (it == objects.end()) {
        Logger::OutputLine("RTSGameObjectManager::DeleteInstance : object not found");
        return objects.end();
    }
    // Must come before the delete: the cast needs a living object, and the path finder must not go
    // on working for a unit that is gone.
    if (auto* unit = dynamic_cast<RTSUnit*>(object); unit && level) level->pathFinder.Cancel(unit);
    // The iterator stays valid, because deleting the object does not touch the map entry. The
    // entry still exists while the destructor runs and is erased just after.
    delete object;
    return objects.erase(it);
}

RTSGameObject* RTSGameObjectManager::GetObject(unsigned int id) const {
    // Id 0 means no object, as in a target_id that is not set.
    if (id == 0) return nullptr;
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
}

// A cast of null gives null, so the result is the same for an id that is not in the map and for an
// object that is no unit.
RTSUnit* RTSGameObjectManager::GetUnit(unsigned int id) const { return dynamic_cast<RTSUnit*>(GetObject(id)); }

RTSBuilding* RTSGameObjectManager::GetBuilding(unsigned int id) const {
    return dynamic_cast<RTSBuilding*>(GetObject(id));
}

void RTSGameObjectManager::Update(float dt) {
    for (auto it = objects.begin(); it != objects.end();) {
        RTSGameObject* object = it->second;
        object->Update(dt);
        // Checked right after the object's own update, in order of id. If object 5 kills object 8,
        // then 8 still updates once and goes in this same walk; if it kills 3, which was already
        // visited, 3 goes in the next one. An object that is both dead and asked to self-destruct
        // counts as destroyed.
        if (object->health < 1) {
            // The level is told while the object still exists, since DeleteInstance frees it on
            // the next line.
            if (level) level->NotifyGameObjectDestroyed(object);
            // Already the next object, so advancing again would skip one.
            it = DeleteInstance(object);
        } else if (object->IsSelfDestructRequested()) {
            if (level) level->NotifyGameObjectSelfDestructed(object);
            it = DeleteInstance(object);
        } else {
            ++it;
        }
    }
}

// Removes nothing itself: an object whose health falls below 1 during this walk stays in the map
// until Update reaches it.
void RTSGameObjectManager::LowFrequencyUpdate() {
    // Map positions survive insertions, so objects made during the walk
    // (larger ids) are visited in it.
    for (auto it = objects.begin(); it != objects.end(); ++it) it->second->LowFrequencyUpdate();
}

void RTSGameObjectManager::RenderObject(unsigned int adapter, RTSGameObject* object, bool textured) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    TypeInfo* info = object ? object->GetTypeInfo() : nullptr;
    // Leaves before the device's state is touched, so nothing has to be restored.
    if (!device || !info) return;

    D3DXMATRIX saved;
    // Kept so that the caller's world matrix can be put back at the end.
    device->GetTransform(D3DTS_WORLD, &saved);
    D3DXMATRIX turret;
    // Only the weapon's turn relative to the body, in radians, because the object's own matrix is
    // applied after it. A body at 30 degrees with its weapon at 120 gives 90 degrees, about 1.571.
    D3DXMatrixRotationZ(&turret, (object->weapon_direction - object->direction) * 0.017453292f);
    D3DXMATRIX& world = object->PosRot();
    device->SetTransform(D3DTS_WORLD, &world);

    // Turret subsets wait until the body is drawn, so the world matrix changes once for the body
    // and once for the turret, however the subsets are mixed in the mesh.
    deferredSubsets.clear();
    const int materials = static_cast<int>(info->mesh.GetMaterialCount());
    for (int i = 0; i < materials; ++i) {
        if (info->weapon.turret_subsets.count(i))
            deferredSubsets.push_back(i);
        else
            info->mesh.RenderSubset(adapter, i, textured);
    }
    if (!deferredSubsets.empty()) {
        // The turret turns about the object's own vertical axis.
        D3DXMATRIX turned;
        // The order matters: with Direct3D's row vectors the left matrix acts first, so the turret
        // turns in the object's own space and is then placed in the world. Swapped, it would swing
        // around the world's origin.
        D3DXMatrixMultiply(&turned, &turret, &world);
        device->SetTransform(D3DTS_WORLD, &turned);
        for (int subset : deferredSubsets) info->mesh.RenderSubset(adapter, subset, textured);
    }
    device->SetTransform(D3DTS_WORLD, &saved);
}

void RTSGameObjectManager::RegisterPlayer(RTSPlayer* player, bool addAvailableTypes) {
    // The position in this list is the index that objects store as their player, so players must
    // be registered in the same order when a game is loaded.
    players.push_back(player);
    // The game registers its players without: what they may build comes
    // from the saved game.
    if (addAvailableTypes)
        for (const TypeInfo* info : types) OfferType(player, info);
}

RTSPlayer* RTSGameObjectManager::GetPlayer(int index) const {
    // An object without an owner carries -1 and gets null here.
    if (index < 0 || index >= GetNumPlayers()) return nullptr;
    return players[static_cast<size_t>(index)];
}

// The inverse of GetPlayer; a player that was never registered gives -1.
int RTSGameObjectManager::GetPlayerIndex(const RTSPlayer* player) const {
    auto it = std::find(players.begin(), players.end(), player);
    return it == players.end() ? -1 : static_cast<int>(it - players.begin());
}

void RTSGameObjectManager::WriteToXMLFile(TiXmlNode* parent) {
    // With no objects the saved game gets no element at all, rather than an empty one.
    if (objects.empty() || !parent) return;
    auto* element = new TiXmlElement("RTSGameObjectManager");
    for (auto& [id, object] : objects) object->WriteToXMLFile(element);
    // The parent takes ownership of the element, so it is not deleted here.
    parent->LinkEndChild(element);
}

void RTSGameObjectManager::ReadFromXMLFile(TiXmlNode* node) {
    SavedElement(node, "RTSGameObjectManager", "This is not an RTSGameObjectManager Node",
                 "This is not an RTSGameObjectManager Element");

    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        const char* kind = child->Value();
        RTSGameObject* object = nullptr;
        if (strcmp(kind, "RTSUnit") == 0) object = new RTSUnit(soundManager, this);
        else if (strcmp(kind, "RTSBuilding") == 0) object = new RTSBuilding(soundManager, this);
        else if (strcmp(kind, "RTSMine") == 0) object = new RTSMine(soundManager, this);
        // Comments and elements of other names are passed over without a log line.
        if (!object) continue;
        Logger::OutputLineF("RTSGameLevel::ReadFromXMLFile : found a %s", kind);
        ReadObject(object, child);
    }
}

// Takes ownership of the object: it ends up either in the map or deleted, also when reading
// throws.
void RTSGameObjectManager::ReadObject(RTSGameObject* object, TiXmlNode* node) {
    try {
        object->ReadFromXMLFile(node);
    } catch (...) {
        // The object may already stand in the level's indexes.
        Discard(object);
        // Passes the same exception on, so loading stops here. Objects read before this one stay
        // in the map.
        throw;
    }
    // GetObject treats 0 as no object, so one stored under it could never be looked up.
    if (object->id == 0) {
        Logger::OutputLine("RTSGameObjectManager::ReadFromXMLFile : ERROR - an object without an id, skipped");
        Discard(object);
    } else if (!object->GetTypeInfo()) {
        // A type that the unit definitions no longer hold: nothing could draw,
        // arm or save the object.
        Logger::OutputLineF("RTSGameObjectManager::ReadFromXMLFile : ERROR - object %u has no known type, skipped",
                            object->id);
        Discard(object);
    } else if (!objects.emplace(object->id, object).second) {
        // The first object with an id keeps it. The entry in the map belongs to that one and is
        // left alone when the second is discarded.
        Logger::OutputLineF("RTSGameObjectManager::ReadFromXMLFile : ERROR - a second object with id %u, skipped",
                            object->id);
        Discard(object);
    }
}

// For objects that never got into the map, which is why DeleteInstance does not serve here.
void RTSGameObjectManager::Discard(RTSGameObject* object) {
    // Taken out before the delete, so the level keeps no pointer to a freed object. The flag
    // limits this to objects that reading did put in the indexes, as a reader may fail before that
    // point.
    if (object->placedByReader && level) level->RemoveObject(object);
    delete object;
}
