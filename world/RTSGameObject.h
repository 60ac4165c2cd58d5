// What units, buildings and mines have in common: an id, an owner, a type,
// health, the tiles it covers, and one weapon that turns, aims at a target and
// fires projectiles. The object manager owns every object.
#pragma once

#include "world/Area.h"
#include "world/GameObject.h"

#include <string>

class PrimitiveRenderStack;
class RTSGameLevel;
class RTSGameObjectManager;
class RTSPlayer;
class TiXmlNode;
struct TypeInfo;

class RTSGameObject : public GameObject {
public:
    // A new object of a type; takes the next id.
    RTSGameObject(DirectSoundManager* soundManager, int type, RTSGameObjectManager* manager);
    // An object that its derived class then reads from a saved game.
    RTSGameObject(DirectSoundManager* soundManager, RTSGameObjectManager* manager);
    ~RTSGameObject() override;

    RTSGameObject(const RTSGameObject&) = delete;
    RTSGameObject& operator=(const RTSGameObject&) = delete;

    // Appends an "RTSGameObject" element holding "Area" and "Updateable".
    void WriteToXMLFile(TiXmlNode* parent) override;
    // Given the "RTSGameObject" element; throws a constant text for a node of
    // another name or one that is no element. Reading the area places the
    // object on the level's map.
    void ReadFromXMLFile(TiXmlNode* node) override;
    // dt in seconds: the times, the move by the velocity, the weapon's turn.
    void Update(float dt) override;
    void Render(unsigned int adapter, PrimitiveRenderStack* prs) override;
    // Every 100 ms of game time: aim at the target and fire.
    void LowFrequencyUpdate() override;
    virtual void SetMode(int mode);
    // The arguments may come in either order on each axis.
    virtual void SetArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2);
    // Stores the target's id, 0 for none.
    virtual void SetTarget(RTSGameObject* target);

    // The player's index in the manager's list, -1 when it is not there.
    void SetPlayer(RTSPlayer* owner);
    // Null when the index is negative or beyond the list.
    RTSPlayer* GetPlayer() const;
    TypeInfo* GetTypeInfo() const;
    // Null without a target, or when it has gone.
    RTSGameObject* GetTarget() const;
    // At most the type's hp; no lower bound.
    void SetHealth(int h);
    bool CanAttack() const;
    bool CanFire() const;
    bool CanSeeTarget();
    // Only types that may blow up take the request.
    void SelfDestruct();
    bool IsSelfDestructRequested() const { return selfDestructRequest; }
    void Fire();
    // The best enemy within sight: units before buildings, then the nearest tile.
    RTSGameObject* SearchForTarget();
    // Whether the ray (world space) hits the type's mesh.
    bool TestRayIntersects(D3DXVECTOR3& origin, D3DXVECTOR3& direction);

    RTSGameObjectManager* GetManager() const { return manager; }
    RTSGameLevel* GetLevel() const;

    // Turns *heading toward wanted by at most step degrees, the short way; ends
    // exactly on wanted. Headings are never wrapped into a range.
    static void TurnTowards(float* heading, float wanted, float step);
    // The angle between two headings, 0 .. 180 degrees.
    static float HeadingGap(float a, float b);
    // The tile number of a world coordinate, its integer part. A coordinate
    // beyond the tile numbers (or no number at all) gives kNoTile.
    static unsigned short TileOf(float value);
    // The last tile number, off every map.
    static constexpr unsigned short kNoTile = 65535;

    // Ids of new objects; 0 is never an object's id.
    static unsigned int NextObjectID;
    // Raises NextObjectID above an id that a saved game used, whether or not
    // an object of it was read, so that no later object takes it.
    static void KeepIdUnused(unsigned int usedId);

    unsigned int id;
    int player;
    std::string name;
    int type;
    int health;
    struct Area Area;
    unsigned int target_id;
    float time_since_fire;
    // -1 while never damaged.
    float time_since_damage;
    bool ready;
    float direction;
    float weapon_direction;
    float desired_weapon_direction;

    // The level's last setting of the object on its ground: from which place
    // and turn, for which ground and height, to which height and turn. An
    // object that stands still is set alike every step, and the level gives
    // it the same answer again without working it out.
    struct GroundSetting {
        const void* ground = nullptr;
        unsigned int groundSerial = 0;
        float x = 0, y = 0, height = 0;
        D3DXQUATERNION from{}, to{};
        float z = 0;
    };
    GroundSetting groundSetting;

protected:
    RTSGameObjectManager* manager;
    bool selfDestructRequest;

private:
    RTSGameObject(DirectSoundManager* soundManager, RTSGameObjectManager* manager, unsigned int id, int type,
                  int health);

    friend class RTSGameObjectManager;
    // Set once reading has put the object in the level's indexes, so a reader
    // that fails later can take it out again.
    bool placedByReader = false;
};
