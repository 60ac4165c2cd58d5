// A battle for the world's tests: the small map's starting position with
// two armies of a few hundred units on their march (tests/support/Armies.h),
// the object and path ids numbered afresh for each, so that a battle played
// twice can be compared byte for byte.
#pragma once

#include "tests/support/Armies.h"
#include "tests/support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace battletest {

// Units a side: with the starting position's own, a few hundred objects.
constexpr int kPerSide = 150;
// 50 s of play: the march, the meeting of the fronts and the fight, with
// its pursuits, many of them to targets hemmed in by the press.
constexpr int kSteps = 2500;

class BattleTest : public ::testing::Test {
protected:
    // A new battle, numbered as the first one was; null, with a failure
    // added, when it cannot be made.
    std::unique_ptr<headless::HeadlessMatch> NewBattle() {
        ids.Reset();
        std::string error;
        auto loaded = std::make_unique<headless::HeadlessMatch>();
        if (!loaded->Load(TESS_DATA_SET_DIR, "small", &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        std::unique_ptr<headless::HeadlessMatch> match = armies::March(std::move(loaded), kPerSide, &error);
        if (!match) ADD_FAILURE() << error;
        return match;
    }

    armies::FreshIds ids;
};

}  // namespace battletest
