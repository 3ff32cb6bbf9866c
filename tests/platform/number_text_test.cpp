// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/NumberText.h"

namespace {

std::string Fixed(double value, int decimals) {
    std::string text;
    AppendFixed(text, value, decimals);
    return text;
}

std::string Printf(double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST(NumberText, FixedMatchesPrintfOnEdgeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {
        0.0, -0.0, 0.0005, -0.0005, 0.00005, -0.00005, 0.0015, 0.0025, 0.125, 0.375, 2.5, -2.5,
        1.0 / 3, 65535.99998474121, 4294967295.0, -4294967295.999, 1e-300, 5e-324, 1e300,
        std::ldexp(1.0, 127), std::ldexp(1.0, -128), std::numeric_limits<double>::max(),
        std::nextafter(0.0005, 1.0), std::nextafter(0.0005, 0.0), inf, -inf,
        // Exact halves of the last digit kept: ties go to the even digit.
        0.0625, -0.0625, 0.1875, 0.03125, 0.09375, 0.5, 1.5, 0.25, 0.75,
        // At the ends of the 64-bit scaled values and beyond.
        1844674407370.9551, 18446744073709.551, 9007199254740993.0, 1e19, 1e-19,
    };
    for (const double v : values)
        for (const int decimals : {0, 1, 3, 4, 6, 9, 12})
            EXPECT_EQ(Fixed(v, decimals), Printf(v, decimals)) << v << " " << decimals;
    EXPECT_EQ(Fixed(std::nan(""), 3), "nan");
}

TEST(NumberText, FixedMatchesPrintfOnRandomValues) {
    struct Range {
        int lowestExponent;
        int highestExponent;
        int firstDecimals;
        int decimalsCount;
    };
    // Values of the size reports show with their decimals; then doubles of every binary
    // exponent with up to 12 decimals: those written the exact fast way and those beyond it.
    const unsigned seed = std::random_device{}();
    std::mt19937_64 random(seed);
    for (const Range& range : {Range{-30, 40, 3, 4}, Range{-1074, 80, 0, 13}}) {
        std::uniform_int_distribution<int> exponent(range.lowestExponent, range.highestExponent);
        std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
        for (int i = 0; i < 200000; ++i) {
            const double v = std::ldexp(mantissa(random), exponent(random));
            const int decimals = range.firstDecimals + i % range.decimalsCount;
            ASSERT_EQ(Fixed(v, decimals), Printf(v, decimals)) << "value " << v << ", seed " << seed;
        }
    }
}

TEST(NumberText, IntegersLikePrintf) {
    const long long values[] = {0, 7, -7, 42, 2147483647, -2147483648LL, 99999999999LL, 9223372036854775807LL,
                                -9223372036854775807LL - 1};
    for (const long long v : values) {
        for (const int width : {1, 2, 3}) {
            std::string text;
            AppendZeroPadded(text, v, width);
            char expected[32];
            std::snprintf(expected, sizeof expected, "%0*lld", width, v);
            EXPECT_EQ(text, expected) << v << " " << width;
        }
    }
}

}  // namespace
