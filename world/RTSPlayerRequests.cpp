// The player's requests (placing buildings, queueing and bringing out
// units, paying and being paid) and its counting queries.
#include "world/RTSPlayer.h"

#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <algorithm>

namespace {

// The ring of tiles just outside an area, walked one tile a step in one
// cyclic order: down the column x = X2, along the row y = Y2 toward smaller
// x, up the column x = X1 - 1, along the row y = Y1 - 1 toward larger x.
struct RingWalk {
    // x1 and y1 are the area's first tiles, x2 and y2 lie one past its last, so the ring runs from
    // x1 - 1 to x2 and from y1 - 1 to y2.
    int x1, x2, y1, y2;
    void Step(int& x, int& y) const {
        // The order of the tests settles the corners: each one fails the test of the side it ends
        // and falls to the next side. For the area 2..4 by 2..4, (4, 3) goes to (4, 4), then (3,
        // 4). A position off the ring does not move.
        if (x == x2 && y < y2) ++y;
        else if (y == y2 && x > x1 - 1) --x;
        else if (x == x1 - 1 && y > y1 - 1) --y;
        else if (y == y1 - 1 && x < x2) ++x;
    }
    // The four corners are the + 4: a 2 by 2 area has 4 + 4 + 4 = 12 tiles around it.
    int Length() const { return 2 * (x2 - x1) + 2 * (y2 - y1) + 4; }
};

}  // namespace

template <class Visit>
void RTSPlayer::ForEachOwned(Visit visit) const {
    RTSGameObjectManager* manager = Manager();
    if (!manager) return;
    // The set itself is being walked, so a visitor must not add or remove owned ids.
    for (unsigned int id : owned_objects)
        if (RTSGameObject* object = manager->GetObject(id)) visit(object);
}

// ----- Requests ------------------------------------------------------------------

bool RTSPlayer::RequestBeginBuild(int type, int x, int y, int facing) {
    RTSGameObjectManager* manager = Manager();
    const TypeInfo* info = manager ? manager->GetInfo(type) : nullptr;
    // A unit type would stand as a building of its footprint at 1 hit point.
    if (!info || !info->is_building || !level) return false;
    // Only finished objects count here. A negative dependency counts 0 objects and so refuses the
    // request as well.
    for (int d : info->dependencies)
        if (GetObjectCount(d, owned_objects, false) == 0) return false;
    // The remainder keeps the sign of facing, hence the second step: -1 becomes 3, and 5 becomes
    // 1.
    facing = ((facing % 4) + 4) % 4;
    // An odd quarter turn swaps the sides: a type of 3 by 2 tiles takes 2 by 3.
    const bool turned = facing % 2 != 0;
    const int w = turned ? info->dimensions.y : info->dimensions.x;
    const int h = turned ? info->dimensions.x : info->dimensions.y;
    // Nothing is deducted here, but a store holding less than 1 still refuses the placing.
    if (resource < 1) return false;
    // The sums below are made in 64 bits, so a huge x or y cannot overflow past the bounds test.
    const long long n = level->mapSize;
    if (x < 0 || y < 0 || static_cast<long long>(x) + w > n || static_cast<long long>(y) + h > n) return false;
    // Every tile is tested before the object is created, so a refused site leaves no object
    // behind.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const auto ti = static_cast<unsigned short>(i), tj = static_cast<unsigned short>(j);
            if (level->GetTileOccupancy(ti, tj) != 0 || level->IsWaterTile(ti, tj)) return false;
        }

    auto* building = dynamic_cast<RTSBuilding*>(manager->CreateInstance(type));
    if (!building) return false;
    building->SetPlayer(this);
    building->facing_direction = facing;
    // The pose takes radians while the headings below take degrees: facing 1 gives about 1.571
    // here and 90 there.
    building->SetRot(0.0f, 0.0f, static_cast<float>(facing) * 3.1415927f * 0.5f);
    const float heading = static_cast<float>(facing) * 90.0f;
    building->direction = building->weapon_direction = building->desired_weapon_direction = heading;
    // The end coordinates are exclusive. The call is virtual, so a mine also counts its resource
    // tiles here.
    building->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + w), static_cast<unsigned short>(y),
                      static_cast<unsigned short>(y + h));
    // CreateInstance hands the object over at full health; a placed building has to start from 1
    // instead.
    building->SetHealth(1);
    // The centre of the footprint: x = 4 with w = 3 gives 11 * 0.5 = 5.5.
    building->SetPos(static_cast<float>(2 * x + w) * 0.5f, static_cast<float>(2 * y + h) * 0.5f, 0.0f);
    level->AddObject(building);
    NotifyOwnGameObjectCreated(building);
    buildings_built += 1;
    return true;
}

bool RTSPlayer::AddToQueue(RTSBuilding* building, int type) {
    const TypeInfo* info = building ? building->GetTypeInfo() : nullptr;
    // A null building has left info null, so the queue is not touched in that case.
    if (!info || static_cast<int>(building->queue.size()) >= RTSBuilding::m_MaxQueueLength) return false;
    if (!info->constructible.count(type)) return false;
    building->queue.push_back(RTSBuilding::QueueItem{type, 0});
    // Balanced later by NotifyOwnGameObjectCreated, which takes one off for each unit made, or by
    // NotifyGameObjectDestroyed, which takes off what is left in a lost building's queue.
    queued_units += 1;
    return true;
}

// The outputs are written only when a tile is found.
bool RTSPlayer::FindExitTile(const RTSBuilding* building, int* outX, int* outY) const {
    const ::Area& a = building->Area;
    const RingWalk ring{a.X1, a.X2, a.Y1, a.Y2};
    int x, y;
    // The walk starts at the middle of the faced side, just outside the area. For X 4..7 and Y
    // 2..4, facing 0 starts at (7, 3) and facing 2 at (3, 3).
    switch (building->facing_direction) {
        case 0: x = a.X2, y = (a.Y1 + a.Y2) / 2; break;
        case 1: x = (a.X1 + a.X2) / 2, y = a.Y2; break;
        case 2: x = a.X1 - 1, y = (a.Y1 + a.Y2) / 2; break;
        case 3: x = (a.X1 + a.X2) / 2, y = a.Y1 - 1; break;
        default: return false;
    }
    // Tiles off the map are busy; wet tiles carry no unit, at the map's edge
    // too, where the corners that exist decide.
    auto usable = [this](int tx, int ty) {
        // This has to precede the casts: -1 as an unsigned short would become 65535.
        if (tx < 0 || ty < 0 || tx >= level->mapSize || ty >= level->mapSize) return false;
        const auto ux = static_cast<unsigned short>(tx), uy = static_cast<unsigned short>(ty);
        return !level->GetAreaTileStatus(ux, static_cast<unsigned short>(ux + 1), uy, static_cast<unsigned short>(uy + 1)) &&
               !level->IsWaterTile(ux, uy);
    };
    const int startX = x, startY = y;
    // Once round the ring at most, whatever the area holds.
    for (int steps = ring.Length(); steps > 0; --steps) {
        if (usable(x, y)) {
            *outX = x;
            *outY = y;
            return true;
        }
        ring.Step(x, y);
        // Back at the first tile, the whole ring has been tried.
        if (x == startX && y == startY) return false;
    }
    return false;
}

// Neither charges for the unit nor removes the queue entry; both are left to the caller.
void RTSPlayer::RequestConstructUnit(RTSBuilding* building, int type) {
    RTSGameObjectManager* manager = Manager();
    const TypeInfo* info = building ? building->GetTypeInfo() : nullptr;
    if (!manager || !level || !info || !info->constructible.count(type)) return;
    int x = 0, y = 0;
    // The tile is found before the unit is created, so a blocked building makes no object that
    // would need deleting.
    if (!FindExitTile(building, &x, &y)) return;
    RTSGameObject* unit = manager->CreateInstance(type);
    if (!unit) return;
    unit->SetPlayer(this);
    unit->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + 1), static_cast<unsigned short>(y),
                  static_cast<unsigned short>(y + 1));
    unit->SetPos(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f);
    level->AddObject(unit);
    // Files the unit as owned, adds its storage and lowers queued_units by one.
    NotifyOwnGameObjectCreated(unit);
    units_built += 1;
}

bool RTSPlayer::RequestResource(float amount) {
    // Written as a negated comparison so that a NaN on either side is refused too. An amount equal
    // to the store passes and leaves 0.
    if (!(resource >= amount)) return false;
    resource -= amount;
    return true;
}

void RTSPlayer::ResourceMined(float amount) {
    if (resource > max_resource) {
        // A store above its limit (a saved game) falls to the limit; what was
        // mined stays mined.
        resource = max_resource;
        return;
    }
    // With 980 stored, a limit of 1000 and 50 mined, 20 is added and the other 30 is lost. The
    // total below grows by the same 20, so it counts only what was stored.
    const float added = std::min(amount, max_resource - resource);
    resource += added;
    total_resource += added;
}

// ----- Queries ---------------------------------------------------------------------

bool RTSPlayer::DependenciesSatisfied(int type) const {
    RTSGameObjectManager* manager = Manager();
    const TypeInfo* info = manager ? manager->GetInfo(type) : nullptr;
    // An unknown type is never satisfied, while a known one without dependencies always is.
    if (!info) return false;
    for (int d : info->dependencies)
        if (d < 0 || GetObjectCount(d, owned_objects, false) == 0) return false;
    return true;
}

// Counts within the ids given, which need not be this player's own. Ids whose object has gone add
// nothing.
int RTSPlayer::GetObjectCount(int type, const std::set<unsigned int>& ids, bool includeUnfinished) const {
    RTSGameObjectManager* manager = Manager();
    if (type < 0 || !manager) return 0;
    int count = 0;
    for (unsigned int id : ids) {
        const RTSGameObject* object = manager->GetObject(id);
        if (object && object->type == type && (object->ready || includeUnfinished)) ++count;
    }
    return count;
}

int RTSPlayer::GetNumUnits() const {
    int count = 0;
    ForEachOwned([&](RTSGameObject* object) {
        const TypeInfo* info = object->GetTypeInfo();
        // Whatever is not flagged as a building in its type counts as a unit; an object without
        // type information counts as neither.
        if (info && !info->is_building) ++count;
    });
    return count;
}

int RTSPlayer::GetNumBuildings() const {
    int count = 0;
    ForEachOwned([&](RTSGameObject* object) {
        const TypeInfo* info = object->GetTypeInfo();
        if (info && info->is_building) ++count;
    });
    return count;
}

int RTSPlayer::GetNumUnfinishedBuildings() const {
    int count = 0;
    ForEachOwned([&](RTSGameObject* object) {
        const TypeInfo* info = object->GetTypeInfo();
        if (info && info->is_building && !object->ready) ++count;
    });
    return count;
}

void RTSPlayer::GetAllObjectsOfType(int type, std::vector<unsigned int>& ids) const {
    // The caller's old contents go first, so a negative type gives an empty list.
    ids.clear();
    if (type < 0) return;
    ForEachOwned([&](RTSGameObject* object) {
        if (object->type == type) ids.push_back(object->id);
    });
}

template <class Filter>
RTSGameObject* RTSPlayer::FindNearest(int playerIndex, POINT point, Filter keep) const {
    RTSGameObjectManager* manager = Manager();
    const RTSPlayer* other = manager ? manager->GetPlayer(playerIndex) : nullptr;
    if (!other) return nullptr;
    RTSGameObject* best = nullptr;
    double bestDistance = 0;
    // Walks the other player's owned ids, not this player's; the index may also name this player
    // itself.
    other->ForEachOwned([&](RTSGameObject* object) {
        if (!keep(object)) return;
        const double dx = static_cast<double>(object->Pos().x) - point.x;
        const double dy = static_cast<double>(object->Pos().y) - point.y;
        // The squared distance orders objects just as the true one would, so no root is taken.
        // From point (4, 4) to an object at (5.5, 4.5) it is 2.25 + 0.25 = 2.5.
        const double distance = dx * dx + dy * dy;
        // Ascending ids and a strict test: a tie keeps the smaller id.
        if (!best || distance < bestDistance) {
            best = object;
            bestDistance = distance;
        }
    });
    return best;
}

RTSGameObject* RTSPlayer::FindNearestPlayerObjectToPoint(int playerIndex, POINT point) const {
    return FindNearest(playerIndex, point, [](RTSGameObject*) { return true; });
}

RTSBuilding* RTSPlayer::FindNearestPlayerBuildingToPoint(int playerIndex, POINT point) const {
    // The filter has let through nothing but RTSBuilding objects, mines included, so the static
    // cast holds; a null result stays null.
    return static_cast<RTSBuilding*>(
        FindNearest(playerIndex, point, [](RTSGameObject* object) { return dynamic_cast<RTSBuilding*>(object) != nullptr; }));
}
