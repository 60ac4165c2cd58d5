// The four sides' object types: one table of roles (what each type is and
// its base statistics) and one of sides (look, shot kind and the small
// trade-offs that keep the fight fair), from which the meshes, textures,
// thumbnails and unit-definition files are all made.
#pragma once

#include "tools/datagen/Dds.h"
#include "tools/datagen/XFile.h"

#include <cstdint>
#include <string>

namespace datagen {

enum class Kind { Unit, Building, Mine };

enum class Role { HQ, Mine, Factory, Depot, Tower, Works, Scout, Tank, Artillery };

struct RoleInfo {
    Role role;
    const char* suffix;  // type name after the side's name, and file-name stem
    Kind kind;
    int x, y, z;         // footprint in tiles and height
    int hp, speed, sight, buildtime, resourceCost, miningRate, resourceStorage;
    bool armed;
    int fireRate, fireDamage, fireSpeed, range;
    bool turret;         // the weapon turns on its own subset (material 1)
};

// In the order the types stand in each file.
inline constexpr RoleInfo kRoles[] = {
    //                          x  y  z    hp  spd sight build cost mine store
    {Role::HQ, "HQ", Kind::Building, 3, 3, 3, 3000, 0, 10, 400, 1500, 0, 2000, false, 0, 0, 0, 0, false},
    {Role::Mine, "Mine", Kind::Mine, 2, 2, 2, 900, 0, 6, 150, 300, 5, 500, false, 0, 0, 0, 0, false},
    {Role::Factory, "Factory", Kind::Building, 3, 3, 2, 1800, 0, 8, 250, 600, 0, 0, false, 0, 0, 0, 0, false},
    {Role::Depot, "Depot", Kind::Building, 2, 2, 1, 800, 0, 6, 120, 250, 0, 3000, false, 0, 0, 0, 0, false},
    {Role::Tower, "Tower", Kind::Building, 1, 1, 2, 1000, 0, 10, 160, 350, 0, 0, true, 12, 25, 35, 9, true},
    {Role::Works, "Works", Kind::Building, 3, 3, 2, 2000, 0, 8, 300, 900, 0, 0, false, 0, 0, 0, 0, false},
    //                          x  y  z    hp  spd sight build cost         rate dmg fspd range
    {Role::Scout, "Scout", Kind::Unit, 1, 1, 1, 120, 30, 10, 50, 100, 0, 0, true, 6, 8, 40, 5, false},
    {Role::Tank, "Tank", Kind::Unit, 1, 1, 1, 320, 16, 8, 100, 250, 0, 0, true, 15, 30, 30, 7, true},
    {Role::Artillery, "Artillery", Kind::Unit, 1, 1, 1, 200, 10, 12, 160, 400, 0, 0, true, 40, 80, 25, 11, true},
};

struct SideInfo {
    const char* name;  // "Robot"; type names begin with it
    const char* key;   // "robot"; file names begin with it
    int number;        // the side number of the types
    uint32_t hull;     // main colour, ARGB
    uint32_t trim;     // second colour
    // The side's own colour, in which the mini-map marks its objects: clear
    // and saturated, so it stands out on the pale colour maps and the blue
    // of their water, apart from every other side's and from the red of a hit;
    // the hue of the hull, or of the trim on a steel-grey hull.
    uint32_t mark;
    int roundSides;    // corners of the side's round parts
    // Health x damage is the same for every side; speed trades against both.
    float hpFactor, damageFactor, speedFactor;
    const char* fireType;  // one of kFireTypes
};

// In the order the level reads the files, which fixes the type numbers.
inline constexpr SideInfo kSides[] = {
    {"Robot", "robot", 2, 0xFFA8B4C0, 0xFF30C8E0, 0xFF00C8F0, 6, 1.15f, 0.87f, 0.9f, "Laser"},
    {"Human", "human", 1, 0xFF2C60D8, 0xFFE8E0C0, 0xFF1040FF, 8, 1.0f, 1.0f, 1.0f, "Cannon"},
    {"Pirate", "pirate", 3, 0xFF8C2CB0, 0xFF282020, 0xFFA000D0, 5, 0.85f, 1.18f, 1.15f, "Missile"},
    {"Zombie", "zombie", 4, 0xFF4E9A30, 0xFF6A3A5A, 0xFF38D010, 7, 1.3f, 0.77f, 0.8f, "Plasma"},
};

inline constexpr const char* kBoxMeshPath = "data\\box1.X";
inline constexpr const char* kBoxTexturePath = "data\\artwork\\box1.dds";

std::string TypeName(const SideInfo& side, const RoleInfo& role);
std::string ModelPath(const SideInfo& side, const RoleInfo& role);
std::string ThumbnailPath(const SideInfo& side, const RoleInfo& role);
std::string HullTexturePath(const SideInfo& side);
std::string TrimTexturePath(const SideInfo& side);
// The artillery's paint, laid over its hull through the unit definitions.
std::string CamoTexturePath(const SideInfo& side);
std::string UnitDataPath(const SideInfo& side);

// The side's statistics of a role, with the side's factors applied.
struct TypeStats {
    int hp, speed, fireDamage;
};
TypeStats StatsFor(const SideInfo& side, const RoleInfo& role);

// What each role builds, and which buildings it needs: the same tree for
// every side, named by role.
struct RoleLink {
    Role from;
    Role to;
};
inline constexpr RoleLink kConstructs[] = {
    {Role::HQ, Role::Scout},      {Role::Factory, Role::Scout},  {Role::Factory, Role::Tank},
    {Role::Works, Role::Tank},    {Role::Works, Role::Artillery},
};
inline constexpr RoleLink kNeeds[] = {
    {Role::Mine, Role::HQ},     {Role::Factory, Role::HQ},  {Role::Depot, Role::Mine},
    {Role::Tower, Role::Factory}, {Role::Works, Role::Factory}, {Role::Works, Role::Depot},
};

const RoleInfo& RoleOf(Role role);

// Meshes: material 0 is the hull; units with a turret have it as material 1
// and their tracks as material 2; other types have their trim as material 1.
MeshData BuildObjectMesh(const SideInfo& side, const RoleInfo& role);
MeshData BuildBoxMesh();

// 64 x 64 textures of a side, and the crate of the default box.
Image MakeHullTexture(const SideInfo& side);
Image MakeTrimTexture(const SideInfo& side);
Image MakeCamoTexture(const SideInfo& side);
Image MakeBoxTexture();

inline constexpr int kThumbnailSize = 64;

// The unit-definition file of one side, as its XML text.
std::string UnitDefinitionsText(const SideInfo& side);

}  // namespace datagen
