// The path finder's saved-game element: paths and cursors written, read and
// written again alike; paths that name tiles or points that do not exist,
// and second paths of one id, are dropped with a log line.
#include "tests/support/LogCapture.h"
#include "tests/support/Mutation.h"
#include "tests/world/pathfinding/path_fixture.h"
#include "tests/world/pathfinding/saved_world_fixture.h"
#include "world/pathfinding/PathFinder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <utility>

namespace {

// The printer owns the buffer that CStr points to, so the text is copied into a string before the
// printer goes out of scope.
std::string Text(TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

// The finder adds its element to an empty document, so two results can be compared as plain text,
// with every attribute and the order of elements included.
std::string Written(PathFinder& finder) {
    TiXmlDocument doc;
    finder.WriteToXMLFile(&doc);
    return Text(doc);
}

// Reads the document's root element into the path finder.
void Read(PathFinder& finder, const std::string& xml) {
    // A failed assertion leaves this helper only, and the calling test goes on. A text thrown by
    // the finder passes through to the caller, which the test of a failing child relies on. The
    // document dies on return.
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    finder.ReadFromXMLFile(doc.RootElement());
}

// Builds one path element. The points and waypoints in body come first and the id and user count
// last, in a child element of their own, so a reader learns the id only after the points.
std::string PathXml(int id, const std::string& body, int users = 1, int loop = 0) {
    return "<PathDataTileList loop=\"" + std::to_string(loop) + "\">" + body + "<IPathData id=\"" +
           std::to_string(id) + "\" num_users=\"" + std::to_string(users) + "\" /></PathDataTileList>";
}

class PathPersistence : public ::testing::Test {
protected:
    LogCapture log{"path-persistence-log.txt"};
};

}  // namespace

TEST_F(PathPersistence, WritingWhatWasReadGivesTheSameDocument) {
    PathFinder original(nullptr);
    auto* patrol = new PathDataTileList(&original);
    // The walk goes out to (4, 4) and back, so its last point repeats the first tile. No loop flag
    // is set here; the assertion below expects the finder's own code to have seen the closed ring.
    for (auto [x, y] : {std::pair{2, 3}, {3, 3}, {4, 4}, {3, 3}, {2, 3}}) patrol->AddPoint(x, y);
    // Waypoints are indices into the five points, not tiles. They ascend and stay below 5, as the
    // reader demands.
    patrol->AddWaypoint(0);
    patrol->AddWaypoint(2);
    patrol->AddWaypoint(4);
    ASSERT_TRUE(patrol->IsLoop());
    auto* plain = new PathDataTileList(&original);
    // 60000 fits an unsigned 16-bit coordinate but not a signed one. With no level behind the
    // finder there is no map edge to hold it against.
    plain->AddPoint(60000, 7);
    original.paths[plain->id] = plain;
    original.paths[patrol->id] = patrol;
    // Two cursors share the patrol and one takes the plain path, so the user counts must come out
    // as 2 and 1.
    const int pathIds[] = {patrol->id, patrol->id, plain->id};
    for (int k = 0; k < 3; ++k) {
        auto* cursor = new PathLocation(&original);
        cursor->path_id = pathIds[k];
        cursor->unit_id = 40 + k;
        // The third cursor gets index 2 on a path of one point, so the comparison of texts also
        // shows that an index past the end is kept as written.
        cursor->index = k;
        // Over the three cursors active runs 1, 0, 1, repeat 1, 0, 0 and pos_direction 1, 1, 0. No
        // two columns are alike, so a reader that swapped two flags would change the text.
        cursor->active = k != 1;
        cursor->repeat = k == 0;
        cursor->pos_direction = k != 2;
        // The cursors are put in by hand and not through an order, so the count of users has to be
        // raised by hand too.
        original.GetPath(cursor->path_id)->num_users += 1;
        original.locations.push_back(cursor);
    }
    const std::string first = Written(original);

    // Set back to the start, the counter can pass plain->id below only if reading raises it.
    IPathData::NextID = 1;
    PathFinder copy(nullptr);
    Read(copy, first);
    EXPECT_EQ(Written(copy), first);
    ASSERT_EQ(copy.paths.size(), 2u);
    ASSERT_EQ(copy.locations.size(), 3u);
    EXPECT_EQ(copy.GetPath(patrol->id)->num_users, 2u);
    EXPECT_GT(IPathData::NextID, plain->id) << "new paths take ids above those read";
    EXPECT_EQ(copy.locations[1]->unit_id, 41u);
    EXPECT_FALSE(copy.locations[1]->active);
    EXPECT_TRUE(copy.GetPath(patrol->id)->IsLoop());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PathPersistence, PathsThatCannotBeWalkedAreDroppedWithALogLine) {
    // Each case breaks one rule. 70000 is past 65535 and would turn into 4464 if it were cut to 16
    // bits, a point that looks valid.
    const struct {
        const char* name;
        std::string body;
        const char* reason;
    } cases[] = {
        {"waypoint past the points", "<Node X=\"1\" Y=\"1\" /><Node X=\"2\" Y=\"1\" /><Waypoint index=\"999\" />",
         "a waypoint names no point"},
        {"negative waypoint", "<Node X=\"1\" Y=\"1\" /><Waypoint index=\"-1\" />", "a waypoint names no point"},
        {"waypoints out of order",
         "<Node X=\"1\" Y=\"1\" /><Node X=\"2\" Y=\"1\" /><Waypoint index=\"1\" /><Waypoint index=\"0\" />",
         "the waypoints do not ascend"},
        {"negative point", "<Node X=\"-3\" Y=\"1\" />", "a point lies off the map"},
        {"point past 16 bits", "<Node X=\"1\" Y=\"70000\" />", "a point lies off the map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = std::string("PathFinder::ReadFromXMLFile : ERROR - path 5 is dropped: ") + c.reason;
        // The cases share one log and the first two expect the same line, so only the growth
        // during this case counts: the second case must find one more than the first left behind.
        const size_t before = log.Count(line);
        PathFinder finder(nullptr);
        Read(finder, "<PathFinder>" + PathXml(5, c.body) +
                         "<PathLocation active=\"1\" pos_direction=\"1\" repeat=\"0\" index=\"0\" unit_id=\"3\" "
                         "path_id=\"5\" /></PathFinder>");
        EXPECT_TRUE(finder.paths.empty());
        EXPECT_EQ(log.Count(line), before + 1);
        // The cursor is read and finds no path to walk.
        ASSERT_EQ(finder.locations.size(), 1u);
        // Step looks the path up by id, and path 5 was dropped, so -1 is its answer for a cursor
        // with nothing to follow.
        EXPECT_EQ(finder.locations[0]->Step(), -1);
    }
}

TEST_F(PathPersistence, ASecondPathOfOneIdIsDropped) {
    PathFinder finder(nullptr);
    // The two paths differ in length, so the number of points tells which one was kept. The
    // unknown element between them must be passed over without ending the reading.
    Read(finder, "<PathFinder>" + PathXml(9, "<Node X=\"1\" Y=\"1\" />") + "<Other />" +
                     PathXml(9, "<Node X=\"5\" Y=\"5\" /><Node X=\"6\" Y=\"5\" />") + "</PathFinder>");
    ASSERT_EQ(finder.paths.size(), 1u);
    EXPECT_EQ(finder.GetPath(9)->GetNumPoints(), 1) << "the first one stays";
    EXPECT_EQ(log.Count("PathFinder::ReadFromXMLFile : ERROR - a second path of id 9 is dropped"), 1u);
}

TEST_F(PathPersistence, ALoopOfOnePointIsReadAsAnOpenPath) {
    // Stepping round it would never leave its one tile.
    PathFinder finder(nullptr);
    // Both paths carry loop="1". Path 4 has a single point and loses the flag; path 6 has two
    // points with different ends and keeps it, so the flag is not simply worked out from the end
    // points.
    Read(finder, "<PathFinder>" + PathXml(4, "<Node X=\"1\" Y=\"1\" /><Waypoint index=\"0\" />", 1, 1) +
                     PathXml(6, "<Node X=\"1\" Y=\"1\" /><Node X=\"2\" Y=\"1\" />", 0, 1) + "</PathFinder>");
    ASSERT_EQ(finder.paths.size(), 2u);
    EXPECT_FALSE(finder.GetPath(4)->IsLoop());
    EXPECT_TRUE(finder.GetPath(6)->IsLoop());
}

TEST_F(PathPersistence, NodesWithoutBothCoordinatesAreSkipped) {
    PathFinder finder(nullptr);
    Read(finder, "<PathFinder>" + PathXml(4, "<Node X=\"1\" /><Node X=\"2\" Y=\"3\" /><Node Y=\"1\" />") +
                     "</PathFinder>");
    ASSERT_NE(finder.GetPath(4), nullptr);
    // Zero is neither expected value, so a GetPoint that wrote nothing would be noticed.
    unsigned short x = 0, y = 0;
    ASSERT_EQ(finder.GetPath(4)->GetNumPoints(), 1);
    ASSERT_TRUE(finder.GetPath(4)->GetPoint(0, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
}

TEST_F(PathPersistence, NodesOfAnotherNameOrKindAreRefused) {
    // The element has a wrong name, while the text nodes carry the right name as their value. Only
    // the latter get past the check of the name and reach the check of the kind.
    TiXmlElement wrong("Wrong");
    TiXmlText finderText("PathFinder"), cursorText("PathLocation"), pathText("PathDataTileList"),
        baseText("IPathData");
    PathFinder finder(nullptr);
    PathLocation cursor(nullptr);
    PathDataTileList path(nullptr);
    // One table drives four readers. The qualified call to IPathData goes round virtual dispatch,
    // since a plain call on path would run the derived reader.
    const struct {
        std::function<void(TiXmlNode*)> read;
        TiXmlNode* node;
        const char* text;
    } cases[] = {
        {[&](TiXmlNode* n) { finder.ReadFromXMLFile(n); }, &wrong, "This is not an PathFinder Node"},
        {[&](TiXmlNode* n) { finder.ReadFromXMLFile(n); }, &finderText, "This is not an PathFinder Element"},
        {[&](TiXmlNode* n) { cursor.ReadFromXMLFile(n); }, &wrong, "This is not an PathLocation Node"},
        {[&](TiXmlNode* n) { cursor.ReadFromXMLFile(n); }, &cursorText, "This is not an PathLocation Element"},
        {[&](TiXmlNode* n) { path.ReadFromXMLFile(n); }, &wrong, "This is not a PathDataTileList Node"},
        {[&](TiXmlNode* n) { path.ReadFromXMLFile(n); }, &pathText, "This is not a PathDataTileList Element"},
        {[&](TiXmlNode* n) { path.IPathData::ReadFromXMLFile(n); }, &wrong, "This is not an IPathData Node"},
        {[&](TiXmlNode* n) { path.IPathData::ReadFromXMLFile(n); }, &baseText, "This is not an IPathData Element"},
    };
    for (const auto& c : cases) {
        // The readers throw plain character pointers, so only that type is caught, and the text is
        // compared rather than the address.
        try {
            c.read(c.node);
            ADD_FAILURE() << "no throw for " << c.text;
        } catch (const char* thrown) {
            EXPECT_STREQ(thrown, c.text);
        }
    }
}

TEST_F(PathPersistence, AFailingChildStopsTheReadingAndKeepsWhatCameBefore) {
    PathFinder finder(nullptr);
    // The document holds a path, a cursor, a stray text and a second cursor. Reading stops at the
    // text, which leaves the path and exactly one cursor.
    const std::string cursor = "<PathLocation path_id=\"3\" unit_id=\"8\" />";
    try {
        // The text between the cursors is a node named like one, but no element.
        Read(finder, "<PathFinder>" + PathXml(3, "<Node X=\"1\" Y=\"1\" />") + cursor + "PathLocation" + cursor +
                         "</PathFinder>");
        FAIL() << "no throw";
    } catch (const char* thrown) {
        EXPECT_STREQ(thrown, "This is not an PathLocation Element");
    }
    EXPECT_NE(finder.GetPath(3), nullptr);
    EXPECT_EQ(finder.locations.size(), 1u);
}

namespace {

class PathsOnAMap : public pathtest::PathLevelTest {
protected:
    void SetUp() override {
        // The map is 2 to the power of 5, or 32, tiles wide, and no vertex is under water.
        LoadMap(5, [](unsigned int, unsigned int) { return false; });
    }
};

}  // namespace

TEST_F(PathsOnAMap, APathOffTheLevelsMapIsDropped) {
    LogCapture log{"paths-on-a-map-log.txt"};
    // Tile 31 is the last on either axis and 32 the first beyond. Both fit 16 bits, so it is the
    // level's size that drops path 3.
    Read(*finder, "<PathFinder>" + PathXml(2, "<Node X=\"31\" Y=\"31\" />") + PathXml(3, "<Node X=\"32\" Y=\"0\" />") +
                      "</PathFinder>");
    EXPECT_NE(finder->GetPath(2), nullptr);
    EXPECT_EQ(finder->GetPath(3), nullptr);
    EXPECT_EQ(log.Count("PathFinder::ReadFromXMLFile : ERROR - path 3 is dropped: a point lies off the map"), 1u);
}

TEST_F(PathsOnAMap, AnIdAtTheTopOfTheRangeStopsTheCounterAndNewOrdersFail) {
    LogCapture log{"paths-top-id-log.txt"};
    // The counter goes back for the tests after this one, however this one ends.
    struct Restore {
        int saved = IPathData::NextID;
        ~Restore() { IPathData::NextID = saved; }
    } restore;
    // The id is the largest a 32-bit int can hold. The counter normally moves above each id read,
    // which here would overflow, so it has to stay on the id itself.
    Read(*finder, "<PathFinder>" + PathXml(2147483647, "<Node X=\"1\" Y=\"1\" />", 0) + "</PathFinder>");
    ASSERT_NE(finder->GetPath(2147483647), nullptr);
    EXPECT_EQ(IPathData::NextID, 2147483647);

    // Every new path would take the id already held: it does not wrap round
    // to ids below, and the order fails without touching the path read.
    RTSUnit* unit = Walker(4, 4);
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(finder->GeneratePath(unit, 8, 4));
    EXPECT_EQ(IPathData::NextID, 2147483647);
    // The failed order must not leave the unit a cursor on the path that was read.
    EXPECT_EQ(finder->FindPathLocation(unit), nullptr);
    ASSERT_EQ(finder->paths.size(), 1u);
    EXPECT_EQ(finder->GetPath(2147483647)->GetNumPoints(), 1);
    EXPECT_EQ(log.Count("PathFinder::GeneratePath : ERROR - path id 2147483647 already taken"), 1u);
}

namespace {

using SavedPaths = savedworld::SavedWorldTest;

// Damaged path elements (points off the map, waypoints past the end or out
// of order, cursors naming no unit, a building or no path, indices past the
// end, counts of users that do not match, elements missing, twice, renamed
// or misplaced) are read or refused with a reader's text, and the units
// walk on without reading past a path or following a path that is gone.
TEST_F(SavedPaths, DamagedPathElementsAreReadOrRefusedAndUnitsWalkOn) {
    // The fixed seed makes the generator give the same numbers on each run. Damage goes to the
    // path element only, and the rounds end at the first that fails.
    RunDamageRounds("PathFinder", 3111, testsupport::MutationRounds(30));
}

}  // namespace
