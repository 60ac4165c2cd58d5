// Weapons: turning the short way, aiming, the firing rules and the search for
// a target within sight.
#include "tests/world/world_fixture.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

using worldtest::WorldTest;

// The signed gap from heading to wanted is folded into -180 up to but not including 180, and its
// sign picks the direction. From -170 to 170 the raw gap of 340 folds to -20, so a step of 5 gives
// -175. Exactly 180 folds to -180, which is why 0 to 180 turns down to -5.
TEST(HeadingTest, TurnsTheShortWayAndEndsExactlyOnTheWantedHeading) {
    const struct {
        float from, wanted, step, after;
    } cases[] = {
        {0, 90, 45, 45},        // plain turn
        {80, 90, 45, 90},       // closer than a step: lands on it
        {350, 10, 1.8f, 351.8f},  // upward through 360
        {10, 350, 1.8f, 8.2f},    // downward through 0
        {-170, 170, 5, -175},   // the short way round is downward
        {0, 180, 5, -5},        // half a turn away: the rule turns downward
        {725, 10, 1.8f, 726.8f},  // two whole turns apart: still the short way
        {45, 45, 0, 45},        // no step, no gap
    };
    for (const auto& c : cases) {
        float heading = c.from;
        // A gap no larger than the step assigns the wanted value itself instead of adding to
        // heading, so 80 wanting 90 with a step of 45 gives 90 and not 125.
        RTSGameObject::TurnTowards(&heading, c.wanted, c.step);
        EXPECT_FLOAT_EQ(heading, c.after) << c.from << " -> " << c.wanted;
    }
}

// The gap is 20 degrees and a step is 1.8, so eleven steps reach about 369.8 and the twelfth
// covers the last 0.2. That landing stores 10, not 370, so the extra turn disappears at the end.
TEST(HeadingTest, AWeaponAt350WantingTenPassesThrough360AndStopsAtTen) {
    float heading = 350, highest = heading;
    int steps = 0;
    // The exact float comparison can end the loop because landing stores the wanted value; a plain
    // sum of 1.8s might miss it. The limit of 100 keeps a broken turn from hanging the test.
    while (heading != 10.0f && steps < 100) {
        RTSGameObject::TurnTowards(&heading, 10, 90 * 0.02f);
        highest = std::max(highest, heading);
        ++steps;
    }
    EXPECT_EQ(heading, 10.0f);
    EXPECT_GT(highest, 360.0f) << "headings are never wrapped";
    EXPECT_EQ(steps, 12);
}

// The gap carries no sign and runs from 0 to 180. For 725 and 10 the difference of 715 is 5 short
// of two whole turns, so the gap is 5.
TEST(HeadingTest, GapsFoldIntoHalfATurn) {
    const struct {
        float a, b, gap;
    } cases[] = {{10, 350, 20}, {0, 180, 180}, {-90, 90, 180}, {725, 10, 5}, {30, 30, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(RTSGameObject::HeadingGap(c.a, c.b), c.gap) << c.a << " " << c.b;
}

// The common object's own steps, called by name: units and buildings add
// movement and orders of their own on top.
class WeaponTest : public WorldTest {
protected:
    // The base set-up runs first because Place needs the level and manager it builds. The
    // expectations below rest on the Gunner's type data: a range of 6, a sight of 8, a reload of
    // 0.5 s, a turn rate of 90 degrees a second, and a weapon that starts at heading 0.
    void SetUp() override {
        WorldTest::SetUp();
        gunner = Place("Gunner", 10, 10, Red());
    }
    // The qualified name bypasses virtual dispatch, so an override in a unit or building class
    // does not run. Step turns the weapon by 1.8 degrees at most; Aim sets the wanted heading and
    // decides whether to fire. A test has to call both to see a weapon swing round and shoot.
    static void Step(RTSGameObject* o) { o->RTSGameObject::Update(0.02f); }
    static void Aim(RTSGameObject* o) { o->RTSGameObject::LowFrequencyUpdate(); }
    RTSGameObject* gunner = nullptr;
};

TEST_F(WeaponTest, TheWeaponTurnsTowardItsTargetAt90DegreesASecondThenFires) {
    RTSGameObject* enemy = Place("Dummy", 10, 14, Blue());
    gunner->SetTarget(enemy);
    Aim(gunner);
    EXPECT_FLOAT_EQ(gunner->desired_weapon_direction, 90.0f);
    EXPECT_TRUE(level->activeProjectiles.empty()) << "a weapon 90 degrees off does not fire";

    // 25 steps of 0.02 s at 90 degrees a second make 45 degrees. The check allows a small error
    // because this is a running sum that has not landed yet.
    for (int i = 0; i < 25; ++i) Step(gunner);
    EXPECT_NEAR(gunner->weapon_direction, 45.0f, 1e-3f);
    Aim(gunner);
    EXPECT_TRUE(level->activeProjectiles.empty());

    // One step more than a second's worth: the last one lands exactly.
    for (int i = 0; i < 26; ++i) Step(gunner);
    // Exact equality holds here because the last step assigns the wanted heading. Fifty steps of
    // 1.8 add up to 90 on paper, but rounding can leave the sum a hair short, hence the 51st.
    EXPECT_EQ(gunner->weapon_direction, 90.0f);
    Aim(gunner);
    ASSERT_EQ(level->activeProjectiles.size(), 1u);
    EXPECT_EQ(gunner->time_since_fire, 0.0f);
    EXPECT_EQ(level->activeProjectiles.front()->name, "Shell");
    EXPECT_EQ(level->activeProjectiles.front()->damage, 10);
}

// The target stands 10 tiles away against a range of 6. With the reload over and the weapon fully
// turned, range is what holds the shot back at the end.
TEST_F(WeaponTest, TheWeaponTracksATargetBeyondRangeWithoutFiring) {
    RTSGameObject* enemy = Place("Dummy", 10, 20, Blue());
    gunner->SetTarget(enemy);
    gunner->time_since_fire = 1;
    Aim(gunner);
    EXPECT_FLOAT_EQ(gunner->desired_weapon_direction, 90.0f);
    for (int i = 0; i < 51; ++i) Step(gunner);
    EXPECT_EQ(gunner->weapon_direction, 90.0f);
    Aim(gunner);
    EXPECT_TRUE(level->activeProjectiles.empty());
}

TEST_F(WeaponTest, FiresOnlyWhenAimedWithinFiveDegreesInRangeInSightAndReloaded) {
    const struct {
        const char* what;
        float offAim;
        float sinceFire;
        int enemyX;
        bool blocked;
        bool fires;
    } cases[] = {
        {"aimed within 4.9 degrees, reloaded", 4.9f, 0.51f, 14, false, true},
        {"5 degrees off", 5.0f, 0.51f, 14, false, false},
        {"4.9 degrees off the other way", -4.9f, 0.51f, 14, false, true},
        {"reload time not passed", 0, 0.5f, 14, false, false},
        {"beyond range", 0, 0.51f, 17, false, false},
        {"just within range", 0, 0.51f, 15, false, true},
        {"exactly at the range", 0, 0.51f, 16, false, false},
        {"an object between", 0, 0.51f, 14, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RTSGameObject* enemy = Place("Dummy", c.enemyX, 10, Blue());
        RTSGameObject* wall = c.blocked ? Place("Dummy", 12, 10, Blue()) : nullptr;
        gunner->SetTarget(enemy);
        gunner->weapon_direction = c.offAim;
        gunner->time_since_fire = c.sinceFire;
        // Shots from earlier rows stay in the list, so each row compares with the count before its
        // own Aim.
        size_t before = level->activeProjectiles.size();

        Aim(gunner);

        EXPECT_FLOAT_EQ(gunner->desired_weapon_direction, 0.0f);
        EXPECT_EQ(level->activeProjectiles.size(), before + (c.fires ? 1 : 0));
        EXPECT_EQ(gunner->time_since_fire, c.fires ? 0.0f : c.sinceFire) << "a shot that was not fired keeps the time";
        // An enemy left at x 14 would stand in the line to the one at x 17 in a later row. The
        // level drops its pointer before the manager destroys the object.
        for (RTSGameObject* o : {enemy, wall}) {
            if (!o) continue;
            level->RemoveObject(o);
            manager->DeleteInstance(o);
        }
    }
}

// Without a target the direction comes from the weapon's heading alone: 90 is +y and 180 is -x. Up
// is negative z, so the muzzle height is subtracted. The 2 x 2 Depot shows that both offsets grow
// with the footprint.
TEST_F(WeaponTest, AShotWithoutATargetLeavesAlongTheWeaponLevelFromOneFootprintAhead) {
    RTSGameObject* depot = Place("Depot", 20, 20, Red());
    const struct {
        RTSGameObject* shooter;
        float heading;
        D3DXVECTOR3 aim;
        float footprint, height;
    } cases[] = {{gunner, 90, {0, 1, 0}, 1, 1}, {gunner, 180, {-1, 0, 0}, 1, 1}, {depot, 0, {1, 0, 0}, 2, 2}};
    for (const auto& c : cases) {
        // Clearing these lists of raw pointers frees nothing. It drops the pointer to the shot
        // deleted at the end of the previous round.
        level->activeProjectiles.clear();
        level->freeProjectiles.clear();
        c.shooter->weapon_direction = c.heading;
        c.shooter->time_since_fire = 1;
        c.shooter->Fire();
        ASSERT_EQ(level->activeProjectiles.size(), 1u);
        RTSProjectile* shot = level->activeProjectiles.front();
        D3DXVECTOR3 muzzle = c.shooter->Pos() + c.aim * c.footprint;
        muzzle.z -= c.height;
        EXPECT_NEAR(shot->Pos().x, muzzle.x, 1e-5f);
        EXPECT_NEAR(shot->Pos().y, muzzle.y, 1e-5f);
        EXPECT_NEAR(shot->Pos().z, muzzle.z, 1e-5f);
        // fire_speed 10 x 0.1, times 5 at launch.
        EXPECT_NEAR(shot->Vel().x, 5 * c.aim.x, 1e-5f);
        EXPECT_NEAR(shot->Vel().y, 5 * c.aim.y, 1e-5f);
        EXPECT_NEAR(shot->Vel().z, 0.0f, 1e-6f) << "level";
        delete shot;
    }
    // The last shot has been deleted too, so its pointer must leave the list before the level is
    // used or torn down.
    level->activeProjectiles.clear();
}

// The direction runs from centre to centre, not from the raised muzzle. The vector (4, 0, -0.5)
// has length 4.031, so at speed 5 the velocity is about (4.96, 0, -0.62).
TEST_F(WeaponTest, AShotAtATargetAimsAtItsHeight) {
    RTSGameObject* enemy = Place("Dummy", 14, 10, Blue());
    gunner->SetTarget(enemy);
    gunner->time_since_fire = 1;
    gunner->Fire();
    ASSERT_EQ(level->activeProjectiles.size(), 1u);
    const D3DXVECTOR3& v = level->activeProjectiles.front()->Vel();
    // Horizontal distance 4, the Dummy's centre 0.5 higher (z -1 against -0.5).
    D3DXVECTOR3 aim(4, 0, -0.5f);
    D3DXVec3Normalize(&aim, &aim);
    EXPECT_NEAR(v.x, 5 * aim.x, 1e-5f);
    EXPECT_NEAR(v.y, 0, 1e-5f);
    EXPECT_NEAR(v.z, 5 * aim.z, 1e-5f);
}

// A saved game may put an object's height anywhere: the line to it is walked
// every half unit, and a line far longer than the map once took minutes of
// samples within the shooter's own tile.
TEST_F(WeaponTest, ATargetFarAboveOrBelowTheMapIsOutOfSightAndDrawsNoShot) {
    // The target at z -30 is still shot at although the range is 6, so range counts horizontal
    // distance, here 4. For the other heights it is the sight check that must refuse.
    const struct {
        float z;
        bool seen;
    } cases[] = {{-30, true}, {-1e5f, false}, {-1e12f, false}, {1e12f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        RTSGameObject* enemy = Place("Dummy", 14, 10, Blue());
        enemy->SetPos(enemy->Pos().x, enemy->Pos().y, c.z);
        gunner->SetTarget(enemy);
        gunner->weapon_direction = 0;
        gunner->time_since_fire = 1;
        const size_t before = level->activeProjectiles.size();

        EXPECT_EQ(level->HasLineOfSight(gunner, enemy), c.seen);
        Aim(gunner);
        EXPECT_EQ(level->activeProjectiles.size(), before + (c.seen ? 1 : 0));
        level->RemoveObject(enemy);
        manager->DeleteInstance(enemy);
    }
}

// Tiles are scanned by x from the west and, within a column, by rising y; a later find replaces an
// earlier one only if it is strictly nearer. (13, 6) and (5, 10) are both 5 away, and the smaller
// x wins. The sight circle includes its rim: 8 tiles straight up is seen, (6, 6) at 8.49 is not,
// (5, 6) at 7.81 is.
TEST_F(WeaponTest, SearchTakesUnitsBeforeBuildingsThenTheNearestTileWithinSight) {
    struct Enemy {
        const char* type;
        int x, y;
        RTSPlayer* owner;
    };
    const struct {
        const char* what;
        std::vector<Enemy> others;
        int expected;  // index into others, -1 none
    } cases[] = {
        {"straight along +y", {{"Dummy", 10, 14, Blue()}}, 0},
        {"a unit 6 away before a building 2 away", {{"Depot", 12, 10, Blue()}, {"Dummy", 10, 16, Blue()}}, 1},
        {"the nearer of two units", {{"Dummy", 15, 10, Blue()}, {"Dummy", 10, 7, Blue()}}, 1},
        {"a tie keeps the one found first", {{"Dummy", 12, 10, Blue()}, {"Dummy", 8, 10, Blue()}}, 1},
        {"columns are searched before rows", {{"Dummy", 13, 10, Blue()}, {"Dummy", 10, 13, Blue()}}, 1},
        {"a tie met first along the rows goes to the western one",
         {{"Dummy", 13, 6, Blue()}, {"Dummy", 5, 10, Blue()}}, 1},
        {"four abreast, the nearest among them",
         {{"Dummy", 12, 9, Blue()}, {"Dummy", 13, 9, Blue()}, {"Dummy", 14, 9, Blue()}, {"Dummy", 11, 9, Blue()}}, 3},
        {"on the sight circle", {{"Dummy", 10, 18, Blue()}}, 0},
        {"in the square but outside the circle", {{"Dummy", 16, 16, Blue()}}, -1},
        {"just inside the circle off the axes", {{"Dummy", 15, 16, Blue()}}, 0},
        {"own side", {{"Dummy", 11, 10, Red()}}, -1},
        {"an ownerless object is another owner's enemy", {{"Dummy", 11, 10, nullptr}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RTSGameObject*> placed;
        for (const Enemy& e : c.others) placed.push_back(Place(e.type, e.x, e.y, e.owner));
        EXPECT_EQ(gunner->SearchForTarget(), c.expected < 0 ? nullptr : placed[c.expected]);
        for (RTSGameObject* o : placed) {
            level->RemoveObject(o);
            manager->DeleteInstance(o);
        }
    }
}

// Enemies are objects whose owners differ, and two null owners count as equal. The pair at (30,
// 30) lies far outside the first gunner's sight, so the two halves of the test do not disturb each
// other.
TEST_F(WeaponTest, SearchNeverLooksAtTheOwnTileAndTwoOwnerlessObjectsIgnoreEachOther) {
    // An enemy sharing the gunner's tile, filed before it, is what the tile
    // lookup finds there.
    level->RemoveObject(gunner);
    RTSGameObject* squatter = Place("Dummy", 10, 10, Blue());
    level->AddObject(gunner);
    ASSERT_EQ(level->FindTileObject(10, 10), squatter);
    EXPECT_EQ(gunner->SearchForTarget(), nullptr);

    RTSGameObject* a = Place("Gunner", 30, 30);
    RTSGameObject* b = Place("Dummy", 31, 30);
    EXPECT_EQ(a->SearchForTarget(), nullptr);
    EXPECT_EQ(b->SearchForTarget(), nullptr);
}

TEST_F(WeaponTest, SearchFollowsObjectsThatChangeSidesShareTilesMoveOrLeave) {
    RTSGameObject* friendly = Place("Dummy", 12, 10, Red());
    EXPECT_EQ(gunner->SearchForTarget(), nullptr);
    friendly->SetPlayer(Blue());
    EXPECT_EQ(gunner->SearchForTarget(), friendly) << "a friend that changed sides";
    friendly->SetPlayer(Red());
    EXPECT_EQ(gunner->SearchForTarget(), nullptr) << "and back";

    // An enemy filed before a friend on the same tile is what the tile
    // lookup finds there, though the friend was filed on it last.
    level->RemoveObject(friendly);
    RTSGameObject* intruder = Place("Dummy", 12, 10, Blue());
    level->AddObject(friendly);
    EXPECT_EQ(gunner->SearchForTarget(), intruder);
    level->RemoveObject(intruder);
    EXPECT_EQ(gunner->SearchForTarget(), nullptr) << "the friend alone again";

    // The friend moves off a tile that it shared with the enemy.
    level->RemoveObject(friendly);
    level->AddObject(intruder);
    level->AddObject(friendly);
    ::Area old = friendly->Area;
    // SetArea changes the object alone; ObjectUpdated then refiles it in the level. The old area
    // has to be copied beforehand because SetArea overwrites it. Areas exclude their upper bound,
    // so 14 to 15 is the single column 14.
    friendly->SetArea(14, 15, 10, 11);
    level->ObjectUpdated(friendly, old, friendly->Area);
    EXPECT_EQ(gunner->SearchForTarget(), intruder);
    // The enemy, ahead of the friend in their leaf, moves onto the friend's
    // tile, where the friend was filed last: the lookup finds the enemy.
    old = intruder->Area;
    intruder->SetArea(14, 15, 10, 11);
    level->ObjectUpdated(intruder, old, intruder->Area);
    // Removing and adding the friend files it behind the enemy again, so the lookup has to go by
    // the order in the leaf and not by who was filed last.
    level->RemoveObject(friendly);
    level->AddObject(friendly);
    ASSERT_EQ(level->FindTileObject(14, 10), intruder);
    EXPECT_EQ(gunner->SearchForTarget(), intruder);
    // The enemy leaves: the friend's tile is its own again.
    level->RemoveObject(intruder);
    EXPECT_EQ(gunner->SearchForTarget(), nullptr);
}

// A sight of 8 around (0, 0) or (63, 63) covers tiles outside the 64 x 64 map, so the scan has to
// be cut at both the low and the high edges.
TEST_F(WeaponTest, SearchIsClippedToTheMap) {
    RTSGameObject* corner = Place("Gunner", 0, 0, Red());
    RTSGameObject* enemy = Place("Dummy", 0, 3, Blue());
    EXPECT_EQ(corner->SearchForTarget(), enemy);
    RTSGameObject* far = Place("Gunner", 63, 63, Red());
    RTSGameObject* near = Place("Dummy", 60, 63, Blue());
    EXPECT_EQ(far->SearchForTarget(), near);
}

TEST_F(WeaponTest, SearchWithASightWiderThanAnyNumberOfTilesStaysOnTheMap) {
    RTSGameObject* enemy = Place("Dummy", 63, 63, Blue());
    // Adding INT_MAX to a tile coordinate, or squaring it as an int, would overflow, so the search
    // must limit the sight before such sums. The value sits in the type's shared data and so
    // applies to every Gunner of this manager.
    manager->GetInfo(gunner->type)->sight = INT_MAX;
    EXPECT_EQ(gunner->SearchForTarget(), enemy) << "the whole map is in sight";
    // A shooter far off the map sees none of it, however far it sees.
    for (float far : {1e20f, -1e20f, std::numeric_limits<float>::infinity()}) {
        // These positions do not fit an int, and converting them unchecked is undefined in C++. A
        // distance of 1e20 is also far beyond even a sight of INT_MAX, about 2.1e9.
        gunner->SetPos(far, far, 0);
        EXPECT_EQ(gunner->SearchForTarget(), nullptr) << far;
    }
}

TEST_F(WeaponTest, ATargetThatHasGoneIsNoTarget) {
    RTSGameObject* enemy = Place("Dummy", 14, 10, Blue());
    gunner->SetTarget(enemy);
    EXPECT_EQ(gunner->GetTarget(), enemy);
    EXPECT_TRUE(gunner->CanSeeTarget());
    enemy->SetHealth(0);
    // The target is asked for after this update, which deals with the object whose health ran out.
    // From here on the test examines the gunner and leaves the enemy pointer alone.
    level->Update(0.02f);
    EXPECT_EQ(gunner->GetTarget(), nullptr);
    // A true result does not mean that a target exists. The firing decision must check for one
    // separately, since Fire called without a target still launches a shot along the weapon.
    EXPECT_TRUE(gunner->CanSeeTarget()) << "without a target there is nothing to hide";
    gunner->time_since_fire = 1;
    Aim(gunner);
    EXPECT_TRUE(level->activeProjectiles.empty());
}

}  // namespace
