// MulDiv: the product is taken in 64 bits and the quotient rounded half away from zero.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MulDivTest, RoundsToTheNearestAndRefusesWhatDoesNotFit) {
    struct Case {
        int number, numerator, denominator, result;
    };
    // The result -1 covers both a zero denominator and a quotient outside int: 65536 x 65536 / 2
    // is 2^31, one past INT_MAX, while dividing by 4 gives 2^30 and fits. Halves move away from
    // zero: 7 / -2 = -3.5 gives -4.
    const Case cases[] = {
        {12, 96, 72, 16},   {10, 96, 72, 13},  {14, 96, 72, 19},  {9, 48, 72, 6},
        {1, 1, 2, 1},       {-1, 1, 2, -1},    {3, 1, 2, 2},      {5, 1, 4, 1},
        {7, 1, -2, -4},     {-7, -1, 2, 4},    {0, 5, 3, 0},      {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 1, 1, INT_MIN},
        {65536, 65536, 2, -1}, {65536, 65536, 4, 1073741824},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " x " << c.numerator << " / " << c.denominator;
}

}  // namespace
