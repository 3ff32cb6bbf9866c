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
    };
    for (const double v : values)
        for (const int decimals : {3, 4, 6}) EXPECT_EQ(Fixed(v, decimals), Printf(v, decimals)) << v << " " << decimals;
    EXPECT_EQ(Fixed(std::nan(""), 3), "nan");
}

TEST(NumberText, FixedMatchesPrintfOnRandomValues) {
    const unsigned seed = std::random_device{}();
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> exponent(-30, 40);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::ldexp(mantissa(random), exponent(random));
        const int decimals = 3 + i % 4;
        ASSERT_EQ(Fixed(v, decimals), Printf(v, decimals)) << "value " << v << ", seed " << seed;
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
