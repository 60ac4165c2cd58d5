// The computer opponent's thinking: goal order and pacing, building and mine
// sites, production by level, the attack rules and their follow-up, and the
// world's notices.
#include "tests/world/ai/ai_fixture.h"

#include "platform/crt.h"

#include <cmath>

using namespace aitest;

namespace {

TEST_F(AIPlayerTest, TheFirstGoalThatFailsIsWorkedOnAtMostOncePerWaitOfTheWallClock) {
    MakePlayers();
    Build(ai, "AI HQ", 10, 10);
    const DWORD made = now;
    EXPECT_EQ(ai->lastActionTime, made);

    // The mine is the first goal that fails; 10240 ms are not enough.
    now = made + RTSAIPlayerBase::kActionInterval;
    ai->Think(1);
    EXPECT_EQ(Count("AI Mine"), 0);
    EXPECT_EQ(ai->lastActionTime, made);
    now += 1;
    ai->Think(1);
    EXPECT_EQ(Count("AI Mine"), 1);
    EXPECT_EQ(ai->lastActionTime, now);

    // The factory goal fails next, but the mine stands unfinished: the
    // action is refused and the wait restarts all the same.
    ThinkAfterWait();
    EXPECT_EQ(Count("AI Factory"), 0);
    EXPECT_EQ(ai->lastActionTime, now);
    RTSBuilding* mine = LastBuilding();
    mine->hpbuilt = mine->GetTypeInfo()->hp;
    mine->ready = true;
    ai->Think(1);
    EXPECT_EQ(Count("AI Factory"), 0) << "the wait is not over";
    ThinkAfterWait();
    EXPECT_EQ(Count("AI Factory"), 1);
    EXPECT_EQ(Count("AI Mine"), 1) << "a goal that holds is not worked on again";
}

TEST_F(AIPlayerTest, EveryGoalHoldingMeansNoActionAndAFirstFailingGoalWithoutATypeStopsTheWalk) {
    folder.Write("ai/script.xml",
                 Script(R"(<Goal class="number_of" type="primary_building" number="1" comparison="greater_equal" />)",
                        ""));
    MakePlayers();
    Build(ai, "AI HQ", 10, 10);
    const DWORD made = ai->lastActionTime;
    ThinkAfterWait();
    EXPECT_EQ(ai->lastActionTime, made);
    EXPECT_EQ(manager()->GetNumObjects(), 1);

    // unit_level3 names no type: nothing happens, later goals are not tried.
    ai->goals.insert(ai->goals.begin(), AIGoal{ai_words::kNumberOf, "unit_level3", AI_GREATER_EQUAL, 1});
    ai->goals.push_back(AIGoal{ai_words::kNumberOf, "mine", AI_GREATER_EQUAL, 1});
    ThinkAfterWait();
    EXPECT_EQ(ai->lastActionTime, made);
    EXPECT_EQ(Count("AI Mine"), 0);

    // A word outside the table still restarts the wait.
    ai->goals[0] = AIGoal{ai_words::kNumberOf, "painting", AI_GREATER_EQUAL, 1};
    ai->parameters["painting"] = "AI Factory";
    ThinkAfterWait();
    EXPECT_EQ(ai->lastActionTime, now);
    EXPECT_EQ(Count("AI Factory"), 0);
}

// The square the site search accepted for a building placed at its centre.
struct Square {
    int x1, y1, x2, y2;
};
Square SiteSquare(const RTSBuilding* building) {
    const TypeInfo* info = building->GetTypeInfo();
    const int side = (std::max(info->dimensions.x, info->dimensions.y) + 6) | 1;
    const int half = side / 2;
    return {building->Area.X1 - half, building->Area.Y1 - half, building->Area.X1 - half + side,
            building->Area.Y1 - half + side};
}

TEST_F(AIPlayerTest, BuildingSitesAreDryFreeSquaresWithoutEnergiumTowardLargerXAndYFromTheStart) {
    MakePlayers(36, 36);
    Build(ai, "AI HQ", 36, 36);  // right on the start tile
    for (unsigned int seed : {1u, 7u, 334u, 2024u}) {
        srand(seed);
        ASSERT_TRUE(ai->TryToConstructBuilding(Type("AI Factory"))) << seed;
        RTSBuilding* factory = LastBuilding();
        const Square s = SiteSquare(factory);
        const auto u = [](int v) { return static_cast<unsigned short>(v); };
        EXPECT_GE(s.x1, 36 - 4);
        EXPECT_GE(s.y1, 36 - 4);
        EXPECT_TRUE(level->IsDryArea(u(s.x1), u(s.x2), u(s.y1), u(s.y2), nullptr));
        EXPECT_EQ(level->CountResourceTilesInArea(u(s.x1), u(s.x2), u(s.y1), u(s.y2)), 0) << "Energium at 40 .. 43";
        level->RemoveObject(factory);
        EXPECT_FALSE(level->GetAreaTileStatus(u(s.x1), u(s.x2), u(s.y1), u(s.y2))) << "the HQ's tiles are outside";
        level->AddObject(factory);
        level->RemoveObject(factory);
        manager()->DeleteInstance(factory);
    }
}

TEST_F(AIPlayerTest, ASiteSearchWithNoSquareInReachGivesUpWithALogLine) {
    // Next to the low edges every square of radius 0 lies off the map, which
    // does not widen the search: it would draw for ever.
    MakePlayers(1, 1);
    EXPECT_FALSE(ai->TryToConstructBuilding(Type("AI HQ")));
    EXPECT_EQ(log.Count("RTSAIPlayerBase::TryToConstructBuilding : no site for 'AI HQ' near (1, 1)"), 1u);
    EXPECT_EQ(Count("AI HQ"), 0);

    // A type wider than the map (read from a unit-definition file) has no site.
    ai->startX = ai->startY = 20;
    TypeInfo* wide = manager()->GetInfo(Type("AI Factory"));
    wide->dimensions.x = 1 << 30;
    EXPECT_FALSE(ai->TryToConstructBuilding(Type("AI Factory")));
    wide->dimensions.x = 3;

    // A building unfinished, or an empty store: no search at all.
    ai->startX = ai->startY = 20;
    ai->resource = 0.5f;
    EXPECT_FALSE(ai->TryToConstructBuilding(Type("AI HQ")));
    ai->resource = 1.0f;
    ASSERT_TRUE(ai->TryToConstructBuilding(Type("AI HQ")));
    EXPECT_FALSE(ai->TryToConstructBuilding(Type("AI Factory")));
    EXPECT_FALSE(ai->TryToConstructMine());
}

TEST_F(AIPlayerTest, TwoZeroDrawsGiveNoDirectionAndTheSquareAtTheStart) {
    MakePlayers(20, 20);
    unsigned int seed = 0;
    ASSERT_TRUE(SeedForDraws({0, 0}, &seed));
    srand(seed);
    ASSERT_TRUE(ai->TryToConstructBuilding(Type("AI HQ")));
    const RTSBuilding* hq = LastBuilding();
    EXPECT_EQ(hq->Area.X1, 20);
    EXPECT_EQ(hq->Area.Y1, 20);
}

TEST_F(AIPlayerTest, MinesGoToTheFreeDryResourceLocationNearestTheStart) {
    MakePlayers(50, 50);
    ASSERT_FALSE(level->resourceLocations.empty());
    Build(ai, "AI HQ", 50, 50);
    ASSERT_TRUE(ai->TryToConstructMine());
    RTSBuilding* mine = LastBuilding();
    // The nearest of the locations is (42, 42) or (44, 44): locations are
    // even tiles with Energium in their 3 x 3 tiles, and (44, 44) is nearest.
    long long best = -1;
    POINT nearest{};
    for (const POINT& p : level->resourceLocations) {
        const long long d = (50LL - p.x) * (50 - p.x) + (50LL - p.y) * (50 - p.y);
        if (best < 0 || d < best) {
            best = d;
            nearest = p;
        }
    }
    EXPECT_EQ(mine->Area.X1, nearest.x);
    EXPECT_EQ(mine->Area.Y1, nearest.y);
    EXPECT_GT(dynamic_cast<RTSMine*>(mine)->num_resource_tiles, 0);

    // The next one goes to another location; without a mine parameter none.
    mine->hpbuilt = mine->GetTypeInfo()->hp;
    mine->ready = true;
    ASSERT_TRUE(ai->TryToConstructMine());
    EXPECT_FALSE(LastBuilding()->Area.X1 == nearest.x && LastBuilding()->Area.Y1 == nearest.y);
    LastBuilding()->ready = true;
    LastBuilding()->hpbuilt = 100;
    ai->parameters.erase("mine");
    EXPECT_FALSE(ai->TryToConstructMine());
}

TEST_F(AIPlayerTest, UnitsAreQueuedAtARandomProducerOnlyWhenItsQueueIsEmptyAndTheDrawNeverPassesTheLast) {
    MakePlayers();
    Build(ai, "AI HQ", 10, 10);
    RTSBuilding* first = Build(ai, "AI Factory", 20, 10);
    RTSBuilding* second = Build(ai, "AI Factory", 30, 20);
    EXPECT_FALSE(ai->TryToConstructUnit(Type("Base"))) << "no producer";

    // A draw of 32767 over two producers picks the second, never a third.
    unsigned int seed = 0;
    ASSERT_TRUE(SeedForDraws({32767}, &seed));
    srand(seed);
    ASSERT_TRUE(ai->TryToConstructUnit(Type("AI Tank")));
    EXPECT_TRUE(first->queue.empty());
    ASSERT_EQ(second->queue.size(), 1u);
    // The busy one drawn again: refused, though the other is free.
    srand(seed);
    EXPECT_FALSE(ai->TryToConstructUnit(Type("AI Tank")));
    EXPECT_TRUE(first->queue.empty());
    ASSERT_TRUE(SeedForDraws({0}, &seed));
    srand(seed);
    EXPECT_TRUE(ai->TryToConstructUnit(Type("AI Tank")));
    EXPECT_EQ(first->queue.size(), 1u);
}

TEST_F(AIPlayerTest, UnitGoalsProduceByLevelAtTheTypesProducer) {
    folder.Write("ai/script.xml", Script(R"(
  <Goal class="number_of_idle" type="unit_level1" number="1" comparison="greater_equal" />
  <Goal class="number_of_idle" type="unit_level2" number="1" comparison="greater_equal" />)",
                                         ""));
    MakePlayers();
    RTSBuilding* hq = Build(ai, "AI HQ", 10, 10);
    RTSBuilding* factory = Build(ai, "AI Factory", 20, 10);
    ThinkAfterWait();
    ASSERT_EQ(hq->queue.size(), 1u);
    EXPECT_EQ(hq->queue[0].type, Type("AI Grunt"));
    EXPECT_TRUE(factory->queue.empty()) << "level 2 waits while level 1 fails";
    Unit(ai, "AI Grunt", 5, 5);
    ThinkAfterWait();
    ASSERT_EQ(factory->queue.size(), 1u);
    EXPECT_EQ(factory->queue[0].type, Type("AI Tank"));
}

TEST_F(AIPlayerTest, AnAttackRuleSendsTheSmallestIdleIdsAgainstTheNearestBuildingAndFiresAgainWhenEnoughGather) {
    MakePlayers(40, 40);
    Build(human, "Base", 5, 5);
    RTSBuilding* near = Build(human, "Base", 20, 20);
    std::vector<RTSUnit*> units;
    for (int i = 0; i < 4; ++i) units.push_back(Unit(ai, "AI Grunt", 40 + i, 40));
    ai->ParseGameRules();
    EXPECT_TRUE(ai->attackUnits.empty()) << "four idle are not five";
    units.push_back(Unit(ai, "AI Grunt", 44, 40));
    ai->ParseGameRules();
    ASSERT_EQ(ai->attackUnits.size(), 3u);
    EXPECT_EQ(ai->idleUnits.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ai->attackUnits.count(units[static_cast<size_t>(i)]->id));
        EXPECT_EQ(units[static_cast<size_t>(i)]->GetMode(), RTSUnit::ATTACK_MOVE);
        POINT destination{};
        ASSERT_TRUE(level->pathFinder.GetPathDestination(units[static_cast<size_t>(i)], &destination));
        EXPECT_LE(std::abs(destination.x - 21) + std::abs(destination.y - 21), 4) << "toward the nearer base";
    }
    EXPECT_EQ(units[3]->GetMode(), RTSUnit::IDLE);
    (void)near;

    // With only four idle the rule waits; with two idle and num_units 3 both go.
    for (int i = 0; i < 2; ++i) Unit(ai, "AI Grunt", 40 + i, 42);
    ai->ParseGameRules();
    EXPECT_EQ(ai->idleUnits.size(), 4u);
    ai->rules[0].condition.number = 2;
    ai->ParseGameRules();
    EXPECT_EQ(ai->idleUnits.size(), 1u);
    ai->ParseGameRules();
    ai->rules[0].condition.number = 1;
    ai->ParseGameRules();
    EXPECT_TRUE(ai->idleUnits.empty());
    EXPECT_EQ(ai->attackUnits.size(), 7u);
}

TEST_F(AIPlayerTest, AttackersWithoutATargetGoForTheFirstPlayersObjectNearestThem) {
    MakePlayers(40, 40);
    Build(human, "Base", 5, 40);
    Build(human, "Base", 50, 5);
    RTSUnit* west = Unit(ai, "AI Grunt", 10, 40);
    RTSUnit* east = Unit(ai, "AI Grunt", 50, 12);
    ai->idleUnits.clear();
    ai->attackUnits = {west->id, east->id};
    RTSUnit* busy = Unit(ai, "AI Tank", 30, 30);
    ai->idleUnits.clear();
    ai->attackUnits.insert(busy->id);
    busy->SetTarget(west);  // anything counts as a target
    ai->FollowUpAttacks();
    POINT d{};
    ASSERT_TRUE(level->pathFinder.GetPathDestination(west, &d));
    EXPECT_LE(std::abs(d.x - 6) + std::abs(d.y - 41), 4);
    ASSERT_TRUE(level->pathFinder.GetPathDestination(east, &d));
    EXPECT_LE(std::abs(d.x - 51) + std::abs(d.y - 6), 4);
    EXPECT_EQ(west->GetMode(), RTSUnit::ATTACK_MOVE);
    EXPECT_FALSE(level->pathFinder.GetPathDestination(busy, &d));
}

TEST_F(AIPlayerTest, NoticesKeepTheIdleAndAttackingUnitsAndALostBuildingRestartsTheWait) {
    MakePlayers();
    RTSBuilding* hq = Build(ai, "AI HQ", 10, 10);
    RTSBuilding* base = Build(human, "Base", 30, 30);
    EXPECT_TRUE(ai->idleUnits.empty()) << "buildings are not idle units";
    RTSUnit* a = Unit(ai, "AI Grunt", 20, 20);
    RTSUnit* b = Unit(ai, "AI Grunt", 21, 20);
    EXPECT_EQ(ai->idleUnits, (std::set<unsigned int>{a->id, b->id}));
    ai->idleUnits.erase(b->id);
    ai->attackUnits.insert(b->id);

    now += 5000;
    level->NotifyGameObjectDestroyed(base);  // not its own: nothing at all
    EXPECT_NE(ai->lastActionTime, now);
    level->NotifyGameObjectDestroyed(a);
    level->NotifyGameObjectDestroyed(b);
    EXPECT_TRUE(ai->idleUnits.empty());
    EXPECT_TRUE(ai->attackUnits.empty());
    EXPECT_NE(ai->lastActionTime, now) << "a lost unit does not restart the wait";
    EXPECT_FALSE(ai->OwnsObject(a));
    level->NotifyGameObjectDestroyed(hq);
    EXPECT_EQ(ai->lastActionTime, now);
}

TEST_F(AIPlayerTest, IdsThatNameNoUnitOfItsOwnAreForgottenBeforeTheyAreUsed) {
    // 5000 names nothing; the HQ will take id 1, a building and no unit, and
    // the first player's unit id 2.
    MakePlayers(40, 40,
                R"(<IdleUnit id="5000" /><IdleUnit id="1" /><IdleUnit id="2" /><IdleUnit id="-3" />)"
                R"(<AttackUnit id="4000" />)");
    EXPECT_EQ(ai->idleUnits, (std::set<unsigned int>{1, 2, 5000}));
    Build(ai, "AI HQ", 40, 40);
    RTSUnit* theirs = Unit(human, "AI Grunt", 6, 9);
    ASSERT_EQ(theirs->id, 2u);
    Build(human, "Base", 5, 5);
    for (int i = 0; i < 5; ++i) Unit(ai, "AI Grunt", 30 + i, 30);
    ai->rules[0].condition.number = 1;
    ai->Think(1);
    for (const char* id : {"5000", "1", "2", "4000"})
        EXPECT_TRUE(
            log.Has(std::string("RTSAIPlayerBase::Think : id ") + id + " names no unit of this player; forgotten"));
    EXPECT_EQ(ai->attackUnits.size(), 3u);
    EXPECT_EQ(ai->idleUnits.size(), 2u);
    for (unsigned int id : ai->attackUnits) EXPECT_TRUE(ai->OwnsObject(manager()->GetUnit(id)));
    EXPECT_EQ(theirs->GetMode(), RTSUnit::IDLE) << "another player's unit takes no orders";
}

}  // namespace
