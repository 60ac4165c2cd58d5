// The record of one object type: statistics, mesh and picture, weapon, what
// it can produce and which buildings it needs. Made by the object manager
// while it reads a unit-definition file; numbered by its place in the manager's
// type table.
#pragma once

#include "engine/MeshHandler.h"
#include "engine/MultiAdapterContainer.h"
#include "platform/d3d8.h"

#include <set>
#include <string>
#include <vector>

struct WeaponInfo {
    int fire_rate = 1;     // tenths of a second between two shots
    int fire_damage = 10;  // carried by the projectile
    std::string fire_type;  // particle effect of the shot; empty: unarmed
    int fire_speed = 10;   // shot velocity is fire_speed x 0.1 along the aim
    int range = 8;         // tiles
    std::set<int> turret_subsets;  // mesh subsets that turn with the weapon
};

struct TypeDimensions {
    int x = 1;  // footprint in tiles along x at facing 0
    int y = 1;  // and along y
    int z = 1;  // height in world units
};

struct TypeInfo {
    TypeInfo(int number, unsigned int adapterCount);

    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    int type;
    std::string name;
    std::string thumbnail_path;
    MeshHandler mesh;
    MultiAdapterContainer<IDirect3DTexture8> thumbnail_textures;
    std::vector<int> dependencies;  // buildings the owner must have finished, in file order
    std::set<int> constructible;    // types that objects of this type produce
    TypeDimensions dimensions;
    int side = 0;
    bool is_building = false;
    bool is_mine = false;
    int hp = 1;
    int speed = 1;            // top speed is speed x 0.1 tiles per second
    int buildtime = 40;       // in 100 ms ticks
    int resource_cost = 200;  // paid over the build time
    int mining_rate = 0;
    int resource_storage = 0;
    int sight = 8;  // tiles
    bool self_destruct = false;
    int self_destruct_damage = 1000;
    WeaponInfo weapon;
};
