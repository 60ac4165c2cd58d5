// The generated particle settings file read by the game's own reader: every
// shot kind the unit definitions name has its effect, and the effects look
// as meant (an explosion bright, short and growing; shots small glows).
#include "particles/cParticleEngine.h"
#include "tests/particles/particle_render_fixture.h"
#include "tests/support/LogCapture.h"
#include "tools/datagen/FireTypes.h"
#include "tools/datagen/ParticleSettings.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The folder is fixed when the tests are compiled, and these tests only read from it, so the data
// set has to be generated before they run. The two paths below are built from this one and must
// stay after it, since globals in a file are initialised in order.
const fs::path kData = fs::path(TESS_DATA_SET_DIR) / "data";
const std::string kSettings = (kData / "GFX" / "PSSettings.txt").string();
const std::string kTexture = (kData / "GFX" / "Part.dds").string();

// Goes along the siblings and down into the children, so the depth at which fire_type stands does
// not matter. A null element ends the walk, which covers both childless elements and a document
// without a root.
void CollectFireTypes(const TiXmlElement* element, std::set<std::string>* names) {
    for (; element; element = element->NextSiblingElement()) {
        if (const char* fire = element->Attribute("fire_type")) names->insert(fire);
        CollectFireTypes(element->FirstChildElement(), names);
    }
}

// Every fire type named in the four sides' unit-definition files.
std::set<std::string> FireTypesOfTheUnitFiles() {
    std::set<std::string> names;
    for (const char* side : {"human", "robot", "pirate", "zombie"}) {
        TiXmlDocument doc((kData / (std::string(side) + "_unit_data.xml")).string().c_str());
        EXPECT_TRUE(doc.LoadFile()) << side;
        // The walk from the root element also takes in its siblings, so all the top-level lists of
        // a file are covered.
        CollectFireTypes(doc.RootElement(), &names);
    }
    return names;
}

// Runs the particle engine on the generated settings without drawing anything. Each test gets a
// fresh engine, so effects started in one cannot reach another.
class GeneratedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { engine.Init(nullptr, kSettings.c_str(), nullptr); }

    // World steps of 0.02 s until the effect ends (or the limit).
    static int StepsToEnd(cParticleEngine& e, cPEEmitter* emitter, int limit) {
        // Returns the number of steps run. A result equal to limit normally means that the emitter
        // was still alive when the count ran out, which is how the shot test recognises an effect
        // that does not end by itself.
        int steps = 0;
        while (steps < limit && e.IsValidEmitter(emitter)) {
            e.Frame(0.02f);
            ++steps;
        }
        return steps;
    }
    // Finds the system that an emitter belongs to, or null when the engine no longer lists one.
    // Callers look it up after stepping the engine, because stepping can end an effect.
    static const cParticleSystem* SystemOf(const cParticleEngine& e, const cPEEmitter* emitter) {
        for (const cParticleSystem& system : e.GetSystems())
            if (system.GetEmitter() == emitter) return &system;
        return nullptr;
    }

    // Must stay above engine: members are constructed in order and destroyed in reverse, so the
    // capture covers the engine's whole life.
    LogCapture log{"generated-settings-log.txt"};
    cParticleEngine engine;
};

TEST_F(GeneratedSettingsTest, EveryShotKindOfTheUnitFilesHasItsEffect) {
    const std::set<std::string> fireTypes = FireTypesOfTheUnitFiles();
    ASSERT_FALSE(fireTypes.empty());
    for (const std::string& name : fireTypes) {
        // The types are stored under names that keep their line end, so GetType needs the newline,
        // while Create is given the bare name.
        EXPECT_NE(engine.GetType(name + "\n"), nullptr) << name;
        EXPECT_NE(engine.Create(name, 0.5f), nullptr) << name;
    }
    EXPECT_NE(engine.GetType("Explosion\n"), nullptr);
    // One type per fire type, and one more for the explosion.
    EXPECT_EQ(engine.GetTypeCount(), std::size(datagen::kFireTypes) + 1);
    // Messages in the log would show entries that the reader skipped or could not use, even when
    // the lookups above succeed.
    EXPECT_EQ(log.Count("not found"), 0u);
    EXPECT_EQ(log.Count("left out"), 0u);
    EXPECT_EQ(log.Count("reading stops"), 0u);
}

TEST_F(GeneratedSettingsTest, TheFileEndsWithTheLastKeysNumbers) {
    const std::string text = datagen::MakeParticleSettings();
    ASSERT_FALSE(text.empty());
    // The text has to stop right after its last value, without a closing line break.
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text, datagen::MakeParticleSettings());
}

TEST_F(GeneratedSettingsTest, AnExplosionGrowsAndIsGoneWithinThreeSeconds) {
    const cPEType* type = engine.GetType("Explosion\n");
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->anyForEver);
    cPEEmitter* explosion = engine.Create("Explosion", 1.0f);
    ASSERT_NE(explosion, nullptr);
    D3DXMatrixTranslation(&explosion->transform, 5, 5, -1);

    float width[2] = {0, 0};
    for (int sample = 0; sample < 2; ++sample) {
        // Ten steps of 0.02 s, so the width is measured after 0.2 s and again after 0.4 s.
        for (int step = 0; step < 10; ++step) engine.Frame(0.02f);
        D3DXVECTOR3 high, low;
        const cParticleSystem* system = SystemOf(engine, explosion);
        ASSERT_NE(system, nullptr);
        system->GetAABB(&high, &low);
        width[sample] = high.x - low.x;
    }
    EXPECT_GT(width[0], 0.1f);
    EXPECT_GT(width[1], width[0]);
    // Three seconds are 150 steps, and the sampling above has already used 20, so fewer than 130
    // may remain. The limit of 1000 only keeps an endless effect from hanging the test.
    EXPECT_LT(StepsToEnd(engine, explosion, 1000), 150 - 20);
}

TEST_F(GeneratedSettingsTest, ShotsTrailUntilReleased) {
    for (const datagen::FireType& fire : datagen::kFireTypes) {
        const cPEType* type = engine.GetType(std::string(fire.name) + "\n");
        ASSERT_NE(type, nullptr) << fire.name;
        EXPECT_TRUE(type->anyForEver) << fire.name;
        cPEEmitter* shot = engine.Create(fire.name, 0.5f);
        // 250 steps are five seconds, and the emitter must outlast them all.
        EXPECT_EQ(StepsToEnd(engine, shot, 250), 250) << fire.name;
        const cParticleSystem* system = SystemOf(engine, shot);
        ASSERT_NE(system, nullptr);
        // One glow per step that fades within a second or two, not a swarm.
        EXPECT_GT(system->GetParticleCount(), 5) << fire.name;
        EXPECT_LT(system->GetParticleCount(), 200) << fire.name;
        // Each shot is released before the next begins, so the engine must hold no systems when
        // the loop is done.
        engine.ReleaseSystem(shot);
    }
    EXPECT_TRUE(engine.GetSystems().empty());
}

// Drawn with the generated glow texture: bright where the effect burns,
// dark away from it.
class GeneratedEffectsDrawnTest : public particletest::ParticleRenderTest {};

TEST_F(GeneratedEffectsDrawnTest, AnExplosionGlowsAtItsPoint) {
    LoadEngineFrom(kSettings.c_str(), kTexture.c_str());
    ASSERT_NE(StartAt("Explosion", 0.5f, -3, 1), nullptr);
    // A tenth of a second, enough for particles to appear while the explosion is still bright.
    for (int step = 0; step < 5; ++step) engine->Frame(0.02f);
    const auto pixels = Draw();
    const uint32_t centre = At(pixels, PixelX(-3), PixelY(1));
    EXPECT_GT(centre >> 16, 200u) << std::hex << centre;
    EXPECT_GT((centre >> 8) & 0xFF, 100u) << std::hex << centre;
    // Eight units across and five down from the explosion, where the picture must still be empty.
    EXPECT_EQ(At(pixels, PixelX(5), PixelY(-4)), 0u);
}

TEST_F(GeneratedEffectsDrawnTest, EachShotGlowsInItsOwnColour) {
    LoadEngineFrom(kSettings.c_str(), kTexture.c_str());
    // Shots are placed four units apart, at -6, -2, 2 and so on, so their glows do not run
    // together. The second loop restarts at -6 and must step the same way to pair each shot with
    // its own pixel.
    float x = -6;
    for (const datagen::FireType& fire : datagen::kFireTypes) {
        ASSERT_NE(StartAt(fire.name, 0.5f, x, 0), nullptr);
        x += 4;
    }
    engine->Frame(0.02f);
    const auto pixels = Draw();
    x = -6;
    for (const datagen::FireType& fire : datagen::kFireTypes) {
        const uint32_t lit = At(pixels, PixelX(x), PixelY(0));
        EXPECT_NE(lit, 0u) << fire.name;
        // The shot's strongest colour channel shows strongest.
        const uint32_t want = fire.colour & 0xFFFFFF;
        for (int shift : {0, 8, 16}) {
            // Only channels at full strength are tested. A colour of 0xFF8000 demands red above
            // 200 and says nothing about green or blue; a colour with no full channel is only
            // checked for being visible.
            if (((want >> shift) & 0xFF) == 0xFF) {
                EXPECT_GT((lit >> shift) & 0xFF, 200u) << fire.name;
            }
        }
        // Small: a world unit away there is nothing.
        EXPECT_EQ(At(pixels, PixelX(x), PixelY(1.2f)), 0u) << fire.name;
        x += 4;
    }
}

}  // namespace
