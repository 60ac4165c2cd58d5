// Shots in flight: they fly with their effect, hit what stands in their way
// or the ground, explode, damage once and go back to the free list; shots
// that leave the map are recycled quietly; area damage falls with distance.
#include "tests/world/world_fixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using worldtest::WorldTest;

class ProjectileTest : public WorldTest {
protected:
    // Steps the world until no shot flies (at most the given number of steps).
    int StepUntilLanded(int most = 400) {
        int steps = 0;
        while (!level->activeProjectiles.empty() && steps < most) {
            level->Update(0.02f);
            ++steps;
        }
        return steps;
    }
    RTSProjectile* Launch(D3DXVECTOR3 at, D3DXVECTOR3 velocity, const char* fireType = "Shell", int damage = 10) {
        level->CreateProjectile(at, velocity, fireType, damage);
        return level->activeProjectiles.front();
    }
    bool Live(cPEEmitter* emitter) const { return level->particleEngine->IsValidEmitter(emitter); }
};

// The loss that a hit of damage d at the point gives the tile (x, y).
int ExpectedLoss(const D3DXVECTOR3& p, int x, int y, int d) {
    double r2 = std::max(d * 0.01, 0.5);
    double dx = p.x - x - 0.5, dy = p.y - y - 0.5;
    double d2 = dx * dx + dy * dy;
    return d2 < r2 ? static_cast<int>(std::trunc((d2 / r2 - 1.0) * d)) : 0;
}

TEST_F(ProjectileTest, AShotFliesWithItsEffectHitsItsTargetExplodesAndDamagesOnce) {
    RTSGameObject* gunner = Place("Gunner", 10, 10, Red());
    RTSGameObject* target = Place("Dummy", 14, 10, Blue());
    gunner->SetTarget(target);
    gunner->time_since_fire = 1;
    gunner->Fire();
    ASSERT_EQ(level->activeProjectiles.size(), 1u);
    RTSProjectile* shot = level->activeProjectiles.front();
    cPEEmitter* trail = shot->emitter;
    ASSERT_TRUE(Live(trail));

    level->Update(0.02f);
    ASSERT_EQ(level->activeProjectiles.size(), 1u);
    EXPECT_FLOAT_EQ(trail->transform._41, shot->Pos().x) << "the effect follows the shot";
    EXPECT_FLOAT_EQ(trail->transform._42, shot->Pos().y);

    StepUntilLanded();
    ASSERT_TRUE(level->activeProjectiles.empty());
    ASSERT_EQ(level->freeProjectiles.size(), 1u);
    EXPECT_EQ(level->freeProjectiles.front(), shot);
    EXPECT_FALSE(Live(trail)) << "a landed shot's effect is released";

    const D3DXVECTOR3 hit = shot->Pos();
    EXPECT_EQ(static_cast<int>(hit.x), 14) << "it stops on the first occupied tile";
    EXPECT_EQ(static_cast<int>(hit.y), 10);
    EXPECT_EQ(EffectsAt(D3DXVECTOR3(hit.x, hit.y, std::min(hit.z, -1.0f))), 1u);
    const int afterHit = 1000 + ExpectedLoss(hit, 14, 10, 10);
    EXPECT_LT(afterHit, 1000);
    EXPECT_EQ(target->health, afterHit);
    EXPECT_EQ(target->time_since_damage, 0.0f);
    EXPECT_EQ(gunner->health, 100) << "the shooter is out of reach";

    for (int i = 0; i < 50; ++i) level->Update(0.02f);
    EXPECT_EQ(target->health, afterHit) << "damage is applied once";
    EXPECT_EQ(level->freeProjectiles.size(), 1u);
}

TEST_F(ProjectileTest, AShotThatLeavesTheMapIsRecycledWithoutExplosionOrDamage) {
    const struct {
        int x, y;
        float heading;
    } cases[] = {{60, 30, 0}, {2, 30, 180}, {30, 60, 90}, {30, 2, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " heading " << c.heading);
        RTSGameObject* gunner = Place("Gunner", c.x, c.y, Red());
        gunner->weapon_direction = c.heading;
        gunner->time_since_fire = 1;
        gunner->Fire();
        ASSERT_EQ(level->activeProjectiles.size(), 1u);
        RTSProjectile* shot = level->activeProjectiles.front();
        StepUntilLanded();
        ASSERT_TRUE(level->activeProjectiles.empty());
        EXPECT_EQ(level->freeProjectiles.back(), shot);
        // Off the map means a tile below 0 or not below the size.
        const D3DXVECTOR3 p = shot->Pos();
        EXPECT_TRUE(p.x <= -1 || p.x >= kMapSize || p.y <= -1 || p.y >= kMapSize) << p.x << "," << p.y;
        EXPECT_EQ(EffectCount(), 0u) << "no explosion, and the trail released";
        EXPECT_EQ(gunner->health, 100);
        level->RemoveObject(gunner);
        manager->DeleteInstance(gunner);
    }
    EXPECT_EQ(level->freeProjectiles.size(), 1u) << "one projectile served every shot";
}

TEST_F(ProjectileTest, AShotThatReachesTheGroundExplodesAboveItEvenWithoutAnExplosionType) {
    const struct {
        const char* what;
        std::function<void()> setUp;
        size_t explosions;
    } cases[] = {
        {"with an explosion", [] {}, 1},
        {"without an Explosion type", [this] { UseParticleSettings(worldtest::kSettingsWithoutExplosion); }, 0},
        {"without a particle engine",
         [this] {
             delete level->particleEngine;
             level->particleEngine = nullptr;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        RTSGameObject* dummy = Place("Dummy", 31, 30);
        // Straight down at 1 tile a second from half a tile up.
        RTSProjectile* shot = Launch(D3DXVECTOR3(30.5f, 30.5f, -0.5f), D3DXVECTOR3(0, 0, 0.2f), "Shell", 400);
        int steps = StepUntilLanded();
        ASSERT_TRUE(level->activeProjectiles.empty());
        EXPECT_GE(steps, 25);
        EXPECT_GT(shot->Pos().z, 0.0f) << "it lands once the ground is above it";
        EXPECT_EQ(EffectsAt(D3DXVECTOR3(30.5f, 30.5f, -1.0f)), c.explosions) << "one unit above the ground";
        // One tile from a blast of 400: 400 x (1 / 4 - 1).
        EXPECT_EQ(dummy->health, 1000 - 300);
        level->RemoveObject(dummy);
        manager->DeleteInstance(dummy);
    }
    EXPECT_EQ(log.Count("cPEType object 'Explosion' not found"), 1u);
}

TEST_F(ProjectileTest, EffectHandlesReleaseOnlyTheirOwnEffect) {
    // High above the middle of the map, flying slowly along +x.
    RTSProjectile* shot = Launch(D3DXVECTOR3(20.5f, 20.5f, -5.0f), D3DXVECTOR3(0.2f, 0, 0));
    cPEEmitter* trail = shot->emitter;
    ASSERT_TRUE(Live(trail));

    // Two Ends release once; the second leaves a newer effect alone.
    shot->End();
    EXPECT_FALSE(Live(trail));
    cPEEmitter* smoke = level->particleEngine->Create("Smoke", 1.0f);
    ASSERT_NE(smoke, nullptr);
    D3DXMatrixTranslation(&smoke->transform, 5, 5, -1);
    shot->End();
    EXPECT_TRUE(Live(smoke));

    // A shot whose effect has gone flies on without touching any other.
    for (int i = 0; i < 25; ++i) level->Update(0.02f);
    ASSERT_EQ(level->activeProjectiles.size(), 1u);
    EXPECT_NEAR(shot->Pos().x, 20.5f + 25 * 0.02f, 1e-4f);
    EXPECT_TRUE(Live(smoke));
    EXPECT_EQ(smoke->transform._41, 5.0f);
    EXPECT_EQ(smoke->transform._42, 5.0f);
}

// The world's step moves the objects, then the effects, then the shots: a
// death's explosion burns in the step it began, a hit's from the next step.
TEST_F(ProjectileTest, EffectsAreSteppedAfterTheObjectsAndBeforeTheShots) {
    // Two births in every step of 0.02 s, for a second.
    UseParticleSettings("Explosion\n1, 0\n2, 1, 1, 0.01\n0, 1, 1, 1, 1, 0, 1\n5, 0, 1, 1, 1, 0, 1\n");
    auto particlesAt = [this](float x) {
        for (const cParticleSystem& system : level->particleEngine->GetSystems())
            if (system.GetEmitter()->transform._41 == x) return system.GetParticleCount();
        return -1;
    };
    Place("Dummy", 10, 10)->SetHealth(0);
    Launch(D3DXVECTOR3(30.5f, 30.5f, -0.01f), D3DXVECTOR3(0, 0, 1));  // in the ground after one move

    level->Update(0.02f);
    ASSERT_TRUE(level->activeProjectiles.empty());
    EXPECT_EQ(particlesAt(10.5f), 2) << "the death's explosion";
    EXPECT_EQ(particlesAt(30.5f), 0) << "the hit's explosion";

    level->Update(0.02f);
    EXPECT_EQ(particlesAt(10.5f), 4);
    EXPECT_EQ(particlesAt(30.5f), 2);
}

// Each effect of the world has its own scale. A type with gravity and no
// speed shows it: after one step its particles have drifted gravity x age x
// scale x dt along +y.
TEST_F(ProjectileTest, EachEffectOfTheWorldStartsAtItsScale) {
    const std::string drifting = "1, 100\n2, 1, 1, 0.01\n0, 1, 1, 1, 1, 0, 1\n5, 0, 1, 1, 1, 0, 1\n";
    UseParticleSettings(("Explosion\n" + drifting + "Shell\n" + drifting).c_str());
    Launch(D3DXVECTOR3(30.5f, 30.5f, -0.01f), D3DXVECTOR3(0, 0, 1));  // lands in this step
    level->Update(0.02f);
    ASSERT_TRUE(level->activeProjectiles.empty());

    Place("Dummy", 10, 10)->SetHealth(0);
    Place("Depot", 20, 20)->SetHealth(0);
    Place("Bomber", 40, 40)->SelfDestruct();
    // A blast of nothing still shows: its radius is the least, sqrt(0.5).
    TypeInfo* dummy = manager->GetInfo(manager->GetType("Dummy"));
    dummy->self_destruct = true;
    dummy->self_destruct_damage = 0;
    Place("Dummy", 60, 60)->SelfDestruct();
    Launch(D3DXVECTOR3(50.5f, 50.5f, -3.0f), D3DXVECTOR3(0.1f, 0, 0));
    level->Update(0.02f);  // every effect has now been stepped once

    const struct {
        const char* what;
        float x;
        std::vector<float> scales;
    } cases[] = {
        {"a hit's explosion", 30.5f, {0.4f}},
        {"a 1 x 1 unit's death", 10.5f, {0.5f}},
        {"a 2 x 2 building's death", 21.0f, {1.0f}},
        {"a self-destruction: the death and half the blast of 400", 40.5f, {0.5f, 1.0f}},
        {"a self-destruction without damage: the death and half the least blast", 60.5f,
         {0.5f * std::sqrt(0.5f), 0.5f}},
        {"a shot's trail", 50.5f, {0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> scales;
        for (const cParticleSystem& system : level->particleEngine->GetSystems()) {
            // The trail has already moved on with its shot.
            if (std::fabs(system.GetEmitter()->transform._41 - c.x) > 0.05f) continue;
            D3DXVECTOR3 high, low;
            system.GetAABB(&high, &low);
            scales.push_back((high.y - low.y) / (100 * 0.02f * 0.02f));
        }
        std::sort(scales.begin(), scales.end());
        ASSERT_EQ(scales.size(), c.scales.size());
        for (size_t i = 0; i < scales.size(); ++i) EXPECT_NEAR(scales[i], c.scales[i], 1e-4f);
    }
}

TEST_F(ProjectileTest, ALaunchedShotWhoseEffectRetiredKeepsFlying) {
    RTSProjectile* shot = Launch(D3DXVECTOR3(20.5f, 20.5f, -5.0f), D3DXVECTOR3(0.2f, 0, 0));
    cPEEmitter* trail = shot->emitter;
    // The shell's trail emits for 0.1 s and its particles live 0.2 s.
    for (int i = 0; i < 30; ++i) level->Update(0.02f);
    EXPECT_FALSE(Live(trail));
    ASSERT_EQ(level->activeProjectiles.size(), 1u);
    EXPECT_NEAR(shot->Pos().x, 20.5f + 30 * 0.02f, 1e-4f);
}

TEST_F(ProjectileTest, ARecycledShotTakesItsNewFireTypeAndDamage) {
    RTSProjectile* first = Launch(D3DXVECTOR3(30.5f, 30.5f, -0.1f), D3DXVECTOR3(0, 0, 1), "Shell", 10);
    StepUntilLanded();
    ASSERT_EQ(level->freeProjectiles.size(), 1u);

    // A fire type that names no effect still flies, unseen.
    RTSProjectile* again = Launch(D3DXVECTOR3(40.5f, 40.5f, -3.0f), D3DXVECTOR3(0.2f, 0, 0), "Laser", 77);
    EXPECT_EQ(again, first) << "taken from the free list";
    EXPECT_TRUE(level->freeProjectiles.empty());
    EXPECT_EQ(again->name, "Laser");
    EXPECT_EQ(again->damage, 77);
    EXPECT_FALSE(again->HasLiveEffect());
    EXPECT_EQ(EffectCount(), 1u) << "only the first landing's explosion";
    EXPECT_FLOAT_EQ(again->Pos().x, 40.5f);
    EXPECT_FLOAT_EQ(again->Vel().x, 1.0f) << "five times the given velocity";

    again->End();
    level->activeProjectiles.clear();
    level->freeProjectiles.push_back(again);
    RTSProjectile* third = Launch(D3DXVECTOR3(10.5f, 10.5f, -3.0f), D3DXVECTOR3(0.2f, 0, 0), "Shell", 5);
    EXPECT_EQ(third, first);
    ASSERT_TRUE(third->HasLiveEffect());
    EXPECT_FLOAT_EQ(third->emitter->transform._41, 10.5f) << "the new effect starts where the shot does";
}

TEST_F(ProjectileTest, AreaDamageFallsWithTheSquaredDistanceToEachTileCentre) {
    const struct {
        const char* what;
        const char* type;
        int x, y;
        D3DXVECTOR3 point;
        int damage;
        int loss;
    } cases[] = {
        {"a tile centre takes the whole damage", "Dummy", 10, 10, {10.5f, 10.5f, 0}, 10, 10},
        {"damage 10 reaches about 0.71", "Dummy", 11, 10, {10.5f, 10.5f, 0}, 10, 0},
        {"half within r of 0.71", "Dummy", 10, 10, {10.0f, 10.5f, 0}, 10, 5},
        {"damage 400 one tile away", "Dummy", 11, 10, {10.5f, 10.5f, 0}, 400, 300},
        {"damage 400 one diagonal away", "Dummy", 11, 11, {10.5f, 10.5f, 0}, 400, 200},
        {"damage 400 stops at r = 2", "Dummy", 12, 10, {10.5f, 10.5f, 0}, 400, 0},
        {"a 2 x 2 building takes it on each tile", "Depot", 10, 10, {11.0f, 11.0f, 0}, 400, 4 * 350},
        {"no damage, no loss", "Dummy", 10, 10, {10.5f, 10.5f, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RTSGameObject* object = Place(c.type, c.x, c.y);
        const int full = object->health;
        D3DXVECTOR3 point = c.point;
        level->ApplyDamage(point, c.damage);
        EXPECT_EQ(object->health, full - c.loss);
        EXPECT_EQ(object->time_since_damage, c.loss > 0 ? 0.0f : -1.0f);
        level->RemoveObject(object);
        manager->DeleteInstance(object);
    }
}

TEST_F(ProjectileTest, AreaDamageFarOffTheMapOrAtNoPointTouchesNothing) {
    RTSGameObject* corner = Place("Dummy", 0, 0);
    RTSGameObject* edge = Place("Dummy", 63, 63);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (D3DXVECTOR3 point : {D3DXVECTOR3(-1e9f, -1e9f, 0), D3DXVECTOR3(1e9f, 1e9f, 0), D3DXVECTOR3(nan, nan, 0),
                              D3DXVECTOR3(-inf, inf, 0)}) {
        level->ApplyDamage(point, INT_MAX);
    }
    EXPECT_EQ(corner->health, 1000);
    EXPECT_EQ(edge->health, 1000);
    // Just inside a corner, a blast still reaches the corner tile.
    D3DXVECTOR3 inside(0.5f, 0.5f, 0);
    level->ApplyDamage(inside, 10);
    EXPECT_EQ(corner->health, 990);
}

}  // namespace
