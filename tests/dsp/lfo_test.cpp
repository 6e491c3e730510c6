/*
 * Tests the LFO's tables, rate, phase and waveform handling. The Lfo fixture runs ProcessRate's
 * setup and then zelsp_lfo_init, so each test starts from a sine table of 512 entries, zero rate
 * and polarity 1. Every parameter goes through zelsp_lfo_set with an id and a float.
 * zelsp_lfo_tick advances the phase and writes lfo.output. The phase is kept in [0, 512). The
 * table is rebuilt on a waveform change and negated in place on inversion, so tests read lfo.table
 * directly to see both effects.
 */
#include "zelsp_lfo.h"
#include "zelsp_test_support.h"

#include <cmath>
#include <cstdio>

namespace {

// The fixture drives the LFO through its public setter. at() reads a raw table entry, so a check
// sees the stored value, including any sign left by inversion.
class Lfo : public ProcessRate
{
protected:
    void SetUp() override
    {
        ProcessRate::SetUp();
        zelsp_lfo_init(&lfo);
    }
    void shape(int number) { zelsp_lfo_set(&lfo, ZELSP_LFO_WAVEFORM, static_cast<float>(number)); }
    float at(int i) const { return lfo.table[i]; }
    zelsp_lfo lfo;
};

} // namespace

// The expected value is the exact sine printed with six decimals and read back as a float. For
// example, i = 64 gives sin(pi/4) = 0.70710678, which prints as "0.707107". Index 128 is also
// read, and it holds 0.999969 rather than 1.
TEST(QuarterSine, SixDecimalSinesWithTheLastEntryShort)
{
    for (int i = 0; i < 128; ++i) {
        const double exact = std::sin(3.14159265358979323846 / 2.0 * i / 128.0);
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", exact);
        const float six = std::strtof(text, nullptr);
        ASSERT_EQ(zelsp_quarter_sine[i], six) << i;
    }
    EXPECT_EQ(zelsp_quarter_sine[64], 0.707107f);
    EXPECT_EQ(zelsp_quarter_sine[127], 0.999925f);
    EXPECT_EQ(zelsp_quarter_sine[128], 0.999969f);
}

// The checked entries show how the full cycle is built from four quarters of 128 entries. Each
// quarter mirrors the last, using entries 0..127 only. So the peaks repeat (127 and 128 both
// 0.999925), the zero crossings repeat (255 and 256), and entry 510 is the negated entry 1 of the
// quarter sine.
TEST_F(Lfo, InitBuildsTheSineWithDoublePeaksAndZeros)
{
    EXPECT_EQ(lfo.rate, 0.0f);
    EXPECT_EQ(lfo.phase, 0.0f);
    EXPECT_EQ(lfo.increment, 0.0f);
    EXPECT_EQ(lfo.polarity, 1.0f);
    EXPECT_EQ(lfo.waveform, 0);
    const struct { int i; float v; } entries[] = {
        {0, 0.0f}, {64, 0.707107f}, {127, 0.999925f}, {128, 0.999925f}, {255, 0.0f},
        {256, 0.0f}, {383, -0.999925f}, {384, -0.999925f}, {510, -0.012272f}, {511, 0.0f},
    };
    for (const auto& e : entries)
        EXPECT_EQ(at(e.i), e.v) << e.i;
}

// The increment is 512 table entries times rate times the sample period read when the rate is set.
// At 1 Hz and 44.1 kHz that is 512/44100, about 0.01161 entries per sample. Changing the
// process-wide rate afterwards does not touch an existing increment.
TEST_F(Lfo, RateUsesTheProcessWidePeriodAtTheTimeOfTheCall)
{
    zelsp_lfo_set(&lfo, ZELSP_LFO_RATE, 1.0f);
    EXPECT_EQ(lfo.increment, 512.0f * (1.0f / 44100.0f));
    zelsp_set_sample_rate(48000.0f);
    EXPECT_EQ(lfo.increment, 512.0f * (1.0f / 44100.0f)); // until set again
    zelsp_lfo_set(&lfo, ZELSP_LFO_RATE, 1.0f);
    EXPECT_EQ(lfo.increment, 512.0f * (1.0f / 48000.0f));
    EXPECT_EQ(lfo.rate, 1.0f);
}

// 154350 ticks at 512/44100 entries per tick cross 512 three times; the fourth crossing would come
// at 4 s. A wrap is counted whenever the phase comes out smaller than the previous one.
TEST_F(Lfo, OneHertzWrapsOncePerSecond)
{
    zelsp_lfo_set(&lfo, ZELSP_LFO_RATE, 1.0f);
    int wraps = 0;
    float previous = lfo.phase;
    for (int n = 0; n < 44100 * 7 / 2; ++n) { // 3.5 s
        zelsp_lfo_tick(&lfo);
        if (lfo.phase < previous)
            ++wraps;
        previous = lfo.phase;
        ASSERT_GE(lfo.phase, 0.0f);
        ASSERT_LT(lfo.phase, 512.0f);
    }
    EXPECT_EQ(wraps, 3);
}

TEST_F(Lfo, PhaseInDegreesAndInterpolation)
{
    // 90 degrees is a quarter of 512 entries, i.e. 128. Since the rate is still 0, the tick leaves
    // the phase at 128 and outputs entry 128 exactly.
    zelsp_lfo_set(&lfo, ZELSP_LFO_PHASE, 90.0f);
    EXPECT_EQ(lfo.phase, 128.0f);
    zelsp_lfo_tick(&lfo);
    EXPECT_EQ(lfo.output, 0.999925f);

    shape(4); // ramp, so entries 511 and 0 differ
    lfo.phase = 511.5f;
    zelsp_lfo_tick(&lfo);
    EXPECT_EQ(lfo.output, 0.5f * at(511) + 0.5f * at(0));

    // The expected value fixes the rounding order the tick must reproduce bit for bit. 0.25 times
    // entry 11 is taken in float, and entry 10 times 0.75 in double; their sum is then cast to
    // float.
    lfo.phase = 10.25f;
    zelsp_lfo_tick(&lfo);
    EXPECT_EQ(lfo.output, static_cast<float>(static_cast<double>(at(10)) * 0.75 + static_cast<double>(0.25f * at(11))));
}

// Inversion both sets polarity and rewrites the stored table, which is why at(64) reads negated. A
// NaN value counts as inverted, like any value other than 0.
TEST_F(Lfo, InvertNegatesAndRestores)
{
    zelsp_lfo_set(&lfo, ZELSP_LFO_INVERT, 1.0f);
    EXPECT_EQ(lfo.polarity, -1.0f);
    EXPECT_EQ(at(64), -0.707107f);
    EXPECT_EQ(at(383), 0.999925f);
    zelsp_lfo_set(&lfo, ZELSP_LFO_INVERT, 0.0f);
    EXPECT_EQ(at(64), 0.707107f);
    zelsp_lfo_set(&lfo, ZELSP_LFO_INVERT, NAN); // not 0: inverted
    EXPECT_EQ(lfo.polarity, -1.0f);

    // For shape 2, the catalogue values appear with their sign flipped. For example, entry 127 is
    // -127/128 instead of 127/128.
    shape(2); // a new shape under inverted polarity is stored negated
    EXPECT_EQ(at(127), -0.9921875f);
    EXPECT_EQ(at(300), 44.0f / 128.0f);
}

// Each number is tried on a freshly initialised LFO. Numbers that select no shape, including -1,
// leave the sine table in place. Two successive inversions with value 1 return the table to its
// starting sign. An unknown id such as 999 changes neither the table nor the rate.
TEST_F(Lfo, NumbersWithoutAShapeKeepTheTable)
{
    for (float number : {3.0f, 7.0f, 8.0f, 14.0f, 19.0f, 27.0f, -1.0f}) {
        SCOPED_TRACE(number);
        zelsp_lfo_init(&lfo);
        zelsp_lfo_set(&lfo, ZELSP_LFO_WAVEFORM, number);
        EXPECT_EQ(at(64), 0.707107f);
        zelsp_lfo_set(&lfo, ZELSP_LFO_INVERT, 1.0f); // inverting a kept table negates it
        EXPECT_EQ(at(64), -0.707107f);
        zelsp_lfo_set(&lfo, ZELSP_LFO_INVERT, 1.0f); // and once more
        EXPECT_EQ(at(64), 0.707107f);
    }
    zelsp_lfo_set(&lfo, 999, 5.0f);
    EXPECT_EQ(at(64), 0.707107f);
    EXPECT_EQ(lfo.rate, 0.0f);
}

// The waveform number is truncated toward zero, so 2.7 selects 2 and -0.5 selects 0. Waveform 0
// rebuilds the sine over the triangle left by the first call.
TEST_F(Lfo, WaveformNumberIsTruncated)
{
    zelsp_lfo_set(&lfo, ZELSP_LFO_WAVEFORM, 2.7f);
    EXPECT_EQ(lfo.waveform, 2);
    zelsp_lfo_set(&lfo, ZELSP_LFO_WAVEFORM, -0.5f);
    EXPECT_EQ(lfo.waveform, 0);
    EXPECT_EQ(at(64), 0.707107f);
}

// Each row re-selects its shape before reading. So a row depends only on its own number, not on
// the row before it. Examples of the pinned values: shape 4 rises from -1 in steps of 1/256 to
// 255/256 at entry 511, and shape 13 rises from 0 to 511/512.
TEST_F(Lfo, ShapeCatalogue)
{
    // number, then entries (index, value) that pin the shape down.
    const struct { int number; int i; float v; } entries[] = {
        {1, 0, 1.0f}, {1, 255, 1.0f}, {1, 257, -1.0f}, {1, 511, -1.0f},
        {2, 0, 0.0f}, {2, 127, 0.9921875f}, {2, 128, 0.9921875f}, {2, 383, -0.9921875f},
        {4, 0, -1.0f}, {4, 256, 0.0f}, {4, 511, 0.99609375f},
        {5, 51, 1.0f}, {5, 52, -1.0f},
        {6, 127, 1.0f}, {6, 129, -1.0f},
        {9, 169, 1.0f}, {9, 171, -1.0f},
        {10, 0, 0.5f}, {10, 64, 0.707107f * 0.5f + 0.5f}, {10, 256, 0.5f},
        {10, 383, 1.0f - (0.999925f * 0.5f + 0.5f)},
        {11, 255, 1.0f}, {11, 257, 0.0f},
        {12, 0, 0.5f}, {12, 127, 0.5f + 127.0f / 256.0f}, {12, 384, 1.0f - (0.5f + 127.0f / 256.0f)},
        {13, 0, 0.0f}, {13, 511, 511.0f / 512.0f},
        {20, 169, -1.0f}, {20, 171, 0.0f}, {20, 340, 0.0f}, {20, 342, 1.0f},
    };
    for (const auto& e : entries) {
        shape(e.number);
        EXPECT_EQ(at(e.i), e.v) << "shape " << e.number << " entry " << e.i;
    }
}

// Each staircase has steps × step_length entries, at most 512. For example, 5 × 102 = 510 leaves
// entries 510 and 511. The levels are built by adding 2/(steps - 1) in float again and again, and
// the table must match that running sum exactly, not ideal fractions.
TEST_F(Lfo, StaircasesRiseInSinglePrecisionSteps)
{
    const struct { int number; int steps; int step_length; } cases[] = {
        {21, 4, 128}, {22, 5, 102}, {23, 7, 73}, {24, 9, 56}, {25, 13, 39}, {26, 17, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        shape(c.number);
        const float increment = 2.0f / static_cast<float>(c.steps - 1);
        float level = -1.0f;
        for (int k = 0; k < c.steps; ++k) {
            for (int i = k * c.step_length; i < (k + 1) * c.step_length; ++i)
                ASSERT_EQ(at(i), level) << i;
            // The level does not advance after the last step, so any entries past steps ×
            // step_length hold the top level.
            if (k + 1 < c.steps)
                level += increment;
        }
        for (int i = c.steps * c.step_length; i < 512; ++i)
            EXPECT_EQ(at(i), level) << i; // past the last step: the top level
    }
    // With 7 steps, the float increment of 1/3 accumulates error. After three additions, the level
    // at entry 219 is 5.96e-8 instead of 0, and the top level is 1.0000001.
    shape(23);
    EXPECT_PRINTED(at(3 * 73), "5.96e-8");
    EXPECT_PRINTED(at(6 * 73), "1.0000001");
}

// The single entry between two plateaus holds their midpoint. It is 0 between +1 and -1 for shape
// 1, 0.5 between 1 and 0 for shape 11, and -0.5 and 0.5 between the three levels of shape 20.
TEST_F(Lfo, GapsBetweenPlateausHoldTheMidpoint)
{
    const struct { int number; int i; float v; } gaps[] = {
        {1, 256, 0.0f}, {11, 256, 0.5f}, {6, 128, 0.0f}, {9, 170, 0.0f}, {20, 170, -0.5f}, {20, 341, 0.5f},
    };
    for (const auto& g : gaps) {
        shape(g.number);
        EXPECT_EQ(at(g.i), g.v) << g.number;
    }
}

// The phase and increment are written directly, bypassing the setters, so the tick alone must fold
// them back. The cases are negative, oversized, NaN and infinite values. After every one of the
// three ticks, the phase must lie in [0, 512) and the output must be finite.
TEST_F(Lfo, PhasesAndRatesBeyondTheLimitsStayOnTheTable)
{
    const struct { float phase; float increment; } cases[] = {
        {0.0f, -1e-7f},  // -tiny + 512 rounds to 512
        {1000.0f, 600.0f},
        {0.0f, -5000.0f},
        {NAN, 1.0f},
        {0.0f, INFINITY},
        {1e30f, 0.0f},
    };
    for (const auto& c : cases) {
        lfo.phase = c.phase;
        lfo.increment = c.increment;
        for (int n = 0; n < 3; ++n) {
            zelsp_lfo_tick(&lfo);
            ASSERT_GE(lfo.phase, 0.0f) << c.phase << " " << c.increment;
            ASSERT_LT(lfo.phase, 512.0f) << c.phase << " " << c.increment;
            ASSERT_TRUE(std::isfinite(lfo.output));
        }
    }
}
