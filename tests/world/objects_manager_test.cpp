// The object table: creation by type, ids, the walks in id order, filing on
// the map and removal of the dead in the world's death order.
#include "tests/world/world_fixture.h"

#include <algorithm>
#include <vector>

namespace {

using worldtest::WorldTest;

// What the in-game state's receiver saw of each death.
struct Death {
    // The id is copied because the object is deleted once its notices are over, so a pointer kept
    // here would dangle by the time a test reads the record.
    unsigned int id;
    bool stillOnTile;      // FindTileObject found it at its first tile
    bool stillInLeaf;      // some leaf list held it
    size_t explosionsAtIt; // effects already burning where it stood
};
// The notice lambda captures nothing and reaches the running test through these two globals. They
// are set in SetUp and go back to null in TearDown, so a notice is only usable between the two.
std::vector<Death>* deaths = nullptr;
class ObjectManagerTest;
ObjectManagerTest* current = nullptr;

class ObjectManagerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The list is a member of the fixture, and gtest builds a new fixture for each test, so
        // one test's deaths never show up in the next.
        deaths = &seen;
        current = this;
        InGameNotice::ObjectDestroyed = [](GameStateInGame* state, RTSGameObject* object) {
            EXPECT_EQ(state, FakeGameState());
            current->Record(object);
        };
    }
    void TearDown() override {
        deaths = nullptr;
        current = nullptr;
        WorldTest::TearDown();
    }

public:
    void Record(RTSGameObject* object) {
        // Searches all leaf lists, not just the one that matches the object's position, so an
        // entry left in a wrong leaf counts too.
        bool inLeaf = std::any_of(level->leafObjects.begin(), level->leafObjects.end(), [&](const LeafObjectsInfo& l) {
            return std::find(l.objects.begin(), l.objects.end(), object) != l.objects.end();
        });
        D3DXVECTOR3 at = object->Pos();
        // Up is negative z, so taking off half the type's height moves from the object's position
        // to the raised point where its explosion is looked up.
        at.z -= object->GetTypeInfo()->dimensions.z / 2.0f;
        // The grid is asked at the area's first corner, which works only because the area still
        // holds its values while the notice runs.
        deaths->push_back({object->id, level->FindTileObject(object->Area.X1, object->Area.Y1) == object, inLeaf,
                           EffectsAt(at)});
    }

protected:
    std::vector<Death> seen;
};

TEST_F(ObjectManagerTest, CreatesObjectsOfValidTypesUnderRisingIds) {
    // Valid types run from 0 to GetNumTypes() - 1, so these are the nearest bad values on both
    // sides.
    for (int bad : {-1, manager->GetNumTypes()}) {
        EXPECT_EQ(manager->CreateInstance(bad), nullptr) << bad;
    }
    EXPECT_EQ(log.Count("RTSGameObjectManager::CreateInstance : invalid type"), 2u);
    EXPECT_EQ(manager->GetNumObjects(), 0);

    RTSGameObject* depot = manager->CreateInstance(manager->GetType("Depot"));
    RTSGameObject* gunner = manager->CreateInstance(manager->GetType("Gunner"));
    ASSERT_NE(depot, nullptr);
    ASSERT_NE(gunner, nullptr);
    // The two refused calls above used up no id: the first object that is really created still
    // gets 1.
    EXPECT_EQ(depot->id, 1u);
    EXPECT_EQ(gunner->id, 2u);
    EXPECT_EQ(RTSGameObject::NextObjectID, 3u);
    EXPECT_EQ(depot->health, 5000) << "a new object has its type's full health";
    EXPECT_EQ(depot->player, -1);
    EXPECT_EQ(depot->GetPlayer(), nullptr);
    EXPECT_EQ(manager->GetObject(1), depot);
    EXPECT_EQ(manager->GetObject(2), gunner);
    EXPECT_EQ(manager->GetObject(0), nullptr) << "0 is no object";
    EXPECT_EQ(manager->GetObject(3), nullptr);
}

TEST_F(ObjectManagerTest, PlayersAreFoundByTheirIndex) {
    RTSGameObject* gunner = manager->CreateInstance(manager->GetType("Gunner"));
    gunner->SetPlayer(Blue());
    EXPECT_EQ(gunner->player, 1);
    EXPECT_EQ(gunner->GetPlayer(), Blue());
    // This player has an index of its own, 3, but was never given to the manager. SetPlayer
    // therefore stores -1 and not the player's own number.
    RTSPlayer stranger(3, level.get());
    gunner->SetPlayer(&stranger);
    EXPECT_EQ(gunner->player, -1) << "a player the manager does not know";
    for (int index : {-1, 2, 99}) {
        // Writing the field directly goes around SetPlayer, so GetPlayer itself has to check the
        // range. Blue has index 1, which makes 2 the first value past the end.
        gunner->player = index;
        EXPECT_EQ(gunner->GetPlayer(), nullptr) << index;
    }
}

TEST_F(ObjectManagerTest, PlacedObjectsAreFiledUnderTheLeafOfTheirMiddleTileAndFoundOnEveryTile) {
    // The depot's tiles straddle the leaf border at x = 16; its middle tile (16, 5) is in leaf 1.
    RTSGameObject* depot = Place("Depot", 15, 4);
    RTSGameObject* gunner = Place("Gunner", 3, 3);
    // Comparing the whole list shows that the depot is filed exactly once. Leaf 0 below holds the
    // gunner alone, although the depot's tiles at x = 15 lie on that side of the border.
    EXPECT_EQ(level->leafObjects[1].objects, std::vector<RTSGameObject*>{depot});
    EXPECT_EQ(level->leafObjects[0].objects, std::vector<RTSGameObject*>{gunner});
    for (auto [x, y] : {std::pair{15, 4}, {16, 4}, {15, 5}, {16, 5}}) {
        EXPECT_EQ(level->FindTileObject(x, y), depot) << x << "," << y;
        EXPECT_TRUE(level->GetTileStatus(x, y));
    }
    EXPECT_EQ(level->FindTileObject(3, 3), gunner);
    // The depot covers x = 15 and 16, so 17 is the first free column beside it.
    EXPECT_EQ(level->FindTileObject(17, 4), nullptr);
    EXPECT_EQ(level->FindTileObject(4, 3), nullptr);
}

TEST_F(ObjectManagerTest, TheDeadAreAnnouncedInIdOrderAndDeletedAfterTheNotices) {
    RTSGameObject* a = Place("Dummy", 10, 10);
    RTSGameObject* b = Place("Dummy", 20, 10);
    RTSGameObject* c = Place("Dummy", 30, 10);
    RTSGameObject* survivor = Place("Dummy", 40, 10);
    // The ids are saved now because a, b and c are dangling pointers after the update.
    const unsigned int ids[] = {a->id, b->id, c->id};
    // Damaged out of order; the walk still goes by id.
    c->SetHealth(0);
    // Health below zero counts as dead just as zero does.
    a->SetHealth(-5);
    b->SetHealth(0);

    level->Update(0.02f);

    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].id, ids[i]);
        // Explosion first, then out of the leaf list and the grid, then the in-game notice.
        EXPECT_EQ(seen[i].explosionsAtIt, 1u) << i;
        EXPECT_FALSE(seen[i].stillInLeaf) << i;
        EXPECT_FALSE(seen[i].stillOnTile) << i;
        EXPECT_EQ(manager->GetObject(ids[i]), nullptr) << "deleted after its notices";
    }
    EXPECT_FALSE(level->GetTileStatus(10, 10));
    EXPECT_EQ(manager->GetNumObjects(), 1);
    EXPECT_EQ(manager->GetObject(survivor->id), survivor);
    EXPECT_EQ(level->FindTileObject(40, 10), survivor);
}

TEST_F(ObjectManagerTest, AnObjectThatLostItsHealthRunsOneMoreStepBeforeItIsReported) {
    RTSGameObject* dummy = Place("Dummy", 10, 10);
    dummy->SetHealth(0);
    // Nothing happens until the next walk reaches it.
    EXPECT_TRUE(seen.empty());
    // Replaces the notice from SetUp, so Record is not called here. Only the id in the pushed
    // entry carries meaning; the other values are fillers.
    InGameNotice::ObjectDestroyed = [](GameStateInGame*, RTSGameObject* object) {
        // The last step ran before the notice: its clock moved on.
        EXPECT_FLOAT_EQ(object->time_since_fire, 0.02f);
        deaths->push_back({object->id, false, false, 0});
    };
    level->Update(0.02f);
    ASSERT_EQ(seen.size(), 1u);
}

TEST_F(ObjectManagerTest, OverlappingObjectsKeepTheirSharedTilesWhenOneDies) {
    // The depot covers tiles 10 and 11 in both directions, so (11, 11) belongs to both objects.
    // Taking the dummy off the map must leave that tile to the depot.
    RTSGameObject* depot = Place("Depot", 10, 10);
    RTSGameObject* dummy = Place("Dummy", 11, 11);
    dummy->SetHealth(0);
    level->Update(0.02f);
    EXPECT_TRUE(level->GetTileStatus(11, 11));
    EXPECT_EQ(level->FindTileObject(11, 11), depot);
}

TEST_F(ObjectManagerTest, ADeathWithoutAnExplosionTypeStillGoesThroughEveryNotice) {
    UseParticleSettings(worldtest::kSettingsWithoutExplosion);
    RTSGameObject* dummy = Place("Dummy", 10, 10);
    unsigned int id = dummy->id;
    dummy->SetHealth(0);
    level->Update(0.02f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, id);
    EXPECT_FALSE(seen[0].stillOnTile);
    EXPECT_EQ(EffectCount(), 0u);
    EXPECT_EQ(log.Count("cPEType object 'Explosion' not found"), 1u);

    // Nor without any particle engine at all.
    delete level->particleEngine;
    // The level goes on being updated after this, so the pointer must not be left on the deleted
    // engine.
    level->particleEngine = nullptr;
    Place("Dummy", 12, 12)->SetHealth(0);
    level->Update(0.02f);
    // The list keeps growing over the test: one death with an engine, one without.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ObjectManagerTest, SelfDestructionTakesOnlyTypesThatMayAndBlastsTheNeighbours) {
    RTSGameObject* dummy = Place("Dummy", 10, 10);
    RTSGameObject* bomber = Place("Bomber", 11, 10);
    dummy->SelfDestruct();
    EXPECT_FALSE(dummy->IsSelfDestructRequested()) << "a Dummy may not blow itself up";
    bomber->SelfDestruct();
    ASSERT_TRUE(bomber->IsSelfDestructRequested());
    unsigned int bomberId = bomber->id;
    D3DXVECTOR3 blast = bomber->Pos();
    // Raises the point by half the bomber's height, the same spot that Record uses for a death's
    // explosion.
    blast.z -= 0.5f;

    level->Update(0.02f);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, bomberId);
    EXPECT_EQ(manager->GetObject(bomberId), nullptr);
    // One tile away from a blast of 400 (r = 2): 400 x (1 / 4 - 1).
    EXPECT_EQ(dummy->health, 1000 - 300);
    // The dummy has the lower id, so its own step came before the bomber's blast and the clock
    // reset by the hit has not moved on since.
    EXPECT_EQ(dummy->time_since_damage, 0.0f);
    EXPECT_EQ(EffectsAt(blast), 2u) << "the death's explosion and the blast's";
}

TEST_F(ObjectManagerTest, AnObjectKilledWhileItMeantToBlowItselfUpDiesWithoutTheBlast) {
    RTSGameObject* dummy = Place("Dummy", 10, 10);
    RTSGameObject* bomber = Place("Bomber", 11, 10);
    bomber->SelfDestruct();
    // Both ways to die are now pending for the same step. Lost health wins, so the neighbour below
    // keeps its full 1000.
    bomber->SetHealth(0);
    D3DXVECTOR3 blast = bomber->Pos();
    blast.z -= 0.5f;

    level->Update(0.02f);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(dummy->health, 1000);
    EXPECT_EQ(EffectsAt(blast), 1u) << "the death's explosion only";
}

TEST_F(ObjectManagerTest, DeletingAnObjectTheTableDoesNotHoldIsLogged) {
    RTSGameObject* dummy = manager->CreateInstance(manager->GetType("Dummy"));
    // Built on the stack and never entered in the table, so DeleteInstance has to look it up and
    // must not free it.
    RTSGameObject stranger(nullptr, manager->GetType("Dummy"), manager);
    EXPECT_TRUE(manager->DeleteInstance(&stranger) == manager->GetObjects().end());
    EXPECT_TRUE(log.Has("RTSGameObjectManager::DeleteInstance : object not found"));
    EXPECT_EQ(manager->GetObject(dummy->id), dummy);

    RTSGameObject* later = manager->CreateInstance(manager->GetType("Dummy"));
    // The returned iterator lets a loop delete while it walks the table. The dummy pointer is dead
    // from here on.
    auto next = manager->DeleteInstance(dummy);
    ASSERT_TRUE(next != manager->GetObjects().end());
    EXPECT_EQ(next->second, later) << "the walk goes on with the object after the deleted one";
}

TEST(ObjectAreaTest, SetAreaTakesItsCornersInEitherOrder) {
    RTSGameObject object(nullptr, 0, nullptr);
    // The arguments are two x values followed by two y values, not two points: 5 and 3 become X1 =
    // 3 and X2 = 5, 9 and 2 become Y1 = 2 and Y2 = 9.
    object.SetArea(5, 3, 9, 2);
    EXPECT_EQ(object.Area.X1, 3);
    EXPECT_EQ(object.Area.X2, 5);
    EXPECT_EQ(object.Area.Y1, 2);
    EXPECT_EQ(object.Area.Y2, 9);
}

TEST_F(ObjectManagerTest, HealthIsCappedAtTheTypesHitPointsButNotBelow) {
    RTSGameObject* gunner = manager->CreateInstance(manager->GetType("Gunner"));
    // A Gunner has 100 hit points, so 150 is cut to 100. -25 is stored as it is, with no floor at
    // zero.
    const struct {
        int set;
        int stored;
    } cases[] = {{150, 100}, {100, 100}, {40, 40}, {-25, -25}};
    for (const auto& c : cases) {
        gunner->SetHealth(c.set);
        EXPECT_EQ(gunner->health, c.stored) << c.set;
    }
}

}  // namespace
