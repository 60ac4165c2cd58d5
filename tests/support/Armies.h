// Two armies on a headless match's map: side 0 gathers in a band in the
// west, side 1 in one in the east, two tiles apart in rows and columns, and
// each unit is sent on an attack-move to where its opposite number started,
// so that the fronts meet mid-map and fight to the death. Owned as a saved
// game's player owns its objects: by id, without the notice of production,
// so that a computer opponent does not take them for its own idle units.
//
//   std::string error;
//   std::unique_ptr<HeadlessMatch> match = armies::March(std::move(loaded), 250, &error);
#pragma once

#include "tests/support/HeadlessMatch.h"
#include "tests/support/XmlDamage.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathFinder.h"

#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace armies {

// The level's first two players: the human player (west) and the computer
// opponent (east).
inline RTSPlayer* Owner(RTSGameLevel& level, int side) { return level.players[static_cast<size_t>(side)]; }

// One object of a one-tile type on tile (x, y) facing the heading.
inline RTSGameObject* Place(RTSGameLevel& level, int type, int x, int y, int side, float heading) {
    RTSGameObject* object = level.objectManager->CreateInstance(type);
    if (!object) return nullptr;
    const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
    object->SetArea(tx, static_cast<unsigned short>(tx + 1), ty, static_cast<unsigned short>(ty + 1));
    object->SetPos(x + 0.5f, y + 0.5f, 0.0f);
    RTSPlayer* owner = Owner(level, side);
    object->SetPlayer(owner);
    object->direction = object->weapon_direction = object->desired_weapon_direction = heading;
    object->ready = true;
    level.AddObject(object);
    owner->owned_objects.insert(object->id);
    return object;
}

// The armed one-tile unit types of the player's side.
inline std::vector<int> ArmedUnitTypes(RTSGameLevel& level, const RTSPlayer& player) {
    RTSGameObjectManager& manager = *level.objectManager;
    std::vector<int> types;
    for (int t = 0; t < manager.GetNumTypes(); ++t) {
        TypeInfo* info = manager.GetInfo(t);
        if (info->side != player.side || info->weapon.fire_type.empty() || info->dimensions.x != 1 ||
            info->dimensions.y != 1)
            continue;
        RTSGameObject* probe = manager.CreateInstance(t);
        if (dynamic_cast<RTSUnit*>(probe) && info->speed > 0) types.push_back(t);
        manager.DeleteInstance(probe);
    }
    return types;
}

// The bands in 256ths of the map's width: on the large map columns 40 to
// 100 and 156 to 216, about 15 s of march apart.
constexpr int kWestFrom = 40, kWestTo = 100, kEastFrom = 156, kEastTo = 216;

// perSide units a side on the match's map, each on its march; null with the
// reason when the map has no room for them or a side no armed unit type.
inline std::unique_ptr<headless::HeadlessMatch> March(std::unique_ptr<headless::HeadlessMatch> match, int perSide,
                                                      std::string* error) {
    if (!match) return nullptr;
    RTSGameLevel* level = match->Level();
    const int n = static_cast<int>(level->mapSize);
    std::vector<RTSUnit*> sides[2];
    for (int side = 0; side < 2; ++side) {
        const std::vector<int> types = ArmedUnitTypes(*level, *Owner(*level, side));
        if (types.empty()) {
            *error = "no armed one-tile unit types of side " + std::to_string(Owner(*level, side)->side);
            return nullptr;
        }
        const int from = (side == 0 ? kWestFrom : kEastFrom) * n / 256, to = (side == 0 ? kWestTo : kEastTo) * n / 256;
        for (int y = 4; y < n - 4 && static_cast<int>(sides[side].size()) < perSide; y += 2)
            for (int x = from; x < to && static_cast<int>(sides[side].size()) < perSide; x += 2) {
                const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
                if (level->GetTileStatus(tx, ty) || !level->IsDryArea(tx, tx + 1, ty, ty + 1, nullptr)) continue;
                const int type = types[sides[side].size() % types.size()];
                auto* unit = dynamic_cast<RTSUnit*>(Place(*level, type, x, y, side, side == 0 ? 0.0f : 180.0f));
                if (unit) sides[side].push_back(unit);
            }
        if (static_cast<int>(sides[side].size()) < perSide) {
            *error = "the map had room for " + std::to_string(sides[side].size()) + " units a side only";
            return nullptr;
        }
    }
    // Everyone marches on the tile the opposite number started on.
    for (int side = 0; side < 2; ++side)
        for (size_t i = 0; i < sides[side].size(); ++i) {
            RTSUnit* unit = sides[side][i];
            const RTSUnit* opposite = sides[1 - side][i];
            const auto gx = static_cast<unsigned short>(opposite->Area.X1);
            const auto gy = static_cast<unsigned short>(opposite->Area.Y1);
            if (!level->pathFinder.GeneratePath(unit, gx, gy)) continue;
            level->pathFinder.Activate(unit);
            unit->SetMode(RTSUnit::ATTACK_MOVE);
        }
    return match;
}

// The object and path ids as they were when made; Reset numbers the next
// objects and paths from there again, so that a battle played twice is
// numbered alike. Destroyed, it leaves the counters as it found them.
class FreshIds {
public:
    FreshIds() : objects(RTSGameObject::NextObjectID), paths(IPathData::NextID) {}
    ~FreshIds() { Reset(); }
    void Reset() const {
        RTSGameObject::NextObjectID = objects;
        IPathData::NextID = paths;
    }

private:
    unsigned int objects;
    int paths;
};

// The match played for the steps as the game plays them, with the function
// (when given) called before each step, and then the level's element of a
// saved game, as text.
inline std::string PlayAndSave(headless::HeadlessMatch& match, int steps,
                               const std::function<void(int step)>& beforeStep = {}) {
    for (int step = 0; step < steps; ++step) {
        if (beforeStep) beforeStep(step);
        match.StepAsPlayed();
    }
    TiXmlDocument saved;
    match.Level()->WriteToXMLFile(&saved);
    return xmldamage::Print(saved);
}

// Where two saved texts first differ, with some text on both sides of it.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    const size_t from = first > 200 ? first - 200 : 0;
    return "from byte " + std::to_string(first) + ": \"" + a.substr(from, 400) + "\" against \"" +
           b.substr(from, 400) + "\"";
}

}  // namespace armies
