// MulDiv: scaling by a fraction without overflowing the product.
#include "platform/win32.h"

#include <climits>
#include <cstdint>

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t p = product < 0 ? -product : product;
    // Widening before the negation lets INT_MIN become positive.
    const int64_t d = denominator < 0 ? -int64_t(denominator) : int64_t(denominator);
    // Adding half the divisor rounds halves away from zero: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and
    // -5 gives -3.
    int64_t result = (p + d / 2) / d;
    if (negative) result = -result;
    if (result > INT_MAX || result < INT_MIN) return -1;
    return int(result);
}
