// The data set's randomness: repeatable streams, bounded values, and noise
// that tiles with its period.
#include "tools/datagen/Noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// A stream is fixed wholly by its seed, so 64 draws from two generators seeded with 42 must match
// one by one, while seed 43 must differ somewhere in the sequence.
TEST(Rng, SameSeedSameStreamOtherSeedOtherStream) {
    datagen::Rng a(42), b(42), c(43);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 64; ++i) {
        sa.push_back(a.Next());
        sb.push_back(b.Next());
        sc.push_back(c.Next());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // At least 61 of the 64 draws must be distinct. This leaves room for a chance repeat but
    // catches a stream that sticks or falls into a short cycle.
    EXPECT_GT(std::set<uint32_t>(sa.begin(), sa.end()).size(), 60u);
}

TEST(Rng, RangesStayInsideTheirBoundsAndReachBothEnds) {
    datagen::Rng rng(7);
    bool low = false, high = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = rng.Int(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        // Int includes both ends, so -3..3 has seven outcomes and 2000 draws should meet each end
        // many times. Unit and Range leave their upper end out, hence the strict comparison for
        // them.
        low = low || v == -3;
        high = high || v == 3;
        const float u = rng.Unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float r = rng.Range(2.0f, 5.0f);
        ASSERT_GE(r, 2.0f);
        ASSERT_LT(r, 5.0f);
    }
    EXPECT_TRUE(low && high);
    EXPECT_EQ(rng.Int(5, 5), 5);
    EXPECT_EQ(rng.Int(5, 1), 5);  // an empty range gives its low end
    datagen::Rng wide(9);
    // This span holds 2^32 values, one more than uint32_t can count, so a width computed in 32
    // bits would wrap to 0. Every int is a legal result, so the loop only has to run through.
    for (int i = 0; i < 100; ++i) {
        const int v = wide.Int(INT32_MIN, INT32_MAX);  // the whole int range does not overflow
        (void)v;
    }
}

TEST(Noise, ValuesStayInTheUnitRange) {
    for (int i = 0; i < 500; ++i) {
        // x runs from -50 to about 134.6 and y from -80 to about 374.1, so cells on both sides of
        // zero are sampled.
        const float x = i * 0.37f - 50, y = i * 0.91f - 80;
        const float v = datagen::ValueNoise(1, x, y);
        const float f = datagen::Fbm(2, x, y, {.octaves = 6});
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        const datagen::CellSample s = datagen::Cells(3, x, y);
        ASSERT_LE(s.f1, s.f2);
        ASSERT_LT(s.f1, 1.5f);
    }
}

TEST(Noise, PeriodicNoiseRepeatsAcrossItsPeriod) {
    const int period = 5;
    // The points include one just short of the wrap, 4.99 with period 5, and one left of zero,
    // -0.6, where rounding down and truncating pick different cells.
    const float points[][2] = {{0.25f, 0.5f}, {3.7f, 1.1f}, {4.99f, 4.2f}, {-0.6f, 2.3f}};
    for (const auto& p : points) {
        const float x = p[0], y = p[1];
        EXPECT_NEAR(datagen::ValueNoise(4, x, y, period), datagen::ValueNoise(4, x + period, y, period), 1e-4);
        EXPECT_NEAR(datagen::ValueNoise(4, x, y, period), datagen::ValueNoise(4, x, y - period, period), 1e-4);
        const datagen::FbmOptions o{.octaves = 5, .period = period};
        EXPECT_NEAR(datagen::Fbm(5, x, y, o), datagen::Fbm(5, x + period, y + period, o), 1e-4);
        const datagen::CellSample a = datagen::Cells(6, x, y, period), b = datagen::Cells(6, x - period, y, period);
        EXPECT_NEAR(a.f1, b.f1, 1e-4);
        EXPECT_NEAR(a.f2, b.f2, 1e-4);
        // The distances may differ by float rounding, but the nearest cell must keep exactly the
        // same id when it is reached from one period away.
        EXPECT_EQ(a.id, b.id);
    }
    // Without a period the lattice does not repeat there.
    EXPECT_NE(datagen::ValueNoise(4, 0.25f, 0.5f), datagen::ValueNoise(4, 5.25f, 0.5f));
}

}  // namespace
