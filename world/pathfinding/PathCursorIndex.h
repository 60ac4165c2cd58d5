// The path finder's cursors by unit and by path, each list in the cursor
// list's order, so that a unit's first cursor and a path's cursors are found
// without a walk through every cursor. A listed cursor keeps its unit and path.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

struct PathLocation;

class PathCursorIndex {
public:
    // Appends a cursor that was appended to the list.
    void Add(PathLocation* location);
    // Takes out a cursor that was taken out of the list.
    void Remove(PathLocation* location);
    // Made afresh from the list.
    void Rebuild(const std::vector<PathLocation*>& locations);
    void Clear();
    // Cursors indexed; the list's size while the index is whole.
    size_t Size() const { return count; }

    // The unit's first cursor, or null.
    PathLocation* FirstOfUnit(unsigned int unitId) const;
    // The cursors on the path, or null when there are none.
    const std::vector<PathLocation*>* OnPath(int pathId) const;

private:
    std::unordered_map<unsigned int, std::vector<PathLocation*>> byUnit;
    std::unordered_map<int, std::vector<PathLocation*>> byPath;
    size_t count = 0;
};
