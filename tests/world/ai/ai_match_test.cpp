// A headless match from the data set's starting position on the small map:
// its computer side, left with its HQ alone, against a first player that
// does nothing.
#include "tests/support/HeadlessMatch.h"

#include <gtest/gtest.h>

namespace {

using namespace headless;

// Game time within which the whole plan must have run.
constexpr double kSpan = 900.0;

TEST(HeadlessMatch, AComputerSideBuildsItsPlanMinesProducesAndAttacksTheFirstPlayersBuildings) {
    HeadlessMatch match;
    std::string error;
    ASSERT_TRUE(match.Load(TESS_DATA_SET_DIR, "small", &error)) << error;
    ASSERT_NE(dynamic_cast<RTSAIPlayerBase*>(match.Player(1)), nullptr) << "the second player is a computer side";
    match.KeepOnlyHQ(1);
    ASSERT_EQ(match.Player(1)->owned_objects.size(), 1u);
    while (match.Seconds() < kSpan && match.FirstPlayerDamagedAt() < 0) match.Step();

    const Milestones m = match.MilestonesOf(1);
    EXPECT_GE(m.minePlaced, 0.0) << "a mine";
    EXPECT_GE(m.factoryPlaced, 0.0) << "a factory";
    EXPECT_GE(m.mined, 0.0) << "Energium mined";
    EXPECT_GE(m.unit, 0.0) << "units produced";
    EXPECT_GE(m.attack, 0.0) << "an attack launched";
    EXPECT_GE(match.FirstPlayerDamagedAt(), 0.0) << "the first player's buildings damaged";
    // The plan's order: the mine before the factory, which needs it paid
    // for; units before the attack that sends them, and the attack before
    // the damage it does.
    EXPECT_LT(m.minePlaced, m.factoryPlaced);
    EXPECT_LT(m.minePlaced, m.mined);
    EXPECT_LT(m.unit, m.attack);
    EXPECT_LT(m.attack, match.FirstPlayerDamagedAt());
    auto* opponent = dynamic_cast<RTSAIPlayerBase*>(match.Player(1));
    ASSERT_NE(opponent, nullptr);
    for (unsigned int id : opponent->attackUnits) EXPECT_NE(match.Manager()->GetUnit(id), nullptr);
}

}  // namespace
