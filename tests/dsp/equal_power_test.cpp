/*
 * Checks the equal-power crossfade table in four ways. Listed entries must hold exact values, and
 * every entry must be a 1/32768 step as printed to six decimals. Entries below 511 must sit in a
 * narrow band around a quarter cosine, and the curve must fall everywhere except at four listed
 * places. Entries that a crossfade pairs must keep their squared sum close to one. The tests share
 * no state: each reads the table directly, and the cosine helper is the only reference they use.
 */
#include "zelsp_equal_power_curve.h"
#include "zelsp_test_support.h"

#include <cmath>
#include <cstdio>

namespace {

// Reference quarter cosine over 512 steps: index 0 gives 1 and index 256 gives cos(pi/4), about
// 0.707107, so the table's 0.708099 there sits 0.00099 above it.
double ideal(int i)
{
    return std::cos(3.14159265358979323846 / 2.0 * i / 512.0);
}

} // namespace

TEST(EqualPowerCurve, ListedEntriesAreExact)
{
    // Order does not matter to the loop. The entries at 3, 4, 12 and 13 pin the equal neighbours
    // that the falling-curve test allows, and 511 is pinned to exactly 0.
    const struct { int i; float gain; } listed[] = {
        {0, 0.999939f}, {1, 0.999908f}, {2, 0.999939f}, {5, 0.999847f}, {8, 0.999664f},
        {9, 0.999695f}, {32, 0.995331f}, {64, 0.981171f}, {96, 0.957611f}, {127, 0.925903f},
        {128, 0.924683f}, {160, 0.882965f}, {192, 0.832489f}, {224, 0.774017f}, {255, 0.710358f},
        {256, 0.708099f}, {257, 0.705994f}, {288, 0.635315f}, {320, 0.556519f}, {352, 0.472198f},
        {383, 0.386200f}, {384, 0.383331f}, {416, 0.290802f}, {448, 0.195404f}, {480, 0.098175f},
        {500, 0.036896f}, {505, 0.021484f}, {508, 0.012268f}, {509, 0.009216f}, {510, 0.006042f},
        {511, 0.0f}, {3, 0.999908f}, {4, 0.999908f}, {12, 0.999298f}, {13, 0.999298f},
    };
    // EXPECT_EQ compares floats bit for bit, so each literal must round to the very float the
    // table holds; streaming e.i names the failing index.
    for (const auto& e : listed)
        EXPECT_EQ(zelsp_equal_power_curve[e.i], e.gain) << e.i;
}

TEST(EqualPowerCurve, EveryEntryIsASixDecimalMultipleOf1Over32768)
{
    for (int i = 0; i < ZELSP_EQUAL_POWER_CURVE_SIZE; ++i) {
        const float gain = zelsp_equal_power_curve[i];
        // k is the nearest whole count of 1/32768 steps, e.g. 32766 for entry 0.
        const long k = std::lround(static_cast<double>(gain) * 32768.0);
        char text[32];
        // Printing the step value to six decimals and parsing it back must give the stored float.
        // So 32766 / 32768 = 0.99993896... is stored as the float of "0.999939", not as the exact
        // step.
        std::snprintf(text, sizeof text, "%.6f", static_cast<double>(k) / 32768.0);
        ASSERT_EQ(gain, std::strtof(text, nullptr)) << i;
    }
}

TEST(EqualPowerCurve, StaysInItsBandAroundTheCosine)
{
    // Entry 511 is excluded: it is 0, while the cosine there is about 0.00307, which is below the
    // lower edge of the band.
    for (int i = 0; i < 511; ++i) {
        const double gain = zelsp_equal_power_curve[i];
        // The band is lopsided: at most 0.0001 below the cosine, up to 0.0012 above it. Entry 510
        // at 0.006042 against about 0.006136 is 0.000094 below.
        ASSERT_GE(gain, ideal(i) - 0.0001) << i;
        ASSERT_LE(gain, ideal(i) + 0.0012) << i;
    }
}

TEST(EqualPowerCurve, FallsStrictlyExceptTheListedDepartures)
{
    const float* c = zelsp_equal_power_curve;
    // Pairs 1 and 2 and pairs 8 and 9 rise, while 3 and 4 and 12 and 13 are equal; the loop below
    // skips exactly these four starting indexes.
    EXPECT_GT(c[2], c[1]);
    EXPECT_EQ(c[3], c[4]);
    EXPECT_GT(c[9], c[8]);
    EXPECT_EQ(c[12], c[13]);
    for (int i = 0; i < 511; ++i) {
        if (i == 1 || i == 3 || i == 8 || i == 12)
            continue;
        ASSERT_LT(c[i + 1], c[i]) << i;
    }
}

TEST(EqualPowerCurve, CrossfadePairsKeepThePower)
{
    // The mix reads entries whose indexes add up to 510 or 511. The two pairs
    // that the fixed top and bottom entries force, (0, 511) and (1, 510), sum
    // to 0.99988 and 0.99985: within 0.001 dB, just under the general band.
    for (int i = 0; i < ZELSP_EQUAL_POWER_CURVE_SIZE; ++i) {
        // The partner j is 510 - i or 511 - i; a partner past either end of the table is skipped.
        for (int sum : {510, 511}) {
            const int j = sum - i;
            if (j < 0 || j >= ZELSP_EQUAL_POWER_CURVE_SIZE)
                continue;
            const double a = zelsp_equal_power_curve[i];
            const double b = zelsp_equal_power_curve[j];
            // Worked case: i = 256 and j = 255 give 0.708099² + 0.710358² = 0.50140 + 0.50461 =
            // 1.00601, inside 0.9999..1.0093.
            const double power = a * a + b * b;
            const bool forced = (i == 0 && j == 511) || (i == 511 && j == 0) || (i == 1 && j == 510) || (i == 510 && j == 1);
            // The upper bound of 1.0093 is about +0.04 dB of power.
            ASSERT_LE(power, 1.0093) << i << " " << j;
            ASSERT_GE(power, forced ? 0.99985 : 0.9999) << i << " " << j;
        }
    }
}
