// Path orders for units and squadrons, and the following of a path: which
// tile a walking unit heads for next, when it waits behind another unit and
// when it re-plans around what stands in its way.
#include "world/pathfinding/PathFinder.h"

#include "engine/Logger.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

const POINT PathFinder::LocationOffsets[10] = {{0, 0},   {2, 0},  {-2, 0}, {1, -2}, {-1, -2},
                                               {-1, 2}, {1, 2},  {3, 2},  {3, -2}, {4, 0}};

namespace {

// A unit's tile: the integer part of its position.
POINT UnitTile(RTSUnit* unit) {
    const D3DXVECTOR3& p = unit->Pos();
    return POINT{RTSGameObject::TileOf(p.x), RTSGameObject::TileOf(p.y)};
}

// Within a tenth of a tile of the tile's centre on both axes.
bool Reached(unsigned short x, unsigned short y, double px, double py) {
    constexpr double kNear = 0.1f;
    return std::fabs(x + 0.5 - px) < kNear && std::fabs(y + 0.5 - py) < kNear;
}

// The squadron's members that are units, in ascending id order, each with
// its goal offset. Ids naming no unit, and members beyond the offset table
// (a squadron read from a file holds whatever the file lists), are logged
// and left out of the order.
struct Member {
    RTSUnit* unit;
    POINT offset;
};


std::vector<Member> SquadronMembers(RTSSquadron* squadron, RTSGameObjectManager* manager, const char* order) {
    std::vector<Member> members;
    if (!squadron || !manager) return members;
    size_t slot = 0;
    for (unsigned int id : squadron->members) {
        RTSUnit* unit = manager->GetUnit(id);
        if (!unit) {
            Logger::OutputLineF("PathFinder::%s : squadron member %u is no unit, skipped", order, id);
            continue;
        }
        if (slot >= std::size(PathFinder::LocationOffsets)) {
            Logger::OutputLineF("PathFinder::%s : squadron member %u is beyond the tenth, skipped", order, id);
            continue;
        }
        members.push_back(Member{unit, PathFinder::LocationOffsets[slot++]});
    }
    return members;
}

// A goal plus an offset in 16-bit arithmetic: a goal left of or above the
// map wraps far off it, and its search fails.
unsigned short Offset(unsigned short v, LONG d) { return static_cast<unsigned short>(v + d); }

}  // namespace

// ----- Orders -----------------------------------------------------------------------

bool PathFinder::GeneratePath(RTSUnit* unit, unsigned short x, unsigned short y) {
    return GeneratePath(unit, x, y, nullptr);
}

bool PathFinder::GeneratePath(RTSUnit* unit, unsigned short x, unsigned short y, RTSSquadron* squadron) {
    if (!unit) return false;
    Cancel(unit);
    const POINT from = UnitTile(unit);
    if (!CalculatePath(static_cast<unsigned short>(from.x), static_cast<unsigned short>(from.y), x, y, squadron, true))
        return false;

    auto* path = new PathDataTileList(this);
    for (const POINT& p : stretch) path->AddPoint(static_cast<unsigned short>(p.x), static_cast<unsigned short>(p.y));
    path->AddWaypoint(0);
    if (!paths.emplace(path->GetID(), path).second) {
        Logger::OutputLineF("PathFinder::GeneratePath : ERROR - path id %d already taken", path->GetID());
        path->owner = nullptr;
        delete path;
        return false;
    }
    auto* location = new PathLocation(this);
    location->path_id = path->GetID();
    location->unit_id = unit->id;
    path->num_users += 1;
    locations.push_back(location);
    path->AddWaypoint();
    return true;
}

bool PathFinder::ExtendPath(RTSUnit* unit, unsigned short x, unsigned short y) {
    return ExtendPath(unit, x, y, nullptr);
}

bool PathFinder::ExtendPath(RTSUnit* unit, unsigned short x, unsigned short y, RTSSquadron* squadron) {
    PathLocation* location = FindPathLocation(unit);
    if (!location) return GeneratePath(unit, x, y, nullptr);
    IPathData* path = GetPath(location->path_id);
    unsigned short endX = 0, endY = 0;
    if (!path || !path->GetPoint(path->GetNumPoints() - 1, endX, endY)) return false;
    if (!CalculatePath(endX, endY, x, y, squadron, true)) return false;
    // The stretch's first point is the path's end, which AddPoint drops.
    for (const POINT& p : stretch) path->AddPoint(static_cast<unsigned short>(p.x), static_cast<unsigned short>(p.y));
    path->AddWaypoint();
    return true;
}

bool PathFinder::RecalculatePath(IPathData* path, int from, int to) {
    unsigned short fromX = 0, fromY = 0, toX = 0, toY = 0;
    if (!path || !path->GetPoint(from, fromX, fromY) || !path->GetPoint(to, toX, toY)) return false;
    // The stretch runs in ascending path order either way.
    if (!CalculatePath(fromX, fromY, toX, toY, nullptr, to > from)) return false;
    const int lo = std::min(from, to), hi = std::max(from, to);
    const int oldCount = path->GetNumPoints();
    const int change = static_cast<int>(stretch.size()) - (hi - lo + 1);
    path->ReplaceStretch(stretch, lo, hi);
    // Cursors past the stretch stay on their tiles. An index past the old
    // end (read from a file) would land past the new end too, where it is
    // not taken; it is left alone rather than pushed past the int range.
    for (PathLocation* location : locations)
        if (location->path_id == path->GetID() && location->index >= hi && location->index < oldCount)
            location->ResetIndex(location->index + change);
    return true;
}

bool PathFinder::GetPathDestination(RTSUnit* unit, POINT* out) {
    PathLocation* location = FindPathLocation(unit);
    if (!location || !location->active || !out) return false;
    IPathData* path = GetPath(location->path_id);
    unsigned short x = 0, y = 0;
    if (!path || !path->GetPoint(path->GetNumPoints() - 1, x, y)) return false;
    out->x = x;
    out->y = y;
    return true;
}

void PathFinder::Cancel(RTSUnit* unit) {
    while (PathLocation* location = FindPathLocation(unit)) DestroyPathLocation(location);
}

void PathFinder::Activate(RTSUnit* unit) {
    if (PathLocation* location = FindPathLocation(unit)) location->active = true;
}

void PathFinder::Pause(RTSUnit* unit) {
    if (PathLocation* location = FindPathLocation(unit)) location->active = false;
}

void PathFinder::Repeat(RTSUnit* unit, bool repeat) {
    if (PathLocation* location = FindPathLocation(unit)) location->repeat = repeat;
}

// ----- Squadron orders ----------------------------------------------------------

bool PathFinder::GeneratePath(RTSSquadron* squadron, unsigned short x, unsigned short y) {
    const std::vector<Member> members =
        SquadronMembers(squadron, level ? level->objectManager : nullptr, "GeneratePath");
    bool all = true;
    // Every member is tried, also after one has failed.
    for (const Member& m : members) {
        Cancel(m.unit);
        all = GeneratePath(m.unit, Offset(x, m.offset.x), Offset(y, m.offset.y), squadron) && all;
    }
    if (all)
        for (const Member& m : members) Activate(m.unit);
    return all;
}

bool PathFinder::ExtendPath(RTSSquadron* squadron, unsigned short x, unsigned short y) {
    bool all = true;
    for (const Member& m : SquadronMembers(squadron, level ? level->objectManager : nullptr, "ExtendPath"))
        all = ExtendPath(m.unit, Offset(x, m.offset.x), Offset(y, m.offset.y), squadron) && all;
    return all;
}

void PathFinder::Activate(RTSSquadron* squadron) {
    for (const Member& m : SquadronMembers(squadron, level ? level->objectManager : nullptr, "Activate"))
        Activate(m.unit);
}

void PathFinder::Repeat(RTSSquadron* squadron, bool repeat) {
    for (const Member& m : SquadronMembers(squadron, level ? level->objectManager : nullptr, "Repeat"))
        Repeat(m.unit, repeat);
}

// ----- Following --------------------------------------------------------------------

bool PathFinder::GetNextTile(RTSUnit* unit, POINT* out) {
    PathLocation* location = FindPathLocation(unit);
    if (!location || !location->active || !out || !level) return false;
    IPathData* path = GetPath(location->path_id);
    const POINT own = UnitTile(unit);
    const double px = unit->Pos().x, py = unit->Pos().y;

    int i = location->index;
    if (i < 0) return false;
    unsigned short x = 0, y = 0;
    // Dropping the cursor may delete the path; it is not touched afterwards.
    auto fail = [&] {
        DestroyPathLocation(location);
        return false;
    };
    if (!path || !path->GetPoint(i, x, y)) return fail();

    // Skip the points reached, and a fresh order's own start tile. A walk
    // of more steps than the path has points only goes round points on one
    // tile (a path read from a file), and ends the order.
    for (int steps = 0; Reached(x, y, px, py) || (i == 0 && !location->repeat); ++steps) {
        if (steps > path->GetNumPoints()) return fail();
        i = location->Step();
        if (i < 0 || !path->GetPoint(i, x, y)) return fail();
    }

    // The waypoint ahead in the walking direction; none at or after i makes
    // a re-plan fail.
    const int d = location->pos_direction ? 1 : -1;
    int previous = -1, next = -1;
    if (path->GetNextPreviousWaypointIndex(i, previous, next) && d < 0) std::swap(previous, next);

    const bool ownTile = x == own.x && y == own.y;
    if (ownTile || !level->GetTileStatus(x, y)) {
        out->x = x;
        out->y = y;
        return true;
    }

    // A unit on its way elsewhere: wait behind it.
    if (auto* other = dynamic_cast<RTSUnit*>(level->FindTileObject(x, y))) {
        const TypeInfo* info = other->GetTypeInfo();
        POINT theirs{};
        if (!(info && info->is_building) && other->GetNextTile(theirs) && !(theirs.x == own.x && theirs.y == own.y)) {
            out->x = x;
            out->y = y;
            return true;
        }
    }

    // A building, a standing unit or one that wants this unit's tile: plan
    // anew from the point before the target to the next waypoint, when a
    // free point lies ahead with no waypoint in the blocked stretch.
    location->Unstep();
    for (int k = i, j = i + d;; k = j, j += d) {
        unsigned short jx = 0, jy = 0;
        if (!path->GetPoint(j, jx, jy) || path->IsIndexWaypoint(k)) return fail();
        if (!level->GetTileStatus(jx, jy)) break;
    }
    if (next < 0 || !RecalculatePath(path, i - d, next)) return fail();
    i = location->Step();
    if (i < 0 || !path->GetPoint(i, x, y)) return fail();
    out->x = x;
    out->y = y;
    return true;
}
