/*
 * Keeps a path as a row of tiles, with waypoints stored as indices into that row, so an edit of
 * the points has to move the waypoints too. The look-ups count on those indices ascending. The
 * base part holds an id drawn from a shared counter and a count of users, whose fall to 0 has the
 * owner delete the path. Saving nests the base element inside the tile list's element. Reading
 * does no range checks, so CheckReadable has to come before the path is walked.
 */
#include "world/pathfinding/PathData.h"

#include "engine/SavedElement.h"
#include "world/pathfinding/PathFinder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <limits>

int IPathData::NextID = 1;

IPathData::IPathData(PathFinder* pathFinder) : num_users(0), owner(pathFinder), id(NextID) {
    // A counter read up to the top of the range stays there rather than
    // wrapping round to ids below; the path finder refuses the taken id.
    if (NextID < std::numeric_limits<int>::max()) ++NextID;
}

void IPathData::UnregisterUser() {
    // A count read from a file may already be 0; it never wraps round.
    if (num_users == 0) return;
    // With owner null the count still falls but nothing is deleted; PathFinder's destructor clears
    // owner and deletes such paths itself.
    if (--num_users == 0 && owner) owner->DestroyPath(this);  // deletes this
}

void IPathData::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("IPathData");
    element->SetAttribute("id", id);
    element->SetAttribute("num_users", static_cast<int>(num_users));
    parent->LinkEndChild(element);
}

void IPathData::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "IPathData", "This is not an IPathData Node", "This is not an IPathData Element");
    element->QueryIntAttribute("id", &id);
    // An id at the top of the range leaves the counter there, not wrapped.
    const int highest = std::max(id, NextID);
    // The constructor has already drawn an id, so the counter may be ahead of the one read: with
    // NextID at 6, a read id of 9 gives 10 and a read id of 3 gives 7.
    NextID = highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
    // The count read already covers the cursors saved beside the path; PathFinder::ReadFromXMLFile
    // lists those without raising it again.
    int users = static_cast<int>(num_users);
    if (element->QueryIntAttribute("num_users", &users) == TIXML_SUCCESS)
        num_users = static_cast<unsigned int>(users);
}

PathDataTileList::PathDataTileList(PathFinder* pathFinder) : IPathData(pathFinder), loop(false) {}

// Neither index is checked here, so callers make sure first that both name points.
bool PathDataTileList::SameTile(int a, int b) const {
    return points[a].x == points[b].x && points[a].y == points[b].y;
}

void PathDataTileList::AddPoint(unsigned short x, unsigned short y) {
    // The comparison is with the last point alone, so a way that comes back over its own tiles (A,
    // B, A) keeps all three.
    if (!points.empty() && points.back().x == x && points.back().y == y) return;
    points.push_back(POINT{x, y});
}

void PathDataTileList::ReplaceStretch(std::deque<POINT>& replacement, int from, int to) {
    if (to < from || from < 0 || to >= GetNumPoints()) return;
    const int oldCount = GetNumPoints();
    points.erase(points.begin() + from, points.begin() + to + 1);
    points.insert(points.begin() + from, replacement.begin(), replacement.end());
    const int change = GetNumPoints() - oldCount;
    // Replacing points 2 to 4 (three) by five gives a change of 2: a waypoint at 4 moves to 6, the
    // last point of the new stretch, while one at 2 stays on its start.
    for (int& w : waypoints)
        if (w > from) w += change;
}

void PathDataTileList::AddWaypoint(int index) {
    unsigned short x, y;
    if (!GetPoint(index, x, y)) return;
    if (!waypoints.empty()) {
        const int last = waypoints.back(), first = waypoints.front();
        // Waypoints read from a file are checked before the path is taken,
        // but one that names no point must not be followed here either.
        if (last < 0 || last >= GetNumPoints() || first < 0 || first >= GetNumPoints()) return;
        // A second click on the tile of the last waypoint adds nothing and leaves loop as it was.
        if (SameTile(last, index)) return;
        // Decided anew for each further waypoint: coming back to the first one's tile closes the
        // path, and going on from there to another tile opens it again.
        loop = SameTile(first, index);
    }
    waypoints.push_back(index);
}

// Without points the index is -1, which GetPoint refuses, so no waypoint is added.
void PathDataTileList::AddWaypoint() { AddWaypoint(GetNumPoints() - 1); }

bool PathDataTileList::GetPoint(int index, unsigned short& x, unsigned short& y) {
    if (index < 0 || index >= GetNumPoints()) return false;
    x = static_cast<unsigned short>(points[index].x);
    y = static_cast<unsigned short>(points[index].y);
    return true;
}

bool PathDataTileList::GetWaypoint(int n, unsigned short& x, unsigned short& y) {
    if (n < 0 || n >= GetNumWaypoints()) return false;
    // n counts waypoints, while the value stored there is a point index, which GetPoint checks
    // once more.
    return GetPoint(waypoints[n], x, y);
}

bool PathDataTileList::IsIndexWaypoint(int index) {
    for (int w : waypoints) {
        if (w == index) return true;
        // The indices ascend, so once one lies beyond the index sought, none further on can match.
        if (w > index) return false;
    }
    return false;
}

bool PathDataTileList::GetNextPreviousWaypointIndex(int index, int& previous, int& next) {
    for (size_t k = 0; k < waypoints.size(); ++k) {
        const int w = waypoints[k];
        // With waypoints 0, 5 and 9, index 7 gives previous 5 and next 9, index 5 gives 5 for
        // both, and index 10 runs out of the loop and gives false.
        if (w < index) continue;
        next = w;
        previous = (w == index || k == 0) ? w : waypoints[k - 1];
        return true;
    }
    return false;
}

void PathDataTileList::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("PathDataTileList");
    element->SetAttribute("loop", loop ? 1 : 0);
    for (const POINT& p : points) {
        auto* point = new TiXmlElement("Node");
        point->SetAttribute("X", p.x);
        point->SetAttribute("Y", p.y);
        element->LinkEndChild(point);
    }
    for (int w : waypoints) {
        auto* waypoint = new TiXmlElement("Waypoint");
        waypoint->SetAttribute("index", w);
        element->LinkEndChild(waypoint);
    }
    IPathData::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void PathDataTileList::ReadFromXMLFile(TiXmlNode* node) {
    if (!node || strcmp(node->Value(), "PathDataTileList") != 0) throw "This is not a PathDataTileList Node";
    TiXmlElement* element = node->ToElement();
    if (!element) throw "This is not a PathDataTileList Element";
    int flag = loop ? 1 : 0;
    if (element->QueryIntAttribute("loop", &flag) == TIXML_SUCCESS) loop = flag != 0;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (strcmp(child->Value(), "Node") == 0) {
            // A point without both coordinates has no tile to keep.
            int x = 0, y = 0;
            if (child->QueryIntAttribute("X", &x) == TIXML_SUCCESS &&
                child->QueryIntAttribute("Y", &y) == TIXML_SUCCESS)
                points.push_back(POINT{x, y});
        } else if (strcmp(child->Value(), "Waypoint") == 0) {
            int index = 0;
            if (child->QueryIntAttribute("index", &index) == TIXML_SUCCESS) waypoints.push_back(index);
        } else if (strcmp(child->Value(), "IPathData") == 0) {
            // The qualified call picks the base reader; a virtual call would come back to this
            // method and throw over the element's name.
            IPathData::ReadFromXMLFile(child);
        }
    }
}

const char* PathDataTileList::CheckReadable(unsigned int mapSize) const {
    for (const POINT& p : points)
        if (p.x < 0 || p.y < 0 || static_cast<unsigned int>(p.x) >= mapSize ||
            static_cast<unsigned int>(p.y) >= mapSize)
            return "a point lies off the map";
    for (size_t k = 0; k < waypoints.size(); ++k) {
        if (waypoints[k] < 0 || waypoints[k] >= static_cast<int>(points.size())) return "a waypoint names no point";
        // Equal neighbours pass: 0, 4, 4 is accepted and 0, 4, 3 is not.
        if (k > 0 && waypoints[k] < waypoints[k - 1]) return "the waypoints do not ascend";
    }
    return nullptr;
}
