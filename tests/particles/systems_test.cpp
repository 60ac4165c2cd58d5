// Running effects: emission per step, motion, ageing and the end of an effect,
// and handles that stay invalid once their effect is gone.
#include "platform/crt.h"
#include "tests/particles/particle_fixture.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using particletest::EngineTest;
using particletest::TwoKeyType;

class SystemsTest : public EngineTest {
protected:
    cPEEmitter* Start(const std::string& name, float scale, const D3DXVECTOR3& at = D3DXVECTOR3(0, 0, 0)) {
        cPEEmitter* emitter = engine->Create(name, scale);
        if (emitter) D3DXMatrixTranslation(&emitter->transform, at.x, at.y, at.z);
        return emitter;
    }
    int Particles(const cPEEmitter* emitter) const {
        const cParticleSystem* system = SystemOf(emitter);
        return system ? system->GetParticleCount() : -1;
    }
    std::pair<D3DXVECTOR3, D3DXVECTOR3> Box(const cPEEmitter* emitter) const {
        D3DXVECTOR3 high(0, 0, 0), low(0, 0, 0);
        if (const cParticleSystem* system = SystemOf(emitter)) system->GetAABB(&high, &low);
        return {high, low};
    }
};

TEST_F(SystemsTest, EmitsOncePerIntervalUntilItsEndAndFinishesWithItsLastParticle) {
    Load(TwoKeyType("Burst", 1.0f, 0.25f, 0.6f));
    cPEEmitter* burst = Start("Burst", 1.0f);
    ASSERT_NE(burst, nullptr);
    // Stepped 0.25 s at a time: births in steps 1 to 4, each particle dies in
    // its third step (age 0.75 is past its last key at 0.6).
    const int counts[] = {1, 2, 2, 2, 1};
    for (int step = 0; step < 5; ++step) {
        engine->Frame(0.25f);
        ASSERT_TRUE(engine->IsValidEmitter(burst)) << "step " << step + 1;
        EXPECT_EQ(Particles(burst), counts[step]) << "step " << step + 1;
    }
    engine->Frame(0.25f);
    EXPECT_FALSE(engine->IsValidEmitter(burst));
    EXPECT_TRUE(engine->GetSystems().empty());
}

TEST_F(SystemsTest, ALongStepEmitsSeveralAndKeepsTheRest) {
    Load(TwoKeyType("Stream", 100.0f, 0.25f, 10.0f));
    cPEEmitter* stream = Start("Stream", 1.0f);
    engine->Frame(0.6f);
    EXPECT_EQ(Particles(stream), 2);
    engine->Frame(0.14f);  // 0.1 kept + 0.14 is still short of 0.25
    EXPECT_EQ(Particles(stream), 2);
    engine->Frame(0.02f);
    EXPECT_EQ(Particles(stream), 3);
}

TEST_F(SystemsTest, AnEffectThatEmitsForEverRunsUntilReleased) {
    Load(TwoKeyType("Trail", -1.0f, 0.02f, 0.1f));
    cPEEmitter* trail = Start("Trail", 1.0f);
    // Ten seconds of world steps.
    for (int step = 0; step < 500; ++step) engine->Frame(0.02f);
    ASSERT_TRUE(engine->IsValidEmitter(trail));
    EXPECT_GE(Particles(trail), 4);
    EXPECT_LE(Particles(trail), 6);
    engine->ReleaseSystem(trail);
    EXPECT_FALSE(engine->IsValidEmitter(trail));
    EXPECT_TRUE(engine->GetSystems().empty());
}

TEST_F(SystemsTest, AFloodingTypeIsHeldToWhatOneFrameCanDraw) {
    // Every channel at the shortest interval, emitting for ever particles
    // that live for ever: 12800 births a step, without end.
    std::string flood = "Flood\n" + std::to_string(cPEType::MAX_CHANNELS) + ", 0\n";
    for (int c = 0; c < cPEType::MAX_CHANNELS; ++c)
        flood += "2, -1, " + std::to_string(c % 2) + ", 0.0001\n0, 1, 1, 1, 1, 0, 1\n1e30, 1, 1, 1, 1, 0, 1\n";
    Load(flood);
    cPEEmitter* emitter = Start("Flood", 1.0f);
    ASSERT_NE(emitter, nullptr);
    for (int step = 0; step < 300; ++step) engine->Frame(0.02f);
    EXPECT_EQ(Particles(emitter), int(cParticleSystem::MAX_PARTICLES));
    engine->ReleaseSystem(emitter);
    EXPECT_TRUE(engine->GetSystems().empty());
}

TEST_F(SystemsTest, ParticlesStartAtTheEmitterAndMoveAlongTheirDirection) {
    // Speed 1000 on both keys: the random direction of at most 0.001 per axis
    // becomes up to one world unit per second.
    Load("Spray\n1, 0\n2, 1, 1, 1\n0, 1, 1, 1, 1, 1000, 1\n10, 1, 1, 1, 1, 1000, 1\n");
    const D3DXVECTOR3 at(10, 20, 30);
    cPEEmitter* spray = Start("Spray", 2.0f, at);
    spray->direction = D3DXVECTOR3(0.002f, 0, 0);

    // The spawn direction draws three numbers from this thread's generator.
    srand(7);
    const int r1 = rand(), r2 = rand(), r3 = rand();
    srand(7);
    auto d = [](int r) { return 2.0f * (r / 32768.0f - 0.5f); };
    const D3DXVECTOR3 direction = D3DXVECTOR3(0.002f, 0, 0) + 0.001f * D3DXVECTOR3(d(r3), d(r2), d(r1));

    engine->Frame(1.0f);  // born at age 0, then moved 1 s: speed 1000 x scale 2
    ASSERT_EQ(Particles(spray), 1);
    const D3DXVECTOR3 expected = at + direction * 2000.0f;
    D3DXVECTOR3 high, low;
    D3DXVec3Maximize(&high, &at, &expected);
    D3DXVec3Minimize(&low, &at, &expected);
    const auto [boxHigh, boxLow] = Box(spray);
    ExpectVector(boxHigh, high, "box maximum", 1e-3f);
    ExpectVector(boxLow, low, "box minimum", 1e-3f);

    // The box follows the emitter: it always holds the emitter's point.
    D3DXMatrixTranslation(&spray->transform, -50, 0, 0);
    engine->Frame(0.02f);
    EXPECT_FLOAT_EQ(Box(spray).second.x, -50.0f);
}

TEST_F(SystemsTest, GravityPullsAlongYByAgeAndScale) {
    Load("Falling\n1, 1\n2, 1, 1, 1\n0, 1, 1, 1, 1, 0, 1\n10, 1, 1, 1, 1, 0, 1\n");
    cPEEmitter* falling = Start("Falling", 0.5f, D3DXVECTOR3(3, 4, 5));
    engine->Frame(1.0f);  // born, aged 1: y += 1 x 1 x 0.5 x 1
    EXPECT_NEAR(Box(falling).first.y, 4.5f, 1e-5f);
    engine->Frame(0.5f);  // age 1.5: y += 1 x 1.5 x 0.5 x 0.5
    const auto [high, low] = Box(falling);
    EXPECT_NEAR(high.y, 4.875f, 1e-5f);
    EXPECT_FLOAT_EQ(high.x, 3.0f);
    EXPECT_FLOAT_EQ(high.z, 5.0f);
    ExpectVector(low, D3DXVECTOR3(3, 4, 5), "the emitter's point");
}

TEST_F(SystemsTest, AHandleOfAnEndedEffectNeverNamesAnother) {
    Load(TwoKeyType("Short", 0.02f, 0.02f, 0.02f) + TwoKeyType("Long", -1.0f, 0.02f, 1.0f));
    cPEEmitter* ended = Start("Short", 1.0f);
    cPEEmitter* released = Start("Long", 1.0f);
    for (int step = 0; step < 5 && engine->IsValidEmitter(ended); ++step) engine->Frame(0.02f);
    ASSERT_FALSE(engine->IsValidEmitter(ended));
    engine->ReleaseSystem(released);
    ASSERT_FALSE(engine->IsValidEmitter(released));

    // New effects of the same size come and go; none gets an old handle.
    std::set<cPEEmitter*> live;
    for (int i = 0; i < 200; ++i) {
        cPEEmitter* e = Start("Long", 1.0f);
        ASSERT_NE(e, ended);
        ASSERT_NE(e, released);
        if (i % 2) engine->ReleaseSystem(e);
        else live.insert(e);
    }
    EXPECT_FALSE(engine->IsValidEmitter(ended));
    EXPECT_FALSE(engine->IsValidEmitter(released));
    // A stale holder releasing its effect again touches nobody else's.
    engine->ReleaseSystem(ended);
    engine->ReleaseSystem(released);
    EXPECT_EQ(engine->GetSystems().size(), live.size());
    for (cPEEmitter* e : live) EXPECT_TRUE(engine->IsValidEmitter(e));

    // Reading the file again starts over; earlier handles stay invalid.
    engine->Init(nullptr, nullptr, nullptr);
    for (cPEEmitter* e : live) EXPECT_FALSE(engine->IsValidEmitter(e));
}

TEST_F(SystemsTest, HandlesNoSystemOwnsAreRefused) {
    Load(TwoKeyType("Any", 1.0f, 0.1f));
    cPEEmitter stranger{};
    EXPECT_FALSE(engine->IsValidEmitter(nullptr));
    EXPECT_FALSE(engine->IsValidEmitter(&stranger));
    cPEEmitter* any = Start("Any", 1.0f);
    engine->ReleaseSystem(nullptr);
    engine->ReleaseSystem(&stranger);
    EXPECT_TRUE(engine->IsValidEmitter(any));
    EXPECT_EQ(engine->Create("Other", 1.0f), nullptr);
    EXPECT_EQ(engine->GetSystems().size(), 1u);
}

TEST_F(SystemsTest, WithoutADeviceEffectsRunButNothingIsDrawn) {
    Load(TwoKeyType("Any", 1.0f, 0.02f));
    cPEEmitter* any = Start("Any", 1.0f);
    engine->Frame(0.02f);
    engine->Render();
    engine->Frame(0.02f);
    EXPECT_EQ(Particles(any), 2);
}

}  // namespace
