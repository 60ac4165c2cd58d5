// Units by their modes, stepped as the game steps them: what each mode does
// over a few low-frequency ticks, how a unit steers toward its next tile,
// and how a path order ends.
#include "tests/world/unit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace unittest;

namespace {

using Tile = std::pair<int, int>;

// The scenario lambdas reach the fixture through a UnitModes reference, and a test class derived
// from UnitModes may not touch protected members of UnitTest that way. The public
// using-declarations open just the names the tables need.
class UnitModes : public UnitTest {
public:
    // For the scenario tables.
    using UnitTest::Blue;
    using UnitTest::Red;
    using UnitTest::Building;
    using UnitTest::paths;
    using UnitTest::Speed;
    using UnitTest::Unit;

    // An order to (x, y) started in the mode, as the move and patrol commands give it.
    void Order(RTSUnit* unit, int mode, unsigned short x, unsigned short y, bool repeat = false) {
        // A failed assertion here leaves only this helper, not the calling test. The unit then has
        // no started order and keeps the mode it had, so the checks that follow fail as well.
        ASSERT_TRUE(paths->GeneratePath(unit, x, y));
        paths->Activate(unit);
        unit->SetMode(mode);
        paths->Repeat(unit, repeat);
    }

    // The casts cut off the fraction, so tile 5 covers positions from 5.0 up to but not including
    // 6.0, and a unit placed on it stands at 5.5.
    Tile TileOf(RTSUnit* unit) { return {static_cast<int>(unit->Pos().x), static_cast<int>(unit->Pos().y)}; }

    // Measured between centres and in all three axes, so a difference in z counts too. The
    // difference needs a named local because D3DXVec3Length takes a pointer.
    float Distance(RTSGameObject* a, RTSGameObject* b) {
        D3DXVECTOR3 d = a->Pos() - b->Pos();
        return D3DXVec3Length(&d);
    }

    // A gunner on (5, 9) in the mode, its target on (8, 9) within range and
    // a wall on (7, 9) between them.
    RTSUnit* TargetBehindAWall(int mode) {
        // The target stands 3 tiles away, within the gunner's range of 5, so distance alone gives
        // no reason to move. Whatever the unit does differently here comes from the line of sight.
        RTSGameObject* target = Building("Wall", 8, 9, Blue());
        Building("Wall", 7, 9, Blue());
        RTSUnit* unit = Unit("Gunner", 5, 9, Red());
        unit->SetMode(mode);
        unit->SetTarget(target);
        return unit;
    }

    // Asks about the target the unit has now, from where both stand now, so the answer can change
    // as the unit walks.
    bool Sees(RTSUnit* unit) { return level->HasLineOfSight(unit, unit->GetTarget()); }

    // Sums both lists, so a projectile is counted whichever of the two holds it when the scenario
    // ends.
    size_t ShotsFired() const { return level->activeProjectiles.size() + level->freeProjectiles.size(); }
};

// One row of the table: setUp runs on a fresh level, the world is stepped, then mode is compared
// and check is called. An assertion that fails inside a lambda ends that lambda only, and the next
// scenario still runs.
struct Scenario {
    const char* name;
    // Places what the scenario needs and gives back the unit watched.
    std::function<RTSUnit*(UnitModes&)> setUp;
    // World steps of 0.02 s, not ticks. The first step holds a 100 ms update, so a value of 1
    // shows the outcome of exactly one decision.
    int steps;
    // A plain int, so that a row can also expect a value that is no named mode.
    int mode;
    // What the watched unit ends with.
    std::function<void(UnitModes&, RTSUnit*)> check;
};

TEST_F(UnitModes, EachModeDecidesAsItShould) {
    const Scenario scenarios[] = {
        {"idle with no enemy in sight stands and turns to 90 degrees",
         [](UnitModes& t) {
             RTSUnit* u = t.Unit("Walker", 5, 5);
             // A leftover velocity that idling has to clear. Kept for 60 steps it would carry the
             // unit 0.6 tile, from 5.5 to 6.1, and out of its tile.
             u->SetVelocity(0.5f, 0, 0);
             return u;
         },
         60, RTSUnit::IDLE,
         [](UnitModes& t, RTSUnit* u) {
             // The body turns 90 degrees a second, so a quarter turn from 0 takes 50 steps and the
             // other 10 are spare. The comparison can be exact because a turn ends on the heading
             // itself.
             EXPECT_EQ(u->direction, 90.0f);
             EXPECT_EQ(t.Speed(u), 0.0f);
             EXPECT_EQ(t.TileOf(u), Tile(5, 5));
         }},
        {"idle with an enemy in sight engages it",
         [](UnitModes& t) {
             t.Unit("Walker", 8, 5, t.Blue());
             // The enemy is 3 tiles off, well within the gunner's sight of 8. One step stops the
             // scenario right after idle gives way to engage, before a second tick can decide
             // anything further.
             return t.Unit("Gunner", 5, 5, t.Red());
         },
         1, RTSUnit::ENGAGE,
         [](UnitModes& t, RTSUnit* u) {
             ASSERT_NE(u->GetTarget(), nullptr);
             EXPECT_EQ(t.TileOf(dynamic_cast<RTSUnit*>(u->GetTarget())), Tile(8, 5));
         }},
        {"a move follows its path, engages at the end and, with no enemy, goes idle",
         [](UnitModes& t) {
             RTSUnit* u = t.Unit("Walker", 2, 8);
             // Four tiles at one tile per second take about 200 steps. The remaining 100 leave
             // room for the ticks in which the unit passes through engage to idle.
             t.Order(u, RTSUnit::MOVE, 6, 8);
             return u;
         },
         300, RTSUnit::IDLE,
         [](UnitModes& t, RTSUnit* u) {
             EXPECT_EQ(t.TileOf(u), Tile(6, 8));
             EXPECT_EQ(t.paths->FindPathLocation(u), nullptr);
             EXPECT_EQ(t.Speed(u), 0.0f);
         }},
        {"a patrol goes to and fro while no enemy shows",
         [](UnitModes& t) {
             RTSUnit* u = t.Unit("Walker", 2, 12);
             // One way is 3 tiles, about 150 steps, so 400 steps take the unit past the end of its
             // path more than once. A cursor that is still there shows the order did not end; x is
             // left unchecked because it depends on the timing.
             t.Order(u, RTSUnit::PATROL, 5, 12, true);
             return u;
         },
         400, RTSUnit::PATROL,
         [](UnitModes& t, RTSUnit* u) {
             ASSERT_NE(t.paths->FindPathLocation(u), nullptr);
             EXPECT_EQ(t.TileOf(u).second, 12);
         }},
        {"a patrol that sees an enemy engages it, pursues and attacks",
         [](UnitModes& t) {
             // The wall is 10 tiles from the start, beyond the sight of 8, but only 7 from the
             // patrol's far end. The unit therefore has to begin its patrol before it can notice
             // the wall.
             t.Building("Wall", 12, 12, t.Blue());
             RTSUnit* u = t.Unit("Gunner", 2, 12, t.Red());
             t.Order(u, RTSUnit::PATROL, 5, 12, true);
             return u;
         },
         400, RTSUnit::ATTACK,
         [](UnitModes& t, RTSUnit* u) {
             ASSERT_NE(u->GetTarget(), nullptr);
             EXPECT_EQ(u->GetTarget()->Pos().x, 12.5f);
             // Pursuit ends at range - 1, which is 4. The unit may coast up to one 100 ms tick
             // more at one tile per second, 0.1 tile, and the bound leaves a little slack.
             EXPECT_LE(t.Distance(u, u->GetTarget()), 4.2f);
         }},
        {"attack stands and faces a target in range and fires",
         [](UnitModes& t) {
             RTSGameObject* wall = t.Building("Wall", 8, 14, t.Blue());
             RTSUnit* u = t.Unit("Gunner", 5, 12, t.Red());
             u->SetMode(RTSUnit::ATTACK);
             u->SetTarget(wall);
             u->SetVelocity(0.5f, 0, 0);
             return u;
         },
         100, RTSUnit::ATTACK,
         [](UnitModes& t, RTSUnit* u) {
             EXPECT_EQ(t.Speed(u), 0.0f);
             EXPECT_EQ(t.TileOf(u), Tile(5, 12));
             // The wall lies 3 tiles along x and 2 along y from the unit, so the heading is
             // atan2(2, 3), about 33.7 degrees. The factor turns radians into degrees. At 90
             // degrees a second the turn is over in about 19 of the 100 steps.
             EXPECT_NEAR(u->direction, std::atan2(2.0, 3.0) * 57.29577791868205, 1e-3);
             EXPECT_GT(t.ShotsFired(), 0u);
         }},
        {"attack on a target out of range pursues it and attacks again within range - 1",
         [](UnitModes& t) {
             // From 12 tiles away the unit must walk about 8 to come within 4, some 400 steps, so
             // 600 leave time to stop. Row 24 is dry up to x 18, so the pond is not in the way.
             RTSGameObject* wall = t.Building("Wall", 14, 24, t.Blue());
             RTSUnit* u = t.Unit("Gunner", 2, 24, t.Red());
             u->SetMode(RTSUnit::ATTACK);
             u->SetTarget(wall);
             return u;
         },
         600, RTSUnit::ATTACK,
         [](UnitModes& t, RTSUnit* u) {
             EXPECT_LE(t.Distance(u, u->GetTarget()), 4.2f) << "stopped within range - 1 and a tick's coast";
             EXPECT_EQ(t.Speed(u), 0.0f);
         }},
        {"attack on a target in range but hidden behind a building pursues it",
         [](UnitModes& t) { return t.TargetBehindAWall(RTSUnit::ATTACK); },
         1, RTSUnit::PURSUE,
         [](UnitModes& t, RTSUnit* u) {
             // The change to pursue must keep the target, or the unit would have nothing to walk
             // to.
             ASSERT_NE(u->GetTarget(), nullptr);
             EXPECT_FALSE(t.Sees(u));
         }},
        {"a pursuer in range of a hidden target walks until it sees it, then attacks",
         [](UnitModes& t) { return t.TargetBehindAWall(RTSUnit::PURSUE); },
         200, RTSUnit::ATTACK,
         [](UnitModes& t, RTSUnit* u) {
             EXPECT_NE(t.TileOf(u), Tile(5, 9)) << "it did not attack from where it stood";
             EXPECT_TRUE(t.Sees(u));
             EXPECT_EQ(t.Speed(u), 0.0f);
         }},
        {"a pursuer without a target goes idle",
         [](UnitModes& t) {
             RTSUnit* u = t.Unit("Gunner", 5, 5, t.Red());
             u->SetMode(RTSUnit::PURSUE);
             return u;
         },
         1, RTSUnit::IDLE, [](UnitModes&, RTSUnit*) {}},
        {"a pursuer that finds no way stands instead of drifting on",
         [](UnitModes& t) {
             // The island is a single tile with water all round, so no tile beside the wall can be
             // reached on foot.
             RTSGameObject* wall = t.Building("Wall", 25, 25, t.Blue());  // on the island
             RTSUnit* u = t.Unit("Gunner", 14, 25, t.Red());
             u->SetMode(RTSUnit::PURSUE);
             u->SetTarget(wall);
             u->SetVelocity(0.5f, 0, 0);
             return u;
         },
         50, RTSUnit::PURSUE,
         [](UnitModes& t, RTSUnit* u) {
             EXPECT_EQ(t.Speed(u), 0.0f);
             // The tick comes before the movement in the first step, so the velocity must be
             // cleared in that very tick. Even one step of drift would add 0.01 tile and break
             // this tolerance.
             EXPECT_NEAR(u->Pos().x, 14.5f, 1e-6f);
             EXPECT_EQ(t.paths->FindPathLocation(u), nullptr);
         }},
        {"engage takes the best enemy in sight, a unit before a building",
         [](UnitModes& t) {
             RTSGameObject* wall = t.Building("Wall", 4, 18, t.Blue());
             // Six tiles away: inside the sight of 8 but outside the range of 5. Engage must drop
             // the wall next to the unit for this walker, and then has to pursue rather than
             // attack.
             t.Unit("Walker", 11, 18, t.Blue());
             RTSUnit* u = t.Unit("Gunner", 5, 18, t.Red());
             u->SetMode(RTSUnit::ENGAGE);
             u->SetTarget(wall);
             return u;
         },
         1, RTSUnit::PURSUE,
         [](UnitModes& t, RTSUnit* u) {
             ASSERT_NE(u->GetTarget(), nullptr);
             EXPECT_EQ(t.TileOf(dynamic_cast<RTSUnit*>(u->GetTarget())), Tile(11, 18)) << "out of range: pursued";
         }},
        {"a mode read from a file outside 0 .. 6 decides nothing, yet the unit fires",
         [](UnitModes& t) {
             RTSGameObject* wall = t.Building("Wall", 8, 5, t.Blue());
             RTSUnit* u = t.Unit("Gunner", 5, 5, t.Red());
             // Written straight to the field, as a loaded value would be, instead of going through
             // SetMode.
             u->mode = 9;
             u->SetTarget(wall);
             return u;
         },
         50, 9,
         [](UnitModes& t, RTSUnit* u) {
             EXPECT_EQ(u->GetTarget()->Pos().x, 8.5f);
             EXPECT_GT(t.ShotsFired(), 0u);
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Each scenario on a level of its own.
        TearDown();
        // The framework has already set up one level before the body runs, so each round first
        // tears down the current one. The last level is left for the framework's own teardown.
        SetUp();
        // The counter belongs to the test object and outlives the level. Without the reset a
        // one-step scenario could start between two ticks and see no decision at all.
        stepCount = 0;
        RTSUnit* unit = s.setUp(*this);
        ASSERT_NE(unit, nullptr);
        Run(s.steps);
        EXPECT_EQ(unit->GetMode(), s.mode);
        s.check(*this, unit);
    }
}

TEST_F(UnitModes, SpeedShrinksWithTheHeadingGapAndIsNoneAtSixtyDegrees) {
    // Speed is 1 - gap / 60 with the gap taken as the shortest turn, and zero from 60 degrees on:
    // 45 gives 0.25. Headings outside the half circle must wrap first: 330 is -30 and -690 is 30,
    // so both give 0.5.
    const struct {
        float heading;  // the body's; the way ahead is at 0 degrees
        float speed;    // tiles per second; the type's top speed is 1
    } cases[] = {
        {0.0f, 1.0f}, {30.0f, 0.5f}, {-30.0f, 0.5f}, {45.0f, 0.25f}, {330.0f, 0.5f},
        {-690.0f, 0.5f}, {59.0f, 1.0f / 60.0f}, {60.0f, 0.0f}, {90.0f, 0.0f}, {180.0f, 0.0f},
    };
    RTSUnit* unit = Unit("Walker", 5, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        MoveTo(unit, 5.5f, 16.5f);
        Order(unit, RTSUnit::MOVE, 9, 16);
        // Both headings are set so that no earlier turn is pending. Only the low-frequency update
        // is called afterwards, so the body does not turn before the speed is read.
        unit->direction = unit->desired_direction = c.heading;
        unit->LowFrequencyUpdate();
        EXPECT_EQ(unit->desired_direction, 0.0f);
        EXPECT_NEAR(Speed(unit), c.speed, 1e-5f);
        POINT next{};
        ASSERT_TRUE(unit->GetNextTile(next));
        EXPECT_EQ(Tile(next.x, next.y), Tile(6, 16));
    }
}

TEST_F(UnitModes, AUnitWaitingForAHeldTileStandsWhileItTurns) {
    RTSUnit* unit = Unit("Walker", 5, 16);
    Order(unit, RTSUnit::MOVE, 9, 16);
    // Placed after the path was made, so the path still leads straight through this tile instead
    // of round it.
    RTSUnit* ahead = Unit("Walker", 6, 16);
    ahead->SetNextTile(7, 17);  // walking on, so the unit waits behind it
    unit->LowFrequencyUpdate();
    POINT next{};
    // The tile ahead stays the unit's next tile although it may not enter yet; only the speed
    // drops to zero.
    ASSERT_TRUE(unit->GetNextTile(next));
    EXPECT_EQ(Tile(next.x, next.y), Tile(6, 16));
    EXPECT_EQ(Speed(unit), 0.0f);
}

TEST_F(UnitModes, TheBodyTurnsAtNinetyDegreesASecondAndTheWeaponWithIt) {
    RTSUnit* unit = Unit("Gunner", 5, 5);
    unit->desired_direction = 90.0f;
    unit->desired_weapon_direction = -45.0f;
    // The unit is updated directly, without the level's ticks, so no mode decision replaces the
    // desired headings. Ten steps of 0.02 s at 90 degrees a second make 18 degrees.
    for (int i = 0; i < 10; ++i) unit->Update(kStep);
    EXPECT_NEAR(unit->direction, 18.0f, 1e-4f);
    EXPECT_EQ(unit->weapon_direction, unit->direction);
    // The first row of the rotation is the body's forward direction, so it must match the cosine
    // and sine of the same 18 degrees.
    D3DXVECTOR3 forward(unit->Rot()._11, unit->Rot()._12, unit->Rot()._13);
    EXPECT_NEAR(forward.x, std::cos(18.0 * 0.017453292), 1e-5);
    EXPECT_NEAR(forward.y, std::sin(18.0 * 0.017453292), 1e-5);
    // These 50 steps are enough for another 90 degrees, to 108, so the turn has to be cut off at
    // the wanted heading.
    for (int i = 0; i < 50; ++i) unit->Update(kStep);
    EXPECT_EQ(unit->direction, 90.0f) << "ends exactly on the heading";
}

TEST_F(UnitModes, AMoveEndsInEngageWithItsCursorCancelledAndAnAttackMoveEndsIdle) {
    const struct {
        int mode;
        std::vector<int> modes;  // the modes after each tick, repeats left out
    } cases[] = {
        {RTSUnit::MOVE, {RTSUnit::MOVE, RTSUnit::ENGAGE, RTSUnit::IDLE}},
        {RTSUnit::ATTACK_MOVE, {RTSUnit::ATTACK_MOVE, RTSUnit::IDLE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RTSUnit* unit = Unit("Walker", 2, 8);
        Order(unit, c.mode, 4, 8);
        std::vector<int> modes;
        for (int tick = 0; tick < 40; ++tick) {
            // RunTick returns just after the step that holds the 100 ms update, so a mode that
            // lasts a single tick, such as engage after a move, is still recorded.
            RunTick();
            if (modes.empty() || modes.back() != unit->GetMode()) {
                modes.push_back(unit->GetMode());
                if (unit->GetMode() != c.mode) {
                    EXPECT_EQ(paths->FindPathLocation(unit), nullptr);
                }
            }
        }
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(TileOf(unit), Tile(4, 8));
        // The next unit is sent to the same tile, which has to be free by then.
        Remove(unit);
    }
}

TEST_F(UnitModes, APursuerKeepsItsPathWhileTheTargetStaysNearItsEnd) {
    RTSGameObject* wall = Building("Wall", 14, 28, Blue());
    RTSUnit* unit = Unit("Gunner", 2, 28, Red());
    unit->SetMode(RTSUnit::PURSUE);
    unit->SetTarget(wall);
    RunTick();
    ASSERT_NE(paths->FindPathLocation(unit), nullptr);
    const int path = paths->FindPathLocation(unit)->path_id;
    POINT end{};
    ASSERT_TRUE(paths->GetPathDestination(unit, &end));
    EXPECT_EQ(Tile(end.x, end.y), Tile(13, 28)) << "beside the wall";
    // Half a second of further ticks with the wall in place: an unchanged id shows that the path
    // was kept and not searched for again.
    for (int tick = 0; tick < 5; ++tick) RunTick();
    EXPECT_EQ(paths->FindPathLocation(unit)->path_id, path);

    // Taken more than 4 tiles from the path's end: a new search.
    ::Area old = wall->Area;
    // The wall goes to (14, 22), 6 rows from the path's end at (13, 28). The old area is saved
    // before this, because the level is told of both the old and the new one.
    wall->SetArea(14, 15, 22, 23);
    wall->SetPos(14.5f, 22.5f, 0.0f);
    level->ObjectUpdated(wall, old, wall->Area);
    RunTick();
    ASSERT_NE(paths->FindPathLocation(unit), nullptr);
    // Relies on later paths getting higher ids.
    EXPECT_GT(paths->FindPathLocation(unit)->path_id, path);
}

TEST_F(UnitModes, AUnitThatMayNotKeepItsNewTileGoesBackWhereItStood) {
    Building("Wall", 13, 5);
    // Ten tiles per second for one step of 0.02 s is 0.2 tile, so x 12.95 becomes 13.15 and enters
    // tile 13, while 12.5 becomes 12.7 and stays in tile 12. At the edge, 31.95 becomes 32.15,
    // past the last tile, 31.
    const struct {
        const char* name;
        float x, y, vx, vy;
        Tile tile;  // where the step ends
        bool moved;
    } cases[] = {
        {"into a free tile", 12.95f, 7.5f, 10.0f, 0.0f, {13, 7}, true},
        {"into a building's tile", 12.95f, 5.5f, 10.0f, 0.0f, {12, 5}, false},
        {"into water", 8.95f, 1.5f, 10.0f, 0.0f, {8, 1}, false},
        {"over the map's edge", 31.95f, 12.5f, 10.0f, 0.0f, {31, 12}, false},
        {"within its tile", 12.5f, 9.5f, 10.0f, 0.0f, {12, 9}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTSUnit* unit = Unit("Walker", static_cast<int>(c.x), static_cast<int>(c.y));
        // Unit() puts it at the tile's centre. Moving it close to the border keeps it in the same
        // tile, so its area still fits.
        unit->SetPos(c.x, c.y, unit->Pos().z);
        unit->SetVelocity(c.vx, c.vy, 0.0f);
        const D3DXVECTOR3 before = unit->Pos();
        unit->Update(kStep);
        EXPECT_EQ(TileOf(unit), c.tile);
        // Area and position must name the same tile after the step, whether it was allowed or
        // undone.
        EXPECT_EQ(Tile(unit->Area.X1, unit->Area.Y1), c.tile);
        EXPECT_EQ(unit->Area.X2 - unit->Area.X1, 1);
        EXPECT_EQ(level->GetTileStatus(static_cast<unsigned short>(c.tile.first),
                                       static_cast<unsigned short>(c.tile.second)),
                  true);
        if (c.moved) {
            EXPECT_NEAR(unit->Pos().x, before.x + 0.2f, 1e-5f);
            if (c.tile.first != static_cast<int>(before.x)) {
                EXPECT_FALSE(level->GetTileStatus(static_cast<unsigned short>(before.x),
                                                  static_cast<unsigned short>(before.y)))
                    << "the old tile is free again";
            }
        } else {
            // Compared exactly: a refused step restores the former position and does not stop the
            // unit at the tile's border.
            EXPECT_EQ(unit->Pos().x, before.x);
            EXPECT_EQ(unit->Pos().y, before.y);
        }
        EXPECT_EQ(unit->Vel().x, c.vx) << "the velocity stays";
        Remove(unit);
        EXPECT_EQ(level->GetTileStatus(static_cast<unsigned short>(c.tile.first),
                                       static_cast<unsigned short>(c.tile.second)),
                  false)
            << "the unit held one tile only";
    }
}

}  // namespace
