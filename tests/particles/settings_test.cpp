// Reading the particle settings file: the fields of a type, names with their
// line break, Windows line ends, and files that must be refused without a
// crash or a hang.
#include "platform/crt.h"
#include "tests/particles/particle_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using particletest::EngineTest;
using particletest::TwoKeyType;

// Two types; "Fire" has an additive channel with a comment and an
// alpha-blended channel that emits for ever.
std::string TwoTypes(const std::string& eol) {
    // A type is a name line, a line with channel count and gravity, then its channels. A channel
    // is a header of key count, end time, blend class and interval, followed by that many keys of
    // time, alpha, red, green, blue, speed and size. The very last key has no line break, so the
    // end of the file must finish it too.
    return "Fire" + eol + "2, 0.5" + eol + "3, 1.5, 1, 0.1   flames, with a comment" + eol +
           "0, 1, 1, 0.5, 0.25, 100, 2" + eol + "0.5, 0.5, 0.8, 0.4, 0.2, 50, 3" + eol + "1, 0, 0.6, 0.3, 0.1, 0, 4" +
           eol + "2, -1, 0, 0.25" + eol + "0, 0.5, 0.2, 0.2, 0.2, 10, 1" + eol + "2, 0, 0.1, 0.1, 0.1, 5, 2" + eol +
           "Spark" + eol + "1, 0" + eol + "2, 0.2, 1, 0.02" + eol + "0, 1, 1, 1, 1, 1000, 0.1" + eol +
           "0.3, 0, 1, 1, 1, 1000, 0.1";
}

// The parameter is the line end that TwoTypes puts after each line.
class SettingsTest : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SettingsTest, ReadsEveryFieldWhateverTheLineEnds) {
    Load(TwoTypes(GetParam()));
    ASSERT_EQ(engine->GetTypeCount(), 2u);
    // The name is stored with one line break and nothing else.
    EXPECT_EQ(engine->GetType("Fire"), nullptr);
    // This lookup must fail even for the file written with Windows line ends: reading reduces them
    // to a single line feed, which is what Type appends to the name.
    EXPECT_EQ(engine->GetType("Fire\r\n"), nullptr);
    cPEType* fire = Type("Fire");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(Type("Spark"), nullptr);

    ASSERT_EQ(fire->channelCount, 2);
    EXPECT_FLOAT_EQ(fire->gravity, 0.5f);
    EXPECT_FLOAT_EQ(fire->endTimes[0], 1.5f);
    EXPECT_FLOAT_EQ(fire->intervals[0], 0.1f);
    EXPECT_FLOAT_EQ(fire->intervals[1], 0.25f);
    // A negative end time is what makes a channel emit for ever: channel 0 ends at 1.5, channel 1
    // has -1. One such channel is enough to set anyForEver for the whole type.
    EXPECT_FALSE(fire->forEver[0]);
    EXPECT_TRUE(fire->forEver[1]);
    EXPECT_TRUE(fire->anyForEver);
    // The -1 of channel 1 takes no part in the maximum, which leaves the 1.5 of channel 0.
    EXPECT_FLOAT_EQ(fire->longestEndTime, 1.5f);

    // Channel 0: three additive keys in file order, only the last marked last.
    const cPEStep* key = &fire->firstKeys[0];
    // Each value differs from key to key, so keys that were swapped or read twice would show up
    // here.
    const float times[] = {0.0f, 0.5f, 1.0f}, sizes[] = {2, 3, 4}, speeds[] = {100, 50, 0};
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(key, nullptr) << "key " << k;
        EXPECT_FLOAT_EQ(key->time, times[k]);
        EXPECT_FLOAT_EQ(key->size, sizes[k]);
        EXPECT_FLOAT_EQ(key->speed, speeds[k]);
        EXPECT_TRUE(key->additive);
        EXPECT_EQ(key->last, k == 2);
        key = key->next;
    }
    // After three steps the walk must have run off the chain; a fourth key, or a link into channel
    // 1, would leave a pointer here.
    EXPECT_EQ(key, nullptr);
    EXPECT_FLOAT_EQ(fire->firstKeys[0].green, 0.5f);
    EXPECT_FLOAT_EQ(fire->firstKeys[0].blue, 0.25f);

    // Channel 1: blend class 0 is alpha-blended, on every key.
    EXPECT_FALSE(fire->firstKeys[1].additive);
    ASSERT_NE(fire->firstKeys[1].next, nullptr);
    EXPECT_FALSE(fire->firstKeys[1].next->additive);
    EXPECT_TRUE(fire->firstKeys[1].next->last);
}

// The cases are named by hand because a line break cannot be part of a test name.
INSTANTIATE_TEST_SUITE_P(LineEnds, SettingsTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param) == "\n" ? "Unix" : "Windows"; });

// The four types carry three different names, so the second "Twice" must replace the first rather
// than add to the count. The blank lines at the end must not be taken for another type.
TEST_F(EngineTest, NamesAreReadWholeAndTheLaterOfTwoWins) {
    const std::string name23 = "ABCDEFGHIJKLMNOPQRSTUVW";
    const std::string name40 = std::string(40, 'n');
    Load(TwoKeyType(name23, 1, 0.1f) + TwoKeyType("Twice", 1, 0.1f, 1, 1, 1.0f) + TwoKeyType(name40, 1, 0.1f) +
         TwoKeyType("Twice", 1, 0.1f, 1, 1, 2.0f) + "\n\n  \n");
    EXPECT_EQ(engine->GetTypeCount(), 3u);
    EXPECT_NE(Type(name23), nullptr);
    EXPECT_NE(Type(name40), nullptr);
    ASSERT_NE(Type("Twice"), nullptr);
    // Gravity is the only difference between the two "Twice" types: 1 in the earlier, 2 in the
    // later.
    EXPECT_FLOAT_EQ(Type("Twice")->gravity, 2.0f);
    // Create takes the bare name, whereas GetType wants it with its line break.
    EXPECT_NE(engine->Create(name23, 1.0f), nullptr);
}

TEST_F(EngineTest, OnlyBlendClassOneIsAdditive) {
    const struct {
        int blend;
        bool additive;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    std::string settings;
    // All four blend classes go into one file, each type named after its number, so one reading
    // covers them.
    for (const auto& c : cases) settings += TwoKeyType("Blend" + std::to_string(c.blend), 1.0f, 0.1f, 1.0f, c.blend);
    Load(settings);
    for (const auto& c : cases) {
        const cPEType* type = Type("Blend" + std::to_string(c.blend));
        ASSERT_NE(type, nullptr) << c.blend;
        EXPECT_EQ(type->firstKeys[0].additive, c.additive) << c.blend;
        // The class stands once in the channel header but is stored in each key, so the second key
        // is checked as well.
        EXPECT_EQ(type->firstKeys[0].next->additive, c.additive) << c.blend;
    }
}

TEST_F(EngineTest, TextAfterTheLastKeyIsSkipped) {
    // The trailing word follows the last number on the same line and has no line break after it.
    // It must neither spoil that key nor start a third type.
    Load(TwoKeyType("First", 1, 0.1f) + "Last\n1, 0\n2, 1, 1, 0.1\n0, 1, 1, 1, 1, 0, 1\n1, 1, 1, 1, 1, 0, 1  end");
    EXPECT_EQ(engine->GetTypeCount(), 2u);
    EXPECT_NE(Type("Last"), nullptr);
}

TEST_F(EngineTest, EndTimesGiveTheLongestAndTheForEverFlag) {
    // The longest end time, 2, sits in the middle channel, so taking simply the first (0.5) or the
    // last (1) would fail.
    Load("Ends\n3, 0\n"
         "2, 0.5, 1, 0.1\n0, 1, 1, 1, 1, 0, 1\n1, 1, 1, 1, 1, 0, 1\n"
         "2, 2, 1, 0.1\n0, 1, 1, 1, 1, 0, 1\n1, 1, 1, 1, 1, 0, 1\n"
         "2, 1, 1, 0.1\n0, 1, 1, 1, 1, 0, 1\n1, 1, 1, 1, 1, 0, 1\n" +
         TwoKeyType("Endless", -1, 0.1f));
    ASSERT_NE(Type("Ends"), nullptr);
    EXPECT_FLOAT_EQ(Type("Ends")->longestEndTime, 2.0f);
    EXPECT_FALSE(Type("Ends")->anyForEver);
    ASSERT_NE(Type("Endless"), nullptr);
    EXPECT_TRUE(Type("Endless")->anyForEver);
    // With no channel that ends, the longest end time stays at 0, so it has to be read together
    // with anyForEver.
    EXPECT_FLOAT_EQ(Type("Endless")->longestEndTime, 0.0f);
}

TEST_F(EngineTest, AMissingFileLeavesNoTypesAndEveryEffectUnknown) {
    // Load would write the file first, so the engine is set up by hand with a path that does not
    // exist.
    engine = std::make_unique<cParticleEngine>();
    engine->Init(nullptr, "no such folder\\PSSettings.txt", nullptr);
    EXPECT_EQ(engine->GetTypeCount(), 0u);
    EXPECT_EQ(log.Count("could not open the particle settings file"), 1u);
    EXPECT_EQ(engine->Create("Explosion", 1.0f), nullptr);
    EXPECT_TRUE(log.Has("Particle Engine: cParticleSystem::Create - cPEType object 'Explosion' not found."));
    // A fire type of any length from a unit definition: the line still says what happened.
    EXPECT_EQ(engine->Create(std::string(3000, 'F'), 1.0f), nullptr);
    // Names in this message are cut to 64 characters and closed with three dots, which keeps the
    // "not found" part within the line.
    EXPECT_TRUE(log.Has("Particle Engine: cParticleSystem::Create - cPEType object '" + std::string(64, 'F') +
                        "...' not found."));
    EXPECT_TRUE(engine->GetSystems().empty());
}

TEST_F(EngineTest, InitSeedsThisThreadsGenerator) {
    // These are the first two numbers that follow seed 334, the seed Init is expected to set. If
    // that seed changes, this one must change with it.
    srand(334);
    const int first = rand(), second = rand();
    // Moves the generator to another sequence, so the match below can only come from the seeding
    // during Load.
    srand(1);
    Load(TwoKeyType("Any", 1, 0.1f));
    EXPECT_EQ(rand(), first);
    EXPECT_EQ(rand(), second);
}

// A bad type between two good ones: either it alone is left out, or reading
// stops there and what came before is kept. Never a hang or a crash.
struct BadType {
    const char* what;
    std::string text;
    // True if the type after the bad one must still be read, false if reading must end at the bad
    // one.
    bool readingGoesOn;
    // Part of the expected log line, which must turn up exactly once.
    const char* logged;
    std::string name = "Bad";
};

class RefusedTypeTest : public EngineTest, public ::testing::WithParamInterface<BadType> {};

TEST_P(RefusedTypeTest, IsLeftOutAndLogged) {
    const BadType& bad = GetParam();
    Load(TwoKeyType("Before", 1, 0.1f) + bad.name + "\n" + bad.text + TwoKeyType("After", 1, 0.1f));
    EXPECT_NE(Type("Before"), nullptr);
    EXPECT_EQ(Type(bad.name), nullptr);
    // "After" is the probe for where reading went: present if only the bad type was skipped,
    // absent if reading stopped.
    EXPECT_EQ(Type("After") != nullptr, bad.readingGoesOn);
    EXPECT_EQ(log.Count(bad.logged), 1u);
    // Nothing of the bad type can be started, and stepping what runs ends.
    EXPECT_EQ(engine->Create(bad.name, 1.0f), nullptr);
    // "Before" emits until 1 s and its particles live 1 s, so it is over after about 2 s. The 200
    // steps of 0.02 s cover 4 s, enough for it to finish and leave the list empty.
    ASSERT_NE(engine->Create("Before", 1.0f), nullptr);
    for (int step = 0; step < 200; ++step) engine->Frame(0.02f);
    EXPECT_TRUE(engine->GetSystems().empty());
}

const std::string kKeys = "0, 1, 1, 1, 1, 0, 1\n1, 1, 1, 1, 1, 0, 1\n";

// Zero counts and bad intervals leave the layout readable, so the reader can pass over the type
// and find "After". A count out of range or a missing number ends the reading. The key count in
// HugeKeyCount does not fit even in 64 bits. NoGravity has its second number only on the next
// line, which must not be borrowed, and ShortKey gives six of a key's seven values.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedTypeTest,
    ::testing::Values(BadType{"IntervalZero", "1, 0\n2, 1, 1, 0\n" + kKeys, true, "emission interval 0"},
                      BadType{"IntervalNegative", "1, 0\n2, 1, 1, -0.5\n" + kKeys, true, "emission interval -0.5"},
                      BadType{"SecondChannelIntervalZero", "2, 0\n2, 1, 1, 0.1\n" + kKeys + "2, 1, 1, 0\n" + kKeys,
                              true, "emission interval 0"},
                      BadType{"NoKeys", "1, 0\n0, 1, 1, 0.1\n", true, "has no keys"},
                      BadType{"NoChannels", "0, 0\n", true, "has no channels"},
                      BadType{"NegativeChannels", "-3, 0\n", false, "has -3 channels"},
                      BadType{"HugeChannelCount", "100000, 0\n2, 1, 1, 0.1\n" + kKeys, false, "has 100000 channels"},
                      BadType{"HugeKeyCount", "1, 0\n99999999999999999999, 1, 1, 0.1\n" + kKeys, false, "keys (at most"},
                      BadType{"WordForANumber", "1, 0\n2, soon, 1, 0.1\n" + kKeys, false, "no complete header"},
                      BadType{"NoGravity", "1\n2, 1, 1, 0.1\n" + kKeys, false, "no channel count and gravity"},
                      BadType{"ShortKey", "1, 0\n2, 1, 1, 0.1\n0, 1, 1, 1, 1, 0\n", false, "is incomplete"},
                      // A name line longer than a log line: the refusal must still be readable.
                      BadType{"HugeName", "-3, 0\n", false, "has -3 channels", std::string(3000, 'N')}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
