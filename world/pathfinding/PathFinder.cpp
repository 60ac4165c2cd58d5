/*
 * Runs the life of paths and cursors, saves and reads them, and sets up the tables a search over
 * the grid needs. A cursor holds its path's id rather than a pointer and looks it up on use, so
 * once the path is gone Step and Unstep return -1. A cursor's destructor lowers its path's user
 * count, and at 0 the path comes back through DestroyPath, which takes it out of the table. The
 * cursor list is the authority and the index follows it, with equal counts as the sign that it is
 * whole.
 */
#include "world/pathfinding/PathFinder.h"

#include "engine/Logger.h"
#include "engine/SavedElement.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSUnit.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace {

// Bools are written as 0 or 1 and read as true when not 0.
void ReadFlag(TiXmlElement* element, const char* name, bool& flag) {
    int value = flag ? 1 : 0;
    if (element->QueryIntAttribute(name, &value) == TIXML_SUCCESS) flag = value != 0;
}

}  // namespace

// ----- Path cursors -----------------------------------------------------------

PathLocation::~PathLocation() {
    if (!owner) return;
    // The path may have gone before its cursor, hence the look-up; UnregisterUser may delete the
    // path, so it is not used after this call.
    if (IPathData* path = owner->GetPath(path_id)) path->UnregisterUser();
}

void PathLocation::ResetIndex(int i) {
    IPathData* path = owner->GetPath(path_id);
    if (path && i >= 0 && i < path->GetNumPoints()) index = i;
}

int PathLocation::Step() {
    IPathData* path = owner->GetPath(path_id);
    if (!path) return -1;
    const int n = path->GetNumPoints();
    // An empty path has no point to step to, and n is the divisor of the loop's remainder below.
    if (n <= 0) return -1;
    const bool atEnd = pos_direction ? index == n - 1 : index == 0;
    if (atEnd) {
        if (!repeat) return -1;
        // A repeated open path turns round here: with 5 points, a cursor at 4 walking forward
        // flips and goes to 3.
        if (!path->IsLoop()) pos_direction = !pos_direction;
    }
    if (path->IsLoop()) {
        pos_direction = true;
        // A loop is walked forward and wraps: with 5 points, index 4 goes to 0.
        index = (index + 1) % n;
    } else {
        index += pos_direction ? 1 : -1;
    }
    return index;
}

int PathLocation::Unstep() {
    IPathData* path = owner->GetPath(path_id);
    if (!path) return -1;
    const int n = path->GetNumPoints();
    const bool atStart = pos_direction ? index == 0 : index == n - 1;
    // Going back does not wrap or turn round, whatever repeat says; index and direction stay as
    // they were.
    if (atStart) return -1;
    if (path->IsLoop()) pos_direction = true;
    index += pos_direction ? -1 : 1;
    return index;
}

void PathLocation::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("PathLocation");
    element->SetAttribute("active", active ? 1 : 0);
    element->SetAttribute("pos_direction", pos_direction ? 1 : 0);
    element->SetAttribute("repeat", repeat ? 1 : 0);
    element->SetAttribute("index", index);
    // Written as a signed number and cast back on reading, so an id above the signed range
    // survives: 4294967295 is saved as -1 and read as 4294967295.
    element->SetAttribute("unit_id", static_cast<int>(unit_id));
    element->SetAttribute("path_id", path_id);
    parent->LinkEndChild(element);
}

void PathLocation::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "PathLocation", "This is not an PathLocation Node", "This is not an PathLocation Element");
    ReadFlag(element, "active", active);
    ReadFlag(element, "pos_direction", pos_direction);
    ReadFlag(element, "repeat", repeat);
    element->QueryIntAttribute("index", &index);
    int unit = static_cast<int>(unit_id);
    if (element->QueryIntAttribute("unit_id", &unit) == TIXML_SUCCESS) unit_id = static_cast<unsigned int>(unit);
    element->QueryIntAttribute("path_id", &path_id);
}

// ----- The path finder --------------------------------------------------------

PathFinder::PathFinder(RTSGameLevel* owningLevel) : level(owningLevel) {
    if (level) involved.reserve(static_cast<size_t>(level->mapSize) * 10);
}

PathFinder::~PathFinder() {
    // Each cursor leaves its path as it goes; paths it empties die with it.
    std::vector<PathLocation*> cursors;
    cursors.swap(locations);
    cursorIndex.Clear();
    for (PathLocation* location : cursors) delete location;
    // The table has to stay filled until the cursors are gone, because their destructors find
    // their paths in it. What is left now are paths whose user count did not reach 0.
    std::map<int, IPathData*> left;
    left.swap(paths);
    for (auto& [id, path] : left) {
        path->owner = nullptr;
        delete path;
    }
}

IPathData* PathFinder::GetPath(int id) {
    // A plain find, since operator[] would enter a null path under an unknown id, and
    // WriteToXMLFile would then follow it.
    auto it = paths.find(id);
    return it == paths.end() ? nullptr : it->second;
}

PathLocation* PathFinder::FindPathLocation(RTSUnit* unit) {
    return unit ? Cursors().FirstOfUnit(unit->id) : nullptr;
}

PathCursorIndex& PathFinder::Cursors() {
    // The test compares counts alone, so a listed cursor must keep its unit_id and path_id, or the
    // index would go on filing it under the old ones.
    if (cursorIndex.Size() != locations.size()) cursorIndex.Rebuild(locations);
    return cursorIndex;
}

void PathFinder::AddLocation(PathLocation* location) {
    // Taken before the append, which itself makes the counts differ. An index already behind the
    // list is left for Cursors() to make afresh.
    const bool whole = cursorIndex.Size() == locations.size();
    locations.push_back(location);
    if (whole) cursorIndex.Add(location);
}

// Cursors still on the path are not touched; their next look-up by id finds nothing.
void PathFinder::DestroyPath(IPathData* path) {
    if (!path) return;
    // A path is entered under its own id; only a stray one is looked for.
    auto it = paths.find(path->GetID());
    // The pointer is compared as well as the id, so that another path entered under the same id is
    // not taken out in its place.
    if (it != paths.end() && it->second == path)
        paths.erase(it);
    else
        std::erase_if(paths, [path](const auto& entry) { return entry.second == path; });
    delete path;
}

void PathFinder::DestroyPathLocation(PathLocation* location) {
    if (!location) return;
    const bool whole = cursorIndex.Size() == locations.size();
    const size_t before = locations.size();
    std::erase(locations, location);
    if (!whole)
        cursorIndex.Clear();  // made afresh when next asked
    else if (locations.size() < before)
        cursorIndex.Remove(location);
    // Comes last, because the index is given the cursor while it still exists. A cursor that was
    // not in the list is deleted too.
    delete location;  // leaves its path
}

void PathFinder::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("PathFinder");
    for (auto& [id, path] : paths) path->WriteToXMLFile(element);
    // List order matters on reading back, since FindPathLocation gives the first of a unit's
    // cursors.
    for (PathLocation* location : locations) location->WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void PathFinder::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "PathFinder", "This is not an PathFinder Node", "This is not an PathFinder Element");
    // Without a map only the coordinates' own range bounds the points.
    const unsigned int mapSize = level && level->mapSize ? level->mapSize : 65536u;

    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (strcmp(child->Value(), "PathLocation") == 0) {
            auto* location = new PathLocation(this);
            try {
                location->ReadFromXMLFile(child);
            } catch (...) {
                // Not yet in the list; it must not leave a path it never joined.
                location->owner = nullptr;
                delete location;
                throw;
            }
            // The path named need not have been read yet, or at all: the cursor is listed by its
            // ids and looks for the path when it is used.
            AddLocation(location);
        } else if (strcmp(child->Value(), "PathDataTileList") == 0) {
            auto* path = new PathDataTileList(this);
            try {
                path->ReadFromXMLFile(child);
            } catch (...) {
                delete path;
                throw;
            }
            // The id can be tested only now, because reading replaced the one drawn by the
            // constructor.
            if (paths.count(path->id)) {
                Logger::OutputLineF("PathFinder::ReadFromXMLFile : ERROR - a second path of id %d is dropped",
                                    path->id);
                delete path;
            } else if (const char* fault = path->CheckReadable(mapSize)) {
                Logger::OutputLineF("PathFinder::ReadFromXMLFile : ERROR - path %d is dropped: %s", path->id, fault);
                delete path;
            } else {
                // A loop of one point would step onto itself for ever.
                if (path->GetNumPoints() < 2) path->loop = false;
                // num_users stays as read: a path saved with 2 users dies when the second of its
                // two cursors leaves.
                paths[path->id] = path;
            }
        }
    }
}

void PathFinder::SetSearchNodes(PathSearchNode* grid, unsigned short size) {
    // The old grid's nodes may be gone: forget them without touching them.
    open.SetGrid(grid);
    involved.clear();
    stretch.clear();
    nodes = grid;
    nodesSize = grid ? size : 0;
    if (!grid) {
        dry.clear();
        uncounted.clear();
        diagonalRuns.clear();
        crossStamp.clear();
        crossable.clear();
        reachStamp.clear();
        reachQueue.clear();
        return;
    }
    involved.reserve(static_cast<size_t>(size) * 10);
    // Nothing the grid may hold from searches on an earlier finder counts.
    const size_t tiles = static_cast<size_t>(size) * size;
    for (size_t i = 0; i < tiles; ++i) {
        grid[i].closed = grid[i].inOpen = false;
        grid[i].search = 0;
    }
    // The stamps per node and per tile go back to 0 together with the counter; otherwise a mark
    // left from the earlier grid could pass for one made by a later search of the same number.
    searchStamp = 0;
    // The map's water does not change while it is played.
    const size_t pitch = size + 2u;
    // Starts at 0 throughout, so the border stays closed. With size 4 the pitch is 6: tile (0, 0)
    // lies at 7, tile (3, 3) at 28, and a neighbour one step off the map falls on a 0 instead of
    // outside the table or in the next row.
    dry.assign(pitch * pitch, 0);
    for (unsigned short y = 0; y < size; ++y)
        for (unsigned short x = 0; x < size; ++x)
            dry[(y + 1u) * pitch + x + 1u] = level ? !level->IsWaterTile(x, y) : 1;
    uncounted.clear();
    crossStamp.assign(tiles, 0);
    crossable.assign(tiles, 0);
    reachStamp.assign(tiles, 0);
    reachQueue.clear();
    // Room for each tile once, so the queue need not grow during a search.
    reachQueue.reserve(tiles);
    diagonalRuns.resize(size);
    for (unsigned int k = 0; k < size; ++k) {
        PathSearchNode run;
        run.x = run.y = static_cast<unsigned short>(k);
        // From (k, k) to (0, 0) is a pure diagonal of k steps, so the table takes its values from
        // the nodes' own estimate and agrees with it: k = 5 gives 7.1, kept as 7. The longest run
        // on the map has size - 1 steps, the last entry.
        diagonalRuns[k] = run.EstimateGoalDistance(0, 0);
    }
}
