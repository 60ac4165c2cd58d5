// A battle of a few hundred units on the small map, played twice from the
// same start: once with the game's search and once with the tests' plain
// one in its place. Every search must answer alike (found or not, the same
// stretch), so the two games end in the same saved world, byte for byte.
#include "tests/support/Armies.h"
#include "tests/support/HeadlessMatch.h"
#include "tests/support/XmlDamage.h"
#include "tests/world/pathfinding/reference_search.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace {

constexpr int kPerSide = 150;
// 50 s of play: the march, the meeting of the fronts and the fight, with
// its pursuits, many of them to targets hemmed in by the press.
constexpr int kSteps = 2500;

struct Played {
    std::string saved;
    int objectsAtStart = 0, objectsAtEnd = 0;
    long searches = 0, failed = 0;
};

class PlayedTwice : public ::testing::Test {
protected:
    void SetUp() override {
        objectIds = RTSGameObject::NextObjectID;
        pathIds = IPathData::NextID;
    }
    void TearDown() override {
        RTSGameObject::NextObjectID = objectIds;
        IPathData::NextID = pathIds;
    }

    // The battle from the start, ids numbered afresh; with the plain search
    // when asked, counting its searches.
    Played Play(bool plain) {
        RTSGameObject::NextObjectID = objectIds;
        IPathData::NextID = pathIds;
        Played played;
        std::string error;
        auto loaded = std::make_unique<headless::HeadlessMatch>();
        if (!loaded->Load(TESS_DATA_SET_DIR, "small", &error)) {
            ADD_FAILURE() << error;
            return played;
        }
        std::unique_ptr<headless::HeadlessMatch> match = armies::March(std::move(loaded), kPerSide, &error);
        if (!match) {
            ADD_FAILURE() << error;
            return played;
        }
        RTSGameLevel* level = match->Level();
        PathFinder& finder = level->pathFinder;
        const int size = static_cast<int>(level->mapSize);
        pathtest::ReferenceSearch reference(level, size);
        if (plain)
            finder.searchInstead = [&](unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy,
                                       RTSSquadron* squadron, bool startFirst) {
                EXPECT_EQ(squadron, nullptr) << "the plain search knows no squadrons";
                ++played.searches;
                // A start off the map finds nothing.
                const pathtest::ReferenceSearch::Result result =
                    sx < size && sy < size ? reference.Run(sx, sy, gx, gy, startFirst)
                                           : pathtest::ReferenceSearch::Result{};
                played.failed += result.found ? 0 : 1;
                finder.stretch = result.stretch;
                return result.found;
            };
        played.objectsAtStart = level->objectManager->GetNumObjects();
        for (int step = 0; step < kSteps; ++step) match->StepAsPlayed();
        played.objectsAtEnd = level->objectManager->GetNumObjects();
        finder.searchInstead = nullptr;
        TiXmlDocument saved;
        level->WriteToXMLFile(&saved);
        played.saved = xmldamage::Print(saved);
        return played;
    }

    unsigned int objectIds = 0;
    int pathIds = 0;
};

TEST_F(PlayedTwice, ABattleEndsInTheSameSavedWorldWithTheGameSearchAsWithThePlainOne) {
    const Played game = Play(false);
    const Played plain = Play(true);
    ASSERT_FALSE(game.saved.empty());
    EXPECT_EQ(game.objectsAtStart, plain.objectsAtStart);
    // The battle was fought: units died, and searches failed as well as found ways.
    EXPECT_LT(plain.objectsAtEnd, plain.objectsAtStart - 20);
    EXPECT_GT(plain.failed, 50);
    EXPECT_GT(plain.searches - plain.failed, 2 * kPerSide);
    EXPECT_EQ(game.objectsAtEnd, plain.objectsAtEnd);
    // The first difference, where there is one, is easier to read than the whole.
    size_t first = 0;
    while (first < game.saved.size() && first < plain.saved.size() && game.saved[first] == plain.saved[first]) ++first;
    EXPECT_TRUE(game.saved == plain.saved) << "the saved worlds differ from byte " << first << ": game \""
                                           << game.saved.substr(first > 200 ? first - 200 : 0, 400) << "\", plain \""
                                           << plain.saved.substr(first > 200 ? first - 200 : 0, 400) << "\"";
    RecordProperty("searches", static_cast<int>(plain.searches));
    RecordProperty("failed", static_cast<int>(plain.failed));
}

}  // namespace
