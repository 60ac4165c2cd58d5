/*
 * Keeps two hash maps over the same PathLocation pointers, one by unit and one by path, so that a
 * lookup need not walk the full list of locations. Add and Remove change both maps and the count
 * together, while Rebuild empties them and adds a given list again. The pointers are not owned and
 * are never deleted here.
 */
#include "world/pathfinding/PathCursorIndex.h"

#include "world/pathfinding/PathFinder.h"

#include <algorithm>

namespace {

template <typename Key>
void Erase(std::unordered_map<Key, std::vector<PathLocation*>>& index, Key key, PathLocation* location) {
    auto it = index.find(key);
    if (it == index.end()) return;
    std::vector<PathLocation*>& listed = it->second;
    if (auto at = std::find(listed.begin(), listed.end(), location); at != listed.end()) listed.erase(at);
    // Dropping an emptied list ensures that FirstOfUnit can call front() on whatever it finds.
    if (listed.empty()) index.erase(it);
}

}  // namespace

void PathCursorIndex::Add(PathLocation* location) {
    byUnit[location->unit_id].push_back(location);
    byPath[location->path_id].push_back(location);
    ++count;
}

void PathCursorIndex::Remove(PathLocation* location) {
    // The location's unit_id and path_id must still be those it was added under, or its entries
    // are not found.
    Erase(byUnit, location->unit_id, location);
    Erase(byPath, location->path_id, location);
    --count;
}

void PathCursorIndex::Rebuild(const std::vector<PathLocation*>& locations) {
    Clear();
    for (PathLocation* location : locations) Add(location);
}

void PathCursorIndex::Clear() {
    byUnit.clear();
    byPath.clear();
    count = 0;
}

PathLocation* PathCursorIndex::FirstOfUnit(unsigned int unitId) const {
    auto it = byUnit.find(unitId);
    return it == byUnit.end() ? nullptr : it->second.front();
}

const std::vector<PathLocation*>* PathCursorIndex::OnPath(int pathId) const {
    auto it = byPath.find(pathId);
    return it == byPath.end() ? nullptr : &it->second;
}
