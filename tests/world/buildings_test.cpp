// Buildings and mines: where a building may be placed and what placing does;
// construction paid and grown tick by tick; production from the queue, the
// unit brought out on the ring of tiles round the building; pausing; the
// mine's yield into bounded storage; and buildings without an owner.
#include "tests/world/player_fixture.h"

#include <tinyxml.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using playertest::PlayerTest;

// Helpers over the player fixture. The tests call the level's slow update themselves instead of
// letting play run, so the ticks they count, and the amounts paid or grown in them, are exact.
// Built gives a finished building and Build one just placed; many expectations below hang on which
// of the two is used.
class BuildingTest : public PlayerTest {
protected:
    // One 100 ms tick of every object, as the level's update gives it.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) level->LowFrequencyUpdate();
    }
    // A one-tile building of the other player, standing in the way.
    void Block(int x, int y) { ASSERT_NE(Built(blue, "Shed", x, y), nullptr) << x << "," << y; }
    // A finished factory, with the finished HQ it needs out of the way.
    RTSBuilding* Factory(int x, int y) {
        // The HQ is made only when red has none, so a test can call this after placing its own. At
        // (20, 25) it keeps clear of the ring round (10, 10) and of the HQs turned at (20, 20)
        // further down.
        if (red->GetObjectCount(Type("HQ"), red->owned_objects, false) == 0) Built(red, "HQ", 20, 25);
        return Built(red, "Factory", x, y);
    }
};

TEST_F(BuildingTest, PlacementIsRefusedOffTheMapOnWaterOnTakenTilesWithoutItsNeedsOrWithoutResource) {
    // The edges follow from the footprints. An HQ is 2 x 2, so at x = 30 it ends at 32, the map's
    // width, and at 31 it passes it. A factory is 3 x 2 and turned becomes 2 x 3, so y = 29 ends
    // at 32 and y = 30 at 33. At (9, 19) it covers x 9 to 11 and y 19 to 20, which takes in two
    // tiles of the HQ at (10, 20).
    const struct {
        const char* what;
        const char* type;
        int x, y, facing;
        float resource;
        bool withHQ;  // a finished HQ at (10, 20)
        bool placed;
    } cases[] = {
        {"on free dry ground", "HQ", 10, 10, 0, 1000, false, true},
        {"left of the map", "HQ", -1, 10, 0, 1000, false, false},
        {"above the map", "HQ", 10, -1, 0, 1000, false, false},
        {"touching the last column", "HQ", 30, 10, 0, 1000, false, true},
        {"passing the last column", "HQ", 31, 10, 0, 1000, false, false},
        {"passing the last row when turned", "Factory", 10, 30, 1, 1000, true, false},
        {"touching the last row when turned", "Factory", 10, 29, 1, 1000, true, true},
        {"a corner in the pond", "HQ", 26, 4, 0, 1000, false, false},
        {"beside the pond", "HQ", 25, 5, 0, 1000, false, true},
        {"without the HQ it needs", "Factory", 10, 10, 0, 1000, false, false},
        {"with the HQ it needs", "Factory", 10, 10, 0, 1000, true, true},
        {"on the HQ's tiles", "Factory", 9, 19, 0, 1000, true, false},
        {"with half a unit of resource", "HQ", 10, 10, 0, 0.5f, false, false},
        {"with one unit of resource", "HQ", 10, 10, 0, 1.0f, false, true},
        {"a unit type", "Walker", 10, 10, 0, 1000, false, false},
        {"a type number of no type", nullptr, 10, 10, 0, 1000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Enough to place the HQ with, whatever the case before left behind; the case's own amount
        // is set only after the HQ stands.
        red->resource = 1000;
        if (c.withHQ) {
            ASSERT_NE(Built(red, "HQ", 10, 20), nullptr);
        }
        red->resource = c.resource;
        const int objects = manager->GetNumObjects(), built = red->buildings_built;
        // The number of types is itself a number that no type has.
        const int type = c.type ? Type(c.type) : manager->GetNumTypes();
        EXPECT_EQ(red->RequestBeginBuild(type, c.x, c.y, c.facing), c.placed);
        EXPECT_EQ(manager->GetNumObjects(), objects + (c.placed ? 1 : 0));
        EXPECT_EQ(red->buildings_built, built + (c.placed ? 1 : 0));
        // The player must hold one unit for the request to be granted, yet nothing is taken: the
        // price is paid tick by tick during construction.
        EXPECT_EQ(red->resource, c.resource) << "placing is free";
        // Each case needs an empty map. The first object is fetched anew every time because
        // deleting it invalidates an iterator to it, and the level is told while the pointer is
        // still good.
        while (!manager->GetObjects().empty()) {
            RTSGameObject* o = manager->GetObjects().begin()->second;
            level->NotifyGameObjectDestroyed(o);
            manager->DeleteInstance(o);
        }
    }
}

TEST_F(BuildingTest, AnUnfinishedBuildingOfTheNeededTypeDoesNotCount) {
    ASSERT_NE(Build(red, "HQ", 10, 20), nullptr);
    // The table above places this same factory, with an HQ on the same tiles, when that HQ is
    // finished, so only its unfinished state can be the reason for the refusal here.
    EXPECT_EQ(Build(red, "Factory", 10, 10), nullptr);
    EXPECT_FALSE(red->DependenciesSatisfied(Type("Factory")));
    EXPECT_NE(Build(blue, "Shed", 20, 20), nullptr) << "a building without needs";
}

TEST_F(BuildingTest, APlacedBuildingTurnedAQuarterCoversItsTurnedFootprintAtOneHitPoint) {
    ASSERT_NE(Built(red, "HQ", 20, 20), nullptr);
    RTSBuilding* factory = Build(red, "Factory", 10, 10, 1);
    ASSERT_NE(factory, nullptr);
    // Area is half open: X2 and Y2 are the first column and row past the building. The 3 x 2
    // footprint turned once covers x 10 to 11 and y 10 to 12, and its centre is ((10 + 12) / 2,
    // (10 + 13) / 2) = (11, 11.5).
    EXPECT_EQ(factory->Area.X1, 10);
    EXPECT_EQ(factory->Area.X2, 12);
    EXPECT_EQ(factory->Area.Y1, 10);
    EXPECT_EQ(factory->Area.Y2, 13);
    EXPECT_FLOAT_EQ(factory->Pos().x, 11.0f);
    EXPECT_FLOAT_EQ(factory->Pos().y, 11.5f);
    EXPECT_LT(factory->Pos().z, 0.0f) << "set on the ground";
    EXPECT_EQ(factory->direction, 90.0f);
    EXPECT_EQ(factory->weapon_direction, 90.0f);
    EXPECT_EQ(factory->desired_weapon_direction, 90.0f);
    EXPECT_EQ(factory->facing_direction, 1);
    // Health and hpbuilt are separate counts. A placed building has one hit point that
    // construction did not give it, while hpbuilt starts from 0 and decides when the building is
    // finished.
    EXPECT_EQ(factory->health, 1);
    EXPECT_EQ(factory->hpbuilt, 0);
    EXPECT_FALSE(factory->ready);
    EXPECT_FALSE(factory->IsBuildComplete());
    EXPECT_TRUE(red->OwnsObject(factory));
    EXPECT_EQ(factory->GetPlayer(), red);
    for (int x = 10; x < 12; ++x)
        for (int y = 10; y < 13; ++y) EXPECT_EQ(level->FindTileObject(x, y), factory) << x << "," << y;
    // The tiles just past X2 and Y2 stay free.
    EXPECT_FALSE(level->GetTileStatus(12, 10));
    EXPECT_FALSE(level->GetTileStatus(10, 13));
}

TEST_F(BuildingTest, ConstructionPaysEachTickAndFinishesOnTheThirtyFourthAfterPaying170) {
    RTSBuilding* hq = Build(red, "HQ", 10, 10);
    ASSERT_NE(hq, nullptr);
    // Each HQ adds 500 to the player's own 1000.
    EXPECT_FLOAT_EQ(red->max_resource, 1500.0f) << "storage counts from the placing";
    std::vector<int> built;
    for (int tick = 1; tick <= 34; ++tick) {
        EXPECT_FALSE(hq->ready) << "before tick " << tick;
        Tick();
        built.push_back(hq->hpbuilt);
    }
    // The HQ has 100 hit points and grows 3 a tick: 33 ticks give 99, and the 34th adds only the
    // one still lacking.
    EXPECT_EQ(built[0], 3);
    EXPECT_EQ(built[32], 99);
    EXPECT_EQ(built[33], 100) << "the last tick adds 1";
    EXPECT_TRUE(hq->ready);
    EXPECT_TRUE(hq->IsBuildComplete());
    // The first hit point and the 100 grown would make 101; health stops at the type's full 100.
    EXPECT_EQ(hq->health, 100);
    // Every tick costs 5, the last one too although it adds a single point: 34 x 5 = 170.
    EXPECT_FLOAT_EQ(red->resource, 1000.0f - 170.0f);
    Tick(5);
    EXPECT_FLOAT_EQ(red->resource, 830.0f) << "a finished building pays nothing more";
}

// The shed's growth for one tick comes to less than a whole hit point. Without the least step of 1
// it would stay at 0 for good, still counted among the unfinished buildings.
TEST_F(BuildingTest, ABuildingOfLittleHealthAndLongBuildTimeGrowsAtLeastOneAndFinishes) {
    RTSBuilding* shed = Build(red, "Shed", 10, 10);
    ASSERT_NE(shed, nullptr);
    Tick(9);
    EXPECT_EQ(shed->hpbuilt, 9);
    EXPECT_FALSE(shed->ready);
    Tick();
    EXPECT_TRUE(shed->ready);
    EXPECT_EQ(shed->health, 10);
    EXPECT_EQ(red->GetNumUnfinishedBuildings(), 0);
    EXPECT_FLOAT_EQ(red->resource, 1000.0f - 10.0f) << "one unit a tick, ten ticks";
}

TEST_F(BuildingTest, APlayerWhoCannotPayStallsConstructionAndLosesNothing) {
    RTSBuilding* hq = Build(red, "HQ", 10, 10);
    ASSERT_NE(hq, nullptr);
    Tick(2);
    // Just short of the 5 that one tick of an HQ costs. A tick is paid whole or not at all, so
    // neither the store nor hpbuilt, at 6 after two ticks, moves until there is enough.
    red->resource = 4.5f;
    Tick(3);
    EXPECT_EQ(hq->hpbuilt, 6);
    EXPECT_FLOAT_EQ(red->resource, 4.5f);
    red->resource = 1000;
    Tick();
    EXPECT_EQ(hq->hpbuilt, 9);
}

TEST_F(BuildingTest, ABuildingDamagedUnderConstructionFinishesWithTheHealthItHasLeft) {
    RTSBuilding* hq = Build(red, "HQ", 10, 10);
    ASSERT_NE(hq, nullptr);
    Tick(10);
    // Ten ticks have grown 30, so health is 31 and falls to 11. The damage leaves hpbuilt at 30,
    // and construction still ends on its 34th tick.
    hq->SetHealth(hq->health - 20);
    ASSERT_EQ(hq->health, 11);
    Tick(24);
    EXPECT_TRUE(hq->ready);
    EXPECT_EQ(hq->hpbuilt, 100);
    // The remaining 24 ticks add 70 to both counts: 11 + 70 = 81.
    EXPECT_EQ(hq->health, 81) << "its first hit point, what it grew, less the damage";
}

TEST_F(BuildingTest, AQueueItemIsPaidForFortyTicksAndTheUnitMadeOnTheFortyFirst) {
    RTSBuilding* factory = Factory(10, 10);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(red->AddToQueue(factory, Type("Walker")));
    EXPECT_EQ(red->queued_units, 1);
    EXPECT_FLOAT_EQ(red->resource, 1000.0f) << "queueing is free";
    Tick(40);
    // Progress counts paid ticks, at 2 units each for a Walker. A fully paid item stays in the
    // queue until the next tick brings the unit out.
    EXPECT_EQ(factory->queue.front().progress, 40);
    EXPECT_FLOAT_EQ(red->resource, 1000.0f - 80.0f);
    EXPECT_EQ(red->GetNumUnits(), 0);
    Tick();
    EXPECT_TRUE(factory->queue.empty());
    ASSERT_EQ(red->GetNumUnits(), 1);
    RTSUnit* walker = UnitsOf(red).front();
    // The factory's Area ends at x = 13, so facing 0 looks at that column, and the middle of its
    // rows 10 to 12 is 11. The unit then stands at the centre of its tile, half a tile further on
    // each way.
    EXPECT_EQ(walker->Area.X1, 13) << "the middle of the side it faces";
    EXPECT_EQ(walker->Area.Y1, 11);
    EXPECT_FLOAT_EQ(walker->Pos().x, 13.5f);
    EXPECT_FLOAT_EQ(walker->Pos().y, 11.5f);
    EXPECT_EQ(walker->health, 100);
    EXPECT_EQ(walker->GetMode(), RTSUnit::IDLE);
    EXPECT_TRUE(walker->ready);
    EXPECT_EQ(red->queued_units, 0);
    EXPECT_EQ(red->units_built, 1);
}

TEST_F(BuildingTest, UnitsLeaveByEachFacingAndTakeTheRingInOrderRoundTheBuilding) {
    // A 3 x 2 footprint at (10, 10) is Area (10, 13, 10, 12); its ring runs
    // from the start tile down x = 13, left along y = 12, up x = 9, right
    // along y = 9 and down again.
    const std::vector<std::pair<int, int>> ring = {{13, 11}, {13, 12}, {12, 12}, {11, 12}, {10, 12}, {9, 12}, {9, 11},
                                                   {9, 10},  {9, 9},   {10, 9},  {11, 9},  {12, 9},  {13, 9}, {13, 10}};
    RTSBuilding* factory = Factory(10, 10);
    ASSERT_NE(factory, nullptr);
    // Each round puts a shed on the tile the last unit came out on, so the next unit has to take
    // the following one. The last round finds all 14 tiles taken.
    for (size_t blocked = 0; blocked <= ring.size(); ++blocked) {
        SCOPED_TRACE(blocked);
        if (blocked > 0) Block(ring[blocked - 1].first, ring[blocked - 1].second);
        const int before = red->GetNumUnits(), queued = red->queued_units;
        ASSERT_TRUE(red->AddToQueue(factory, Type("Gunner")));
        // A Gunner is paid for in 4 ticks, so with progress set to 4 a single tick brings it out.
        factory->queue.front().progress = 4;
        Tick();
        EXPECT_TRUE(factory->queue.empty()) << "the item leaves whatever became of it";
        EXPECT_EQ(red->queued_units, queued) << "and leaves the count";
        if (blocked == ring.size()) {
            EXPECT_EQ(red->GetNumUnits(), before) << "a building ringed in makes nothing";
            break;
        }
        ASSERT_EQ(red->GetNumUnits(), before + 1);
        RTSUnit* made = UnitsOf(red).back();
        EXPECT_EQ(std::make_pair(int(made->Area.X1), int(made->Area.Y1)), ring[blocked]);
        // The unit has to go, for the next round builds a shed on its tile.
        level->NotifyGameObjectDestroyed(made);
        manager->DeleteInstance(made);
    }

    // Start tiles for facings 1 to 3, written for an HQ at (10, 10) and moved by 10 below because
    // the HQ stands at (20, 20). On a side of two tiles the middle is the second one: 10 + 2 / 2 =
    // 11.
    const struct {
        int facing;
        int x, y;
    } starts[] = {{1, 11, 12}, {2, 9, 11}, {3, 11, 9}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.facing);
        RTSBuilding* turned = Built(red, "HQ", 20, 20, s.facing);
        ASSERT_NE(turned, nullptr);
        ASSERT_TRUE(red->AddToQueue(turned, Type("Walker")));
        turned->queue.front().progress = 40;
        Tick();
        RTSUnit* made = UnitsOf(red).back();
        const int expectedX = s.x + 10, expectedY = s.y + 10;
        EXPECT_EQ(made->Area.X1, expectedX);
        EXPECT_EQ(made->Area.Y1, expectedY);
        // Both are removed so that the next facing finds the same tiles free.
        for (RTSGameObject* o : {static_cast<RTSGameObject*>(made), static_cast<RTSGameObject*>(turned)}) {
            level->NotifyGameObjectDestroyed(o);
            manager->DeleteInstance(o);
        }
    }
}

TEST_F(BuildingTest, AUnitIsNeverBroughtOutOnWaterNorOffTheMap) {
    // An HQ against the pond faces it: its start tile (27, 3) is wet.
    RTSBuilding* hq = Built(red, "HQ", 25, 2);
    ASSERT_NE(hq, nullptr);
    ASSERT_TRUE(level->IsWaterTile(27, 3));
    ASSERT_TRUE(red->AddToQueue(hq, Type("Walker")));
    hq->queue.front().progress = 40;
    Tick();
    ASSERT_EQ(red->GetNumUnits(), 1);
    RTSUnit* walker = UnitsOf(red).front();
    EXPECT_FALSE(level->IsWaterTile(walker->Area.X1, walker->Area.Y1));
    // From (27, 3) the ring goes down to (27, 4), which is passed over too, and turns left along y
    // = 4 to (26, 4).
    EXPECT_EQ(walker->Area.X1, 26) << "the first dry tile on down the ring";
    EXPECT_EQ(walker->Area.Y1, 4);

    // At the map's corner the ring's tiles off the map are passed by.
    RTSBuilding* corner = Built(red, "HQ", 0, 0, 2);
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(red->AddToQueue(corner, Type("Walker")));
    corner->queue.front().progress = 40;
    Tick();
    ASSERT_EQ(red->GetNumUnits(), 2);
    RTSUnit* second = UnitsOf(red).back();
    // Facing 2 starts at (-1, 1). The ring climbs x = -1 and follows y = -1 as far as (2, -1), all
    // of it off the map, and first meets the map again at (2, 0).
    EXPECT_EQ(second->Area.X1, 2) << "up the left, along the top, down the right";
    EXPECT_EQ(second->Area.Y1, 0);
}

TEST_F(BuildingTest, TheQueueTakesTenItemsOfTypesTheBuildingMakes) {
    RTSBuilding* factory = Factory(10, 10);
    ASSERT_NE(factory, nullptr);
    EXPECT_FALSE(red->AddToQueue(factory, Type("HQ"))) << "not made by a factory";
    EXPECT_FALSE(red->AddToQueue(factory, Type("Raider")));
    EXPECT_FALSE(red->AddToQueue(nullptr, Type("Walker")));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(red->AddToQueue(factory, Type(i % 2 ? "Walker" : "Gunner"))) << i;
    EXPECT_FALSE(red->AddToQueue(factory, Type("Walker"))) << "the eleventh";
    // The four refused calls, with the HQ, the Raider, the null building and the eleventh item,
    // have left no trace in the queue or in the player's count.
    EXPECT_EQ(factory->queue.size(), 10u);
    EXPECT_EQ(red->queued_units, 10);
    EXPECT_FLOAT_EQ(red->resource, 1000.0f);
}

TEST_F(BuildingTest, APausedBuildingKeepsItsQueueButStillLooksForTargets) {
    RTSBuilding* factory = Factory(10, 10);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(red->AddToQueue(factory, Type("Gunner")));
    Tick(2);
    factory->paused = true;
    // Brought in only after the pause, so the factory can have found it only while paused.
    RTSUnit* raider = Unit(blue, "Raider", 10, 14);
    Tick(5);
    EXPECT_EQ(factory->queue.front().progress, 2);
    EXPECT_FLOAT_EQ(red->resource, 1000.0f - 2.0f);
    EXPECT_EQ(factory->GetTarget(), raider) << "it retargets while paused";
    factory->paused = false;
    Tick();
    EXPECT_EQ(factory->queue.front().progress, 3) << "it goes on where it stopped";
    // The fourth paid tick, then the one that brings the Gunner out.
    Tick(2);
    EXPECT_TRUE(factory->queue.empty());
    EXPECT_EQ(red->GetNumUnits(), 1);

    // A paused item that is paid for waits as well.
    ASSERT_TRUE(red->AddToQueue(factory, Type("Gunner")));
    // Fully paid, this item would come out on the next tick if the building were not paused.
    factory->queue.front().progress = 4;
    factory->paused = true;
    Tick(3);
    EXPECT_EQ(factory->queue.size(), 1u);
    EXPECT_TRUE(factory->paused);
    EXPECT_EQ(red->GetNumUnits(), 1);
}

TEST_F(BuildingTest, ProductionThatCannotBePaidWaitsAndLosesNothing) {
    RTSBuilding* factory = Factory(10, 10);
    ASSERT_TRUE(red->AddToQueue(factory, Type("Walker")));
    // Less than the 2 units a Walker costs each tick.
    red->resource = 1.5f;
    Tick(3);
    EXPECT_EQ(factory->queue.front().progress, 0);
    EXPECT_FLOAT_EQ(red->resource, 1.5f);
}

TEST_F(BuildingTest, AFinishedMineYieldsByItsRateAndTilesIntoStorageBoundedByTheLimit) {
    ASSERT_NE(Built(red, "HQ", 10, 10), nullptr);
    auto* mine = dynamic_cast<RTSMine*>(Build(red, "Mine", 4, 24));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->num_resource_tiles, 4) << "its tile and the column and row beside it";
    red->resource = 900;
    // Read after the mine is placed, since storage counts from the placing.
    const float limit = red->max_resource;
    Tick(4);
    EXPECT_FALSE(mine->IsBuildComplete());
    EXPECT_FLOAT_EQ(red->resource, 900.0f - 40.0f) << "an unfinished mine yields nothing";
    Tick();
    ASSERT_TRUE(mine->IsBuildComplete());
    // Five ticks of construction cost 10 each, and the four tiles together yield 1 a tick: 900 -
    // 50 + 1 = 851. Three more ticks make 854.
    EXPECT_FLOAT_EQ(red->resource, 900.0f - 50.0f + 1.0f) << "it yields in the tick it is finished";
    EXPECT_FLOAT_EQ(red->total_resource, 1.0f);
    Tick(3);
    EXPECT_FLOAT_EQ(red->resource, 854.0f);
    red->resource = limit - 0.25f;
    Tick();
    EXPECT_FLOAT_EQ(red->resource, limit) << "cut to the free storage";
    // Only what was stored counts as earned: four whole units, then the 0.25 there was room for.
    EXPECT_FLOAT_EQ(red->total_resource, 4.25f);

    auto* dry = dynamic_cast<RTSMine*>(Built(red, "Mine", 14, 24));
    ASSERT_NE(dry, nullptr);
    EXPECT_EQ(dry->num_resource_tiles, 0);
}

TEST_F(BuildingTest, BuildingsAndMinesWithoutAnOwnerNeitherPayNorYield) {
    RTSBuilding* factory = Factory(20, 10);
    RTSBuilding* shed = Build(red, "Shed", 10, 10);
    auto* mine = dynamic_cast<RTSMine*>(Built(red, "Mine", 4, 24));
    ASSERT_TRUE(shed && mine && factory);
    ASSERT_TRUE(red->AddToQueue(factory, Type("Walker")));
    factory->queue.front().progress = 40;
    // Only the number on each building changes; red's list of owned objects is left alone. Paying,
    // producing and yielding must therefore go by the building's own number. -1 stands for no
    // owner, and 7, used below, is a number no player here has.
    for (RTSBuilding* b : {shed, static_cast<RTSBuilding*>(mine), factory}) b->player = -1;
    const float resource = red->resource;
    Tick(5);
    EXPECT_EQ(shed->hpbuilt, 0);
    // The Walker is fully paid for and would have come out on the first tick; without an owner it
    // stays in the queue.
    EXPECT_EQ(factory->queue.size(), 1u);
    EXPECT_FLOAT_EQ(red->resource, resource);
    for (RTSBuilding* b : {shed, static_cast<RTSBuilding*>(mine), factory}) b->player = 7;
    Tick(5);
    EXPECT_FLOAT_EQ(red->resource, resource);
    EXPECT_EQ(red->GetNumUnits(), 0);
}

TEST_F(BuildingTest, LosingABuildingLowersTheLimitCutsTheStoreAndForgetsItsQueue) {
    ASSERT_NE(Built(red, "HQ", 20, 20), nullptr);
    RTSBuilding* hq = Built(red, "HQ", 10, 10);
    ASSERT_NE(hq, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(red->AddToQueue(hq, Type("Walker")));
    red->resource = 1900;
    ASSERT_FLOAT_EQ(red->max_resource, 2000.0f);
    // Kept because the building is deleted during the run, after which hq must not be used.
    const unsigned int id = hq->id;
    hq->SetHealth(0);
    Run(1);
    EXPECT_EQ(manager->GetObject(id), nullptr);
    // Two HQs gave 1000 + 2 x 500 = 2000. With one gone the limit is 1500, so 400 of the 1900 in
    // store are cut.
    EXPECT_FLOAT_EQ(red->max_resource, 1500.0f);
    EXPECT_FLOAT_EQ(red->resource, 1500.0f) << "what no longer fits is lost";
    EXPECT_EQ(red->queued_units, 0);
    EXPECT_EQ(red->GetNumBuildings(), 1);
}

}  // namespace

namespace {

TEST_F(BuildingTest, AFacingReadOutOfRangeIsTakenAsQuarterTurnsSoTheQueueStillProduces) {
    // An HQ at (10, 10) read facing 5 faces as 1 does: its unit leaves at
    // the middle of its side y = 12.
    const char* xml =
        "<RTSGameObjectManager><RTSBuilding facing_direction=\"5\" hpbuilt=\"100\">"
        "<Queue><QueueItem type=\"Walker\" health=\"40\" /></Queue>"
        "<RTSGameObject id=\"50\" ready=\"1\" player=\"0\" health=\"100\" type=\"HQ\">"
        "<Area X1=\"10\" X2=\"12\" Y1=\"10\" Y2=\"12\" /></RTSGameObject></RTSBuilding></RTSGameObjectManager>";
    // The item's health attribute holds its progress: 40 is a Walker paid in full, so one tick is
    // enough to bring it out.
    TiXmlDocument doc;
    doc.Parse(xml);
    manager->ReadFromXMLFile(doc.RootElement());
    RTSBuilding* hq = manager->GetBuilding(50);
    ASSERT_NE(hq, nullptr);
    // 5 is one full turn and a quarter, so 5 mod 4 = 1.
    EXPECT_EQ(hq->facing_direction, 1);
    // The text holds objects alone, so the player's side, its list of owned objects and its count
    // of queued units, is filled in by hand.
    red->owned_objects.insert(50);
    red->queued_units = 1;
    Tick();
    ASSERT_EQ(red->GetNumUnits(), 1);
    EXPECT_EQ(UnitsOf(red).front()->Area.X1, 11);
    EXPECT_EQ(UnitsOf(red).front()->Area.Y1, 12);
    EXPECT_EQ(red->queued_units, 0);
}

}  // namespace

namespace {

TEST_F(BuildingTest, AMineReadWithLessThanNoTilesYieldsNothingRatherThanDrainingItsOwner) {
    const char* xml =
        "<RTSGameObjectManager><RTSMine num_resource_tiles=\"-50\"><RTSBuilding hpbuilt=\"50\">"
        "<RTSGameObject id=\"60\" ready=\"1\" player=\"0\" health=\"50\" type=\"Mine\">"
        "<Area X1=\"4\" X2=\"5\" Y1=\"24\" Y2=\"25\" /></RTSGameObject></RTSBuilding></RTSMine></RTSGameObjectManager>";
    TiXmlDocument doc;
    doc.Parse(xml);
    manager->ReadFromXMLFile(doc.RootElement());
    auto* mine = dynamic_cast<RTSMine*>(manager->GetObject(60));
    ASSERT_NE(mine, nullptr);
    // Four tiles yield 1 a tick, so -50 taken as it stands would cost the owner 12.5 a tick, or
    // 37.5 over the three ticks below.
    EXPECT_EQ(mine->num_resource_tiles, 0) << "not recounted, but never below none";
    // The mine is finished and has an owner, so its lack of tiles is the only thing that keeps it
    // from yielding.
    red->owned_objects.insert(60);
    red->resource = 500;
    Tick(3);
    EXPECT_FLOAT_EQ(red->resource, 500.0f);
    EXPECT_FLOAT_EQ(red->total_resource, 0.0f);
}

}  // namespace
