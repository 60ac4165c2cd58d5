// Paths: tile lists that one or more units walk, with the points the player
// clicked marked as waypoints and a flag for paths that close on themselves.
// The path finder owns every path and finds it by id; path cursors walk it.
#pragma once

#include "platform/win32.h"

#include <deque>
#include <vector>

class PathFinder;
class TiXmlNode;

class IPathData {
public:
    explicit IPathData(PathFinder* owner);
    virtual ~IPathData() = default;

    IPathData(const IPathData&) = delete;
    IPathData& operator=(const IPathData&) = delete;

    // Appends an "IPathData" element with the id and the user count.
    virtual void WriteToXMLFile(TiXmlNode* parent);
    // Given the "IPathData" element: the id replaces the one taken when the
    // path was made, and NextID ends above it. Throws a constant text for a
    // node of another name or one that is no element.
    virtual void ReadFromXMLFile(TiXmlNode* node);
    virtual void AddPoint(unsigned short x, unsigned short y) = 0;
    virtual void ReplaceStretch(std::deque<POINT>& stretch, int from, int to) = 0;
    virtual void AddWaypoint(int index) = 0;
    virtual void AddWaypoint() = 0;
    virtual bool GetPoint(int index, unsigned short& x, unsigned short& y) = 0;
    virtual bool GetWaypoint(int n, unsigned short& x, unsigned short& y) = 0;
    virtual int GetNumPoints() = 0;
    virtual int GetNumWaypoints() = 0;
    virtual bool IsIndexWaypoint(int index) = 0;
    virtual bool GetNextPreviousWaypointIndex(int index, int& previous, int& next) = 0;
    virtual bool IsLoop() = 0;

    // One cursor fewer; the last one to leave has the owner delete the path,
    // so the caller must not touch it afterwards. There is no register
    // operation: the path finder raises num_users when it attaches a cursor.
    void UnregisterUser();

    int GetID() const { return id; }

    // Ids of new paths; they only grow, so an id is never reused.
    static int NextID;

    unsigned int num_users;
    PathFinder* owner;
    int id;
};

class PathDataTileList : public IPathData {
public:
    explicit PathDataTileList(PathFinder* owner);
    ~PathDataTileList() override = default;

    // Appends a "PathDataTileList" element: its points, its waypoints, then
    // the "IPathData" element.
    void WriteToXMLFile(TiXmlNode* parent) override;
    // Given the "PathDataTileList" element. Throws a constant text for a node
    // of another name or one that is no element. Points off the map and
    // waypoints that name no point (or do not ascend) are kept as read:
    // CheckReadable tells the path finder whether to take the path.
    void ReadFromXMLFile(TiXmlNode* node) override;
    // A repeat of the last point is dropped, so stretches that begin where
    // the path ends join without a doubled tile.
    void AddPoint(unsigned short x, unsigned short y) override;
    // Replaces points from .. to (both included) by the stretch; waypoints
    // above from move with the change in length.
    void ReplaceStretch(std::deque<POINT>& stretch, int from, int to) override;
    void AddWaypoint(int index) override;
    // A waypoint at the last point.
    void AddWaypoint() override;
    bool GetPoint(int index, unsigned short& x, unsigned short& y) override;
    bool GetWaypoint(int n, unsigned short& x, unsigned short& y) override;
    int GetNumPoints() override { return static_cast<int>(points.size()); }
    int GetNumWaypoints() override { return static_cast<int>(waypoints.size()); }
    bool IsIndexWaypoint(int index) override;
    // The first waypoint at or after index as next, and the one before it
    // as previous (the same one when it lies at index or is the first);
    // false, outputs untouched, when there is none.
    bool GetNextPreviousWaypointIndex(int index, int& previous, int& next) override;
    bool IsLoop() override { return loop; }

    // What the reader found wrong with the path, or null when it may be
    // walked: every point on a map of mapSize tiles a side, every waypoint
    // naming a point, in ascending order (repeats allowed).
    const char* CheckReadable(unsigned int mapSize) const;

    std::vector<POINT> points;
    std::vector<int> waypoints;
    bool loop;

private:
    bool SameTile(int a, int b) const;
};
