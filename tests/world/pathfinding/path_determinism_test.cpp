// A battle of a few hundred units on the small map, played twice from the
// same start: once with the game's search and once with the tests' plain
// one in its place. Every search must answer alike (found or not, the same
// stretch), so the two games end in the same saved world, byte for byte.
#include "tests/world/battle_fixture.h"
#include "tests/world/pathfinding/reference_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace battletest;

class PlayedTwice : public BattleTest {};

TEST_F(PlayedTwice, ABattleEndsInTheSameSavedWorldWithTheGameSearchAsWithThePlainOne) {
    std::unique_ptr<headless::HeadlessMatch> game = NewBattle();
    ASSERT_TRUE(game);
    const int atStart = game->Manager()->GetNumObjects();
    const std::string gameSaved = armies::PlayAndSave(*game, kSteps);
    const int gameAtEnd = game->Manager()->GetNumObjects();
    game.reset();

    std::unique_ptr<headless::HeadlessMatch> plain = NewBattle();
    ASSERT_TRUE(plain);
    RTSGameLevel* level = plain->Level();
    PathFinder& finder = level->pathFinder;
    const int size = static_cast<int>(level->mapSize);
    pathtest::ReferenceSearch reference(level, size);
    long searches = 0, failed = 0;
    finder.searchInstead = [&](unsigned short sx, unsigned short sy, unsigned short gx, unsigned short gy,
                               RTSSquadron* squadron, bool startFirst) {
        EXPECT_EQ(squadron, nullptr) << "the plain search knows no squadrons";
        ++searches;
        // A start off the map finds nothing.
        const pathtest::ReferenceSearch::Result result =
            sx < size && sy < size ? reference.Run(sx, sy, gx, gy, startFirst) : pathtest::ReferenceSearch::Result{};
        failed += result.found ? 0 : 1;
        finder.stretch = result.stretch;
        return result.found;
    };
    EXPECT_EQ(plain->Manager()->GetNumObjects(), atStart);
    const std::string plainSaved = armies::PlayAndSave(*plain, kSteps);
    finder.searchInstead = nullptr;

    // The battle was fought: units died, and searches failed as well as found ways.
    EXPECT_LT(plain->Manager()->GetNumObjects(), atStart - 20);
    EXPECT_GT(failed, 50);
    EXPECT_GT(searches - failed, 2 * kPerSide);
    EXPECT_EQ(plain->Manager()->GetNumObjects(), gameAtEnd);
    EXPECT_TRUE(gameSaved == plainSaved) << "the saved worlds differ " << armies::FirstDifference(gameSaved, plainSaved);
    RecordProperty("searches", static_cast<int>(searches));
    RecordProperty("failed", static_cast<int>(failed));
}

}  // namespace
