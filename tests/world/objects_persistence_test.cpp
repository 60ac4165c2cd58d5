// The object table's saved-game element: written, read and written again
// alike; objects read back stand on their tiles; ids that are 0, taken
// twice or unknown types are dropped without leaving anything on the map;
// a reader that fails half-way leaves nothing behind either.
#include "tests/world/world_fixture.h"

#include <tinyxml.h>

#include <string>

namespace {

using worldtest::WorldTest;

// TiXmlPrinter indents and ends its lines with a newline by default, which is why expected texts
// in this file end in one.
std::string Text(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

class PersistenceTest : public WorldTest {
protected:
    // The manager adds its element as a child of the node it is given, so a root is needed to hold
    // it. With no objects the root stays bare.
    std::string Written() {
        TiXmlElement root("RTSGameLevel");
        manager->WriteToXMLFile(&root);
        return Text(root);
    }
    // Reads the manager element of the text (itself the element).
    void Read(const std::string& xml) {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        // A failed ASSERT leaves only this helper, not the test that called it. What the reader
        // throws passes through to the caller.
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        // The document dies when this returns, so objects read from it cannot hold on to its
        // nodes.
        manager->ReadFromXMLFile(doc.RootElement());
    }
    void ClearObjects() {
        // Starts from begin() on each turn because deleting an object ends the life of its
        // iterator. The object is taken off the map first, while it still exists and its area can
        // be used.
        while (!manager->GetObjects().empty()) {
            RTSGameObject* o = manager->GetObjects().begin()->second;
            level->RemoveObject(o);
            manager->DeleteInstance(o);
        }
    }
    bool TileHeld(int x, int y) const { return level->GetTileStatus(x, y); }
    // Counts entries, not distinct objects, so an object filed twice adds two.
    size_t LeafEntries() const {
        size_t filed = 0;
        for (const LeafObjectsInfo& leaf : level->leafObjects) filed += leaf.objects.size();
        return filed;
    }
};

// A finished 2 x 2 Depot building at (x, y).
std::string DepotXml(const std::string& id, int x, int y) {
    // An empty id leaves the attribute out altogether, which is a different input from id 0.
    std::string idAttribute = id.empty() ? "" : " id=\"" + id + "\"";
    // X2 and Y2 are exclusive: a depot at (10, 10) is written with 12 and covers tiles 10 and 11.
    return "<RTSBuilding facing_direction=\"0\" hpbuilt=\"5000\"><RTSGameObject" + idAttribute +
           " ready=\"1\" player=\"-1\" name=\"\" health=\"100\" type=\"Depot\">" + "<Area X1=\"" + std::to_string(x) +
           "\" X2=\"" + std::to_string(x + 2) + "\" Y1=\"" + std::to_string(y) + "\" Y2=\"" + std::to_string(y + 2) +
           "\" /></RTSGameObject></RTSBuilding>";
}

// A common object element inside a building's.
std::string Building(const std::string& object) { return "<RTSBuilding>" + object + "</RTSBuilding>"; }

std::string ManagerXml(const std::string& body) { return "<RTSGameObjectManager>" + body + "</RTSGameObjectManager>"; }

TEST_F(PersistenceTest, WrittenObjectsReadBackOnTheirTilesAndWriteTheSameDocument) {
    RTSGameObject* depot = Place("Depot", 15, 4, Blue());
    RTSGameObject* gunner = Place("Gunner", 3, 3, Red());  // in the first leaf
    depot->SetHealth(1234);
    // The quarter, half and eighth in these angles are exact in binary, while the 0.3 below is
    // not, so the text has to carry both kinds.
    depot->direction = 270.25f;
    depot->weapon_direction = -33.5f;
    depot->desired_weapon_direction = 12.125f;
    depot->time_since_fire = 0.3f;
    // The target has the higher id, so a reader going in id order meets the depot before the
    // object it aims at.
    depot->SetTarget(gunner);
    gunner->SetHealth(-7);
    // Saved before ClearObjects deletes both objects.
    const unsigned int depotId = depot->id, gunnerId = gunner->id;

    const std::string first = Written();
    ASSERT_NE(first.find("<RTSGameObjectManager>"), std::string::npos);
    ClearObjects();
    ASSERT_FALSE(TileHeld(3, 3));
    // Put back to 1 so that the later check on the counter can only pass if reading raised it.
    RTSGameObject::NextObjectID = 1;

    TiXmlDocument doc;
    doc.Parse(first.c_str());
    manager->ReadFromXMLFile(doc.RootElement()->FirstChildElement("RTSGameObjectManager"));

    ASSERT_EQ(manager->GetNumObjects(), 2);
    RTSGameObject* readDepot = manager->GetObject(depotId);
    RTSGameObject* readGunner = manager->GetObject(gunnerId);
    ASSERT_NE(readDepot, nullptr);
    ASSERT_NE(readGunner, nullptr);
    EXPECT_EQ(readDepot->GetTarget(), readGunner);
    EXPECT_EQ(readDepot->GetPlayer(), Blue());
    EXPECT_EQ(readDepot->health, 1234);
    EXPECT_EQ(level->FindTileObject(16, 5), readDepot);
    EXPECT_EQ(level->FindTileObject(3, 3), readGunner) << "objects read into the first leaf are filed too";
    EXPECT_GT(RTSGameObject::NextObjectID, std::max(depotId, gunnerId));
    // Covers what is not compared one by one above, such as the directions, the firing clock and
    // the gunner's health of -7.
    EXPECT_EQ(Written(), first);
}

TEST_F(PersistenceTest, AnEmptyTableWritesNothingAndReadsNothing) {
    // Not even an empty manager element is written.
    EXPECT_EQ(Written(), "<RTSGameLevel />\n");
    Read(ManagerXml(""));
    EXPECT_EQ(manager->GetNumObjects(), 0);
}

TEST_F(PersistenceTest, ANodeOfAnotherNameOrNoElementIsRefused) {
    TiXmlElement other("RTSGameLevel");
    // A text node's value is its text, so this one passes the check of the name and is stopped
    // only by the check for an element.
    TiXmlText text("RTSGameObjectManager");
    const struct {
        TiXmlNode* node;
        const char* thrown;
    } cases[] = {{&other, "This is not an RTSGameObjectManager Node"},
                 {&text, "This is not an RTSGameObjectManager Element"}};
    for (const auto& c : cases) {
        try {
            manager->ReadFromXMLFile(c.node);
            ADD_FAILURE() << "no throw for " << c.thrown;
        } catch (const char* message) {
            // The reader throws plain C strings, so the type caught is const char* and the
            // contents are compared, not the pointers.
            EXPECT_STREQ(message, c.thrown);
        }
    }
}

TEST_F(PersistenceTest, IdsReadRaiseTheCounterAboveEveryOne) {
    RTSGameObject::NextObjectID = 3;
    // The higher id comes first: 9 lifts the counter to at least 10, and the 5 after it must not
    // pull it down again.
    Read(ManagerXml(DepotXml("9", 10, 10) + DepotXml("5", 20, 20)));
    EXPECT_EQ(manager->GetNumObjects(), 2);
    EXPECT_GE(RTSGameObject::NextObjectID, 10u);
    RTSGameObject* fresh = manager->CreateInstance(manager->GetType("Dummy"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_GE(fresh->id, 10u);

    Read(ManagerXml(DepotXml("41", 30, 30)));
    EXPECT_GE(RTSGameObject::NextObjectID, 42u);

    // The last usable id holds the counter at the top; the turn past it
    // never hands out 0.
    Read(ManagerXml(DepotXml("4294967294", 40, 40)));
    // 4294967294 + 1 is the largest 32-bit value. The lower id 50 read next leaves the counter
    // there.
    EXPECT_EQ(RTSGameObject::NextObjectID, 4294967295u);
    Read(ManagerXml(DepotXml("50", 44, 44)));
    EXPECT_EQ(RTSGameObject::NextObjectID, 4294967295u);
    RTSGameObject* last = manager->CreateInstance(manager->GetType("Dummy"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, 4294967295u);
    // Counting on from 4294967295 wraps to 0, which stands for no object, so the counter has to
    // step over it.
    RTSGameObject* after = manager->CreateInstance(manager->GetType("Dummy"));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->id, 0u);
    EXPECT_EQ(manager->GetObject(after->id), after);
}

TEST_F(PersistenceTest, ObjectsWithoutAUsableIdOrTypeLeaveNothingOnTheMap) {
    // Each second object must vanish without a trace. 4294967295 is refused like a missing id,
    // since no counter value could lie above it.
    const struct {
        const char* what;
        std::string second;  // read after a depot with id 7 at (10, 10)
        const char* logged;
    } cases[] = {
        {"a second object with a taken id", DepotXml("7", 20, 20), "a second object with id 7"},
        {"a taken id on overlapping tiles", DepotXml("7", 11, 11), "a second object with id 7"},
        {"id 0", DepotXml("0", 20, 20), "an object without an id"},
        {"no id", DepotXml("", 20, 20), "an object without an id"},
        {"an id past the last", DepotXml("4294967295", 20, 20), "an object without an id"},
        {"an unknown type",
         Building("<RTSGameObject id=\"8\" health=\"5\" type=\"Zeppelin\"><Area X1=\"20\" X2=\"22\" Y1=\"20\" "
                  "Y2=\"22\" /></RTSGameObject>"),
         "object 8 has no known type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees id 7 and its tiles again for the next case.
        ClearObjects();
        Read(ManagerXml(DepotXml("7", 10, 10) + c.second));
        // The log runs on through all the cases and some of them share a message, so the count is
        // a lower bound.
        EXPECT_GE(log.Count(c.logged), 1u);
        ASSERT_EQ(manager->GetNumObjects(), 1);
        RTSGameObject* first = manager->GetObject(7);
        ASSERT_NE(first, nullptr);
        // Tells the first depot from a later one under the same id, whose area would start at 11
        // or 20.
        EXPECT_EQ(first->Area.X1, 10);
        EXPECT_EQ(manager->GetObject(0), nullptr);
        for (int x = 10; x < 12; ++x)
            for (int y = 10; y < 12; ++y) {
                EXPECT_TRUE(TileHeld(x, y)) << "the first object keeps its tiles " << x << "," << y;
                EXPECT_EQ(level->FindTileObject(x, y), first);
            }
        // In the overlapping case (12, 12) belongs to the dropped depot alone, while (11, 11) is
        // shared and must stay held.
        EXPECT_FALSE(TileHeld(12, 12));
        EXPECT_FALSE(TileHeld(20, 20));
        EXPECT_EQ(level->FindTileObject(20, 20), nullptr);
        size_t filed = 0;
        for (const LeafObjectsInfo& leaf : level->leafObjects) filed += leaf.objects.size();
        EXPECT_EQ(filed, 1u) << "no leaf keeps the dropped object";
    }
}

TEST_F(PersistenceTest, AReaderThatFailsAfterPlacingItsObjectLeavesNothingBehind) {
    // A text node named like the area is no element: thrown after the real
    // area has put the object on the map.
    const std::string broken =
        Building("<RTSGameObject id=\"12\" health=\"5\" type=\"Depot\"><Area X1=\"30\" X2=\"32\" Y1=\"30\" "
                 "Y2=\"32\" />Area</RTSGameObject>");
    try {
        // The broken object stands between two good ones, which shows both that earlier objects
        // stay and that later ones are not reached.
        Read(ManagerXml(DepotXml("7", 10, 10) + broken + DepotXml("13", 40, 40)));
        ADD_FAILURE() << "no throw";
    } catch (const char* message) {
        EXPECT_STREQ(message, "This is not an Area Element");
    }
    EXPECT_NE(manager->GetObject(7), nullptr) << "what was read before stays";
    EXPECT_EQ(manager->GetObject(12), nullptr);
    EXPECT_EQ(manager->GetObject(13), nullptr) << "reading ends at the failure";
    // The valid area had already claimed this tile before the throw, so the half-read object must
    // be taken off the map on the way out.
    EXPECT_FALSE(TileHeld(30, 30));
    EXPECT_EQ(level->FindTileObject(30, 30), nullptr);
    size_t filed = 0;
    for (const LeafObjectsInfo& leaf : level->leafObjects) filed += leaf.objects.size();
    EXPECT_EQ(filed, 1u);
}

TEST_F(PersistenceTest, AnAreaWrittenCornersReversedIsReadInOrder) {
    Read(ManagerXml(Building("<RTSGameObject id=\"3\" health=\"5\" type=\"Depot\">"
                             "<Area X1=\"12\" X2=\"10\" Y1=\"22\" Y2=\"20\" /></RTSGameObject>")));
    RTSGameObject* depot = manager->GetObject(3);
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(depot->Area.X1, 10);
    EXPECT_EQ(depot->Area.X2, 12);
    EXPECT_EQ(depot->Area.Y1, 20);
    EXPECT_EQ(depot->Area.Y2, 22);
    // A tile inside the area: the corners must be put in order before tiles are marked, as a walk
    // from 12 up to 10 would mark none.
    EXPECT_TRUE(TileHeld(11, 21));
}

TEST_F(PersistenceTest, AnObjectWithTwoAreasStandsOnlyOnTheLastOne) {
    // Every area read puts the object on the map, so the second has to undo the first. The empty
    // one, with X1 = X2, covers no tile but could still leave a leaf entry.
    const struct {
        const char* what;
        const char* firstArea;
    } cases[] = {
        {"an empty area first", "<Area X1=\"5\" X2=\"5\" Y1=\"5\" Y2=\"5\" />"},
        {"an area in another leaf first", "<Area X1=\"40\" X2=\"42\" Y1=\"40\" Y2=\"42\" />"},
        {"the same area twice", "<Area X1=\"20\" X2=\"22\" Y1=\"20\" Y2=\"22\" />"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearObjects();
        const std::string twice = Building(std::string("<RTSGameObject id=\"7\" health=\"5\" type=\"Depot\">") +
                                           c.firstArea + "<Area X1=\"20\" X2=\"22\" Y1=\"20\" Y2=\"22\" /></RTSGameObject>");
        Read(ManagerXml(twice));
        RTSGameObject* depot = manager->GetObject(7);
        ASSERT_NE(depot, nullptr);
        // Two entries here would mean that the first area's filing was not taken back.
        EXPECT_EQ(LeafEntries(), 1u) << "filed once";
        EXPECT_EQ(level->FindTileObject(21, 21), depot);
        EXPECT_FALSE(TileHeld(40, 40));

        // Read again under the taken id it is dropped, and nothing of it stays.
        Read(ManagerXml(twice));
        EXPECT_EQ(manager->GetNumObjects(), 1);
        EXPECT_EQ(LeafEntries(), 1u);
        // The dropped copy stood on the very same tiles, so removing it must leave them to the
        // depot that was there before.
        EXPECT_EQ(level->FindTileObject(21, 21), depot);
        EXPECT_FALSE(TileHeld(40, 40));

        ClearObjects();
        // Anything placed but not taken back, by either area or by the dropped copy, would outlive
        // the object and show up here.
        EXPECT_EQ(LeafEntries(), 0u);
        EXPECT_FALSE(TileHeld(21, 21));
    }
}

}  // namespace
