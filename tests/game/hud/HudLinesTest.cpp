/*
 * Checks the clock, resource and bar helpers of the hud by calling them with tables of numbers and
 * comparing what they return, without a window or a level.
 */
#include "game/hud/HudLines.h"

#include <gtest/gtest.h>

namespace {

// The tenth is cut, not rounded: 3599.99 ends in 59.9. Whole days drop out, so 90061.25 reads
// 01:01:01.2.
TEST(HudLinesTest, GameTimeReadsHoursMinutesSecondsAndTenths) {
    struct Case {
        float time;
        const char* text;
    } cases[] = {
        {0.0f, "00:00:00.0"},  {65.3f, "00:01:05.3"}, {125.5f, "00:02:05.5"},
        {3599.99f, "00:59:59.9"}, {86400.0f, "00:00:00.0"}, {90061.25f, "01:01:01.2"},
        {-4.0f, "00:00:00.0"},  {1e30f, "00:00:00.0"}, {0.7f, "00:00:00.7"}, {2.3f, "00:00:02.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(hud::GameTimeText(c.time), c.text) << c.time;
    EXPECT_EQ(hud::TimeLineText(125.5f, 59.6f), "Game time: 00:02:05.5.  FPS:60");
}

// The cases fit a scale raised to a multiple of 5000, at least 5000: with limit 5001, 5000 fills
// half of 0.58.
TEST(HudLinesTest, ResourceLineAndBar) {
    EXPECT_EQ(hud::ResourceLineText(1234.4f, 5000.0f), "Energium mined: 1234/5000");
    EXPECT_LT(hud::ResourceLineText(3e38f, 3e38f).size(), 128u);
    struct Case {
        float resource, limit, width;
    } cases[] = {
        {0, 5000, 0.0f},       {2500, 5000, 0.29f},   {5000, 5000, 0.58f},  {7000, 5000, 0.58f},
        {5000, 5001, 0.29f},   {10000, 8000, 0.58f},  {2500, 0, 0.29f},     {-100, 5000, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(hud::ResourceBarWidth(c.resource, c.limit), c.width, 1e-6f) << c.resource << "/" << c.limit;
}

}  // namespace
