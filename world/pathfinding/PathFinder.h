// The level's keeper of paths: every path by id, one cursor per unit that
// has a path order (active or not), the search over the tile grid, and the
// orders that give units paths and tell them where to walk next.
#pragma once

#include "platform/win32.h"
#include "world/pathfinding/PathCursorIndex.h"
#include "world/pathfinding/PathData.h"
#include "world/pathfinding/PathSearchNode.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

class RTSGameLevel;
class RTSSquadron;
class RTSUnit;
class TiXmlNode;

// A unit's place on a path: which path, which point it is at or heading for,
// in which direction, whether it walks at all and whether it turns back (or
// goes round a loop again) at the ends.
struct PathLocation {
    explicit PathLocation(PathFinder* owner) : owner(owner) {}
    // Leaves the path (which dies with its last cursor) when it is still in
    // the table. This is the one place a cursor unregisters.
    ~PathLocation();

    PathLocation(const PathLocation&) = delete;
    PathLocation& operator=(const PathLocation&) = delete;

    // Takes i only when the path exists and holds a point i.
    void ResetIndex(int i);
    // One point on in the walking direction; the new index, or -1 at the end
    // of a path walked once (index unchanged) or when the path has gone.
    int Step();
    // One point back against the walking direction; -1 at the start end.
    int Unstep();

    // Appends a "PathLocation" element.
    void WriteToXMLFile(TiXmlNode* parent);
    // Given the "PathLocation" element; throws a constant text for a node of
    // another name or one that is no element.
    void ReadFromXMLFile(TiXmlNode* node);

    int path_id = -1;
    unsigned int unit_id = 0;
    bool active = false;
    bool repeat = false;
    bool pos_direction = true;
    int index = 0;
    PathFinder* owner;
};

// The search's open list: nodes by ascending f, and among equal f the one
// put in last first. Nodes of one exact f form a stack of their own, linked
// through the nodes, the newest on top; the stacks of the f values that round
// to the same fifth share a band, linked from the lowest f up, and the bands
// are taken from the lowest up. So a pop is the top of the first stack, and a
// push finds its stack through a small table of the stacks met lately, or
// else by a walk through its band. The search is its one user: its
// operations are defined inline beside the search's loop.
class PathOpenList {
public:
    // The node grid that the list links through; empties the list.
    void SetGrid(PathSearchNode* grid);
    void Clear();
    bool Empty() const { return live == 0; }
    // Nodes in the list.
    int Size() const { return static_cast<int>(live); }
    // The node comes with its f set.
    void Insert(PathSearchNode* node);
    // A node already in the list, whose f has fallen or stayed, as if taken
    // out and put in again.
    void Reinsert(PathSearchNode* node);
    PathSearchNode* PopFront();

private:
    // The nodes of one f, by its bits (they order as f does, f never being
    // negative), with its neighbours in its band.
    struct Stack {
        unsigned int f;
        unsigned int top;
        unsigned int lower, higher;
        unsigned int band;
    };
    static constexpr unsigned int kNone = 0xFFFFFFFFu;
    // A top node's openPrev names its stack; grids stay far below 2^31 nodes.
    static constexpr unsigned int kTop = 0x80000000u;
    static constexpr int kRecentBits = 11;
    static unsigned int RecentSlot(unsigned int f);
    // The live stack of f, made when there is none.
    unsigned int StackOf(unsigned int f, float value);
    // The same by a walk through f's band.
    unsigned int FindStack(unsigned int f, float value);
    // Takes an emptied stack out of its band.
    void Drop(unsigned int stack);
    void Link(PathSearchNode* node);
    void Unlink(PathSearchNode* node);

    PathSearchNode* grid = nullptr;
    std::vector<Stack> stacks;
    std::vector<unsigned int> freeStacks;
    // Per fifth of f: its lowest stack.
    std::vector<unsigned int> bands;
    // Stacks lately found by the hash of their f; checked before use.
    unsigned int recent[1u << kRecentBits] = {};
    // The bands pushed to in this search lie in [lowest, highest].
    size_t lowest = SIZE_MAX;
    size_t highest = 0;
    size_t live = 0;
};

class PathFinder {
public:
    explicit PathFinder(RTSGameLevel* level);
    // Deletes every cursor (each leaving its path), then every path left.
    virtual ~PathFinder();

    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // ----- Paths and cursors ----------------------------------------------

    IPathData* GetPath(int id);
    // The unit's first cursor, or null; kept by unit id, so found at once.
    PathLocation* FindPathLocation(RTSUnit* unit);
    // Takes the path out of the table and deletes it.
    void DestroyPath(IPathData* path);
    // Takes the cursor out of the list and deletes it (it leaves its path).
    void DestroyPathLocation(PathLocation* location);

    // Appends a "PathFinder" element: the paths by ascending id, then the
    // cursors in list order.
    void WriteToXMLFile(TiXmlNode* parent);
    // Given the "PathFinder" element; adds what it holds to what the path
    // finder has. Paths that cannot be walked (points off the map, waypoints
    // naming no point) and second paths of one id are logged and dropped.
    // Throws a constant text for a node of another name or one that is no
    // element, and lets its children's texts through.
    void ReadFromXMLFile(TiXmlNode* node);

    // ----- Search -----------------------------------------------------------

    // The node grid of the level's map (mapSize x mapSize, tile (x, y) at
    // y * mapSize + x), or null when the level has none. The level calls
    // this whenever it allocates or frees the grid; a search without one
    // finds nothing.
    void SetSearchNodes(PathSearchNode* nodes, unsigned short mapSize);

    // A way from (sx, sy) to (gx, gy), left in stretch: start tile first when
    // startFirst, else goal tile first. A goal under an object moves to a free
    // tile beside it. With a squadron, its members' tiles and moving units'
    // tiles may be crossed. False, with an empty stretch, when there is none.
    bool CalculatePath(unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy,
                       RTSSquadron* squadron, bool startFirst);
    // A search put in the place of the game's own, which leaves its way in
    // stretch as the game's does: tests play a game with a plain search to
    // hold the game's against it. Empty in the game.
    std::function<bool(unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy,
                       RTSSquadron* squadron, bool startFirst)>
        searchInstead;
    // Dry, and free or (with a squadron) held by a member or a moving unit.
    bool IsValidPathTile(unsigned short x, unsigned short y, RTSSquadron* squadron);

    // ----- Orders and following -------------------------------------------
    // Defined with the path orders.

    bool GeneratePath(RTSUnit* unit, unsigned short x, unsigned short y);
    // A new path from the unit's tile with a new, inactive cursor; the
    // unit's earlier cursors are dropped first, whatever the result.
    bool GeneratePath(RTSUnit* unit, unsigned short x, unsigned short y, RTSSquadron* squadron);
    bool ExtendPath(RTSUnit* unit, unsigned short x, unsigned short y);
    // Appends a stretch from the path's end; a unit without a cursor gets a
    // new path, searched without the squadron.
    bool ExtendPath(RTSUnit* unit, unsigned short x, unsigned short y, RTSSquadron* squadron);
    // Re-plans the points between from and to of the path.
    bool RecalculatePath(IPathData* path, int from, int to);
    // The tile the unit shall walk to next; false when it has nothing (more)
    // to walk.
    bool GetNextTile(RTSUnit* unit, POINT* out);
    // The last point of the unit's path while its cursor is active.
    bool GetPathDestination(RTSUnit* unit, POINT* out);
    // Drops every cursor of the unit.
    void Cancel(RTSUnit* unit);
    void Activate(RTSUnit* unit);
    void Pause(RTSUnit* unit);
    void Repeat(RTSUnit* unit, bool repeat);
    // Every member to the goal plus its offset, in ascending id order.
    bool GeneratePath(RTSSquadron* squadron, unsigned short x, unsigned short y);
    bool ExtendPath(RTSSquadron* squadron, unsigned short x, unsigned short y);
    void Activate(RTSSquadron* squadron);
    void Repeat(RTSSquadron* squadron, bool repeat);

    // Goal offsets of a squadron's members, one per member in ascending id order.
    static const POINT LocationOffsets[10];

    // ----- State --------------------------------------------------------------

    RTSGameLevel* level;
    // Owned.
    std::map<int, IPathData*> paths;
    // Owned, in the order made or read. Cursors added here by hand are
    // found too: the index is made afresh when the count differs. A listed
    // cursor keeps its unit and path.
    std::vector<PathLocation*> locations;
    // The search's open list, the nodes whose flags it set, and its result.
    PathOpenList open;
    std::vector<PathSearchNode*> involved;
    std::deque<POINT> stretch;

private:
    // Appends a cursor to locations and to the index.
    void AddLocation(PathLocation* location);
    // The index, made afresh when cursors were added to the list by hand.
    PathCursorIndex& Cursors();

    PathCursorIndex cursorIndex;

    // True with the node of the goal to aim at (the goal, or a free tile
    // beside the object standing on it).
    bool ChooseGoal(unsigned short& gx, unsigned short& gy);
    // IsValidPathTile for a taken tile (or any, without the level's counts),
    // asked once per tile and search.
    bool Crossable(size_t tile, RTSSquadron* squadron);

    // The node's estimate to a goal on the map.
    float Estimate(const PathSearchNode& node, int gx, int gy) const;

    PathSearchNode* nodes = nullptr;
    unsigned short nodesSize = 0;
    // Per length k of a diagonal run on the map: k x 1.42, truncated.
    std::vector<int> diagonalRuns;
    // Numbers the searches, for the nodes and the squadron memo.
    unsigned int searchStamp = 0;
    // Per tile: dry (1) or under water (0), found when the grid is handed
    // over, in rows of mapSize + 2 with a closed border round the map:
    // tile (x, y) at (y + 1) * (mapSize + 2) + x + 1.
    std::vector<unsigned char> dry;
    // Stands for the level's occupancy counts when they do not cover the grid.
    std::vector<unsigned short> uncounted;
    // Per tile: the search that asked whether a squadron may cross it, and the answer.
    std::vector<unsigned int> crossStamp;
    std::vector<unsigned char> crossable;
    // The walk from the goal's side that runs beside each search: per tile,
    // the search whose walk reached it, the tiles reached in order, and the
    // next of them to take.
    std::vector<unsigned int> reachStamp;
    std::vector<unsigned int> reachQueue;
    size_t reachNext = 0;
    enum class GoalSide { Walking, Met, RunOut };
    // One tile of the walk. Out of line, so that the search's own loop keeps
    // its values in registers.
    GoalSide StepGoalSide(unsigned int stamp, const unsigned short* occupied, bool ask, RTSSquadron* squadron);
};
