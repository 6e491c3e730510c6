/*
 * Tests one-pole, ladder, state-variable and table-gain blocks through their public fields. For
 * the ladder it covers the output bound under huge or non-finite input, how set_q and
 * set_frequency fill q, feedback and the cutoff terms, and the small offset it adds in silence. It
 * also covers the bilinear pair at a quarter of the rate, the tan-based one-poles, the cubic-tuned
 * pole's tuning and stability, and the three-output filter's selection and reconstruction. The
 * last two tests cover how the table gain clamps and interpolates, and the shape of its table.
 * Every test builds its own blocks from defaults, so the tests do not depend on each other's
 * order.
 */
#include "zelsp_filter_bilinear_low_pass.h"
#include "zelsp_filter_bilinear_pole.h"
#include "zelsp_filter_cubic_tuned.h"
#include "zelsp_filter_ladder_four_pole.h"
#include "zelsp_filter_tan_coefficient.h"
#include "zelsp_filter_tan_one_pole.h"
#include "zelsp_filter_three_output.h"
#include "zelsp_gain_table.h"
#include "zelsp_table_gain.h"
#include "zelsp_test_support.h"

#include <limits>

namespace {

// The default of 20000 samples suffices for most poles; the tests with slow poles pass longer
// runs.
float settle(zelsp_block& f, float x, int samples = 20000)
{
    float y = 0.0f;
    for (int i = 0; i < samples; ++i)
        y = f.process(x);
    return y;
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(Ladder, ClipHoldsTheOutputBoundedForHugeInputs)
{
    // The stages see at most +-0.99, and their impulse response is positive
    // with a sum of 0.35013 * 1.3^4 (1.000006), so |out4| stays below that
    // times 0.99 at any feedback.
    const double bound = 0.99 * 0.35013 * std::pow(1.3, 4) + 1e-9;
    // Besides huge finite values, these include both infinities and NaN.
    const float inputs[] = {1e3f, -1e9f, 3e38f, kInf, -kInf, kNaN};
    for (float value : {0.0f, 5.0f, 10.0f, 20.0f}) {
        for (float x : inputs) {
            SCOPED_TRACE(testing::Message() << "q value " << value << ", input " << x);
            zelsp_filter_ladder_four_pole f;
            f.set_frequency(5000.0f);
            f.set_q(value);
            float peak = 0.0f;
            for (int n = 0; n < 5000; ++n) {
                // A square wave that flips sign every 25 samples, driving the feedback hard in
                // both directions.
                const float y = f.process(n % 50 < 25 ? x : -x);
                ASSERT_TRUE(std::isfinite(y)) << n;
                peak = std::max(peak, std::fabs(y));
            }
            EXPECT_LE(peak, bound);
            // Normal input afterwards still comes through.
            EXPECT_TRUE(std::isfinite(settle(f, 0.1f)));
        }
    }
}

TEST(Ladder, QIsFourTenthsOfTheValueWithTheFeedbackFollowing)
{
    // Each case expects q = 0.4 · value, e.g. 2.5 gives 1.
    const struct { float value; float q; } cases[] = {{10.0f, 4.0f}, {2.5f, 1.0f}, {0.0f, 0.0f}, {4.0f, 1.6f}};
    zelsp_filter_ladder_four_pole f;
    f.set_frequency(3000.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        f.set_q(c.value);
        EXPECT_FLOAT_EQ(f.q, c.q);
        const double cutoff = 1.16 * 2.0 * 3000.0 * static_cast<double>(f.sample_period);
        // At 3000 Hz and 44100 Hz, cutoff ≈ 0.15782, so value 10 gives feedback (1 - 0.15 ·
        // 0.024908) · 4 ≈ 3.98506.
        EXPECT_NEAR(f.feedback, (1.0 - 0.15 * cutoff * cutoff) * c.q, 1e-6);
    }
    // 4 after 10 is a new value even though the stored q is then 4.
    f.set_q(10.0f);
    f.set_q(4.0f);
    EXPECT_FLOAT_EQ(f.q, 1.6f);
}

TEST(Ladder, CoefficientsFollowFrequencyAndRate)
{
    zelsp_filter_ladder_four_pole f;
    f.set_q(5.0f);
    f.set_sample_rate(48000.0f);
    f.set_frequency(6000.0f);
    // cutoff is rebuilt from the stored sample_period; EXPECT_DOUBLE_EQ allows only a few ulps.
    const double cutoff = ((6000.0 + 6000.0) * static_cast<double>(f.sample_period)) * 1.16;
    EXPECT_DOUBLE_EQ(f.cutoff, cutoff);
    EXPECT_DOUBLE_EQ(f.one_minus_cutoff, 1.0 - cutoff);
    // cutoff_pow4 is compared as the square of the square.
    EXPECT_DOUBLE_EQ(f.cutoff_pow4, (cutoff * cutoff) * (cutoff * cutoff));
    // value 5 gives q 2, hence the factor 2.
    EXPECT_NEAR(f.feedback, (1.0 - 0.15 * cutoff * cutoff) * 2.0, 1e-6);
}

TEST(Ladder, SilenceGivesOnlyTheOffsetsTinyOutputAndResetKeepsItsSign)
{
    zelsp_filter_ladder_four_pole f;
    f.set_frequency(8000.0f);
    bool any_nonzero = false;
    // Silence still gives a nonzero output, but it stays below 1e-11.
    for (int n = 0; n < 1000; ++n) {
        const float y = f.process(0.0f);
        EXPECT_LT(std::fabs(y), 1e-11f);
        any_nonzero = any_nonzero || y != 0.0f;
    }
    EXPECT_TRUE(any_nonzero);
    f.process(0.0f);
    const double offset = f.denormal_offset;
    f.reset();
    // reset clears the signal state but keeps the offset's current sign.
    EXPECT_EQ(f.denormal_offset, offset);
    EXPECT_EQ(f.out4, 0.0);
    EXPECT_EQ(f.in1, 0.0);
}

TEST(Bilinear, LowPassAtAQuarterOfTheRateHasKEqualToOmega)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        zelsp_filter_bilinear_low_pass low;
        zelsp_filter_bilinear_pole pole;
        for (zelsp_filter_bilinear* f : {static_cast<zelsp_filter_bilinear*>(&low), static_cast<zelsp_filter_bilinear*>(&pole)}) {
            f->set_sample_rate(rate);
            // A quarter of the rate puts the bilinear warp at tan(pi/4) = 1, so bilinear_k equals
            // omega and the pole a1 is 0.
            f->set_frequency(rate / 4.0f);
            EXPECT_NEAR(f->bilinear_k / f->omega, 1.0, 1e-12);
            EXPECT_NEAR(f->a1, 0.0, 1e-12);
        }
        // With a1 = 0 the low-pass reduces to 0.5 · (x + x1).
        EXPECT_NEAR(low.b0, 0.5, 1e-12);
        EXPECT_EQ(low.b1, low.b0);
        EXPECT_EQ(pole.b0, 1.0); // the owner's, untouched by the pole rule
        EXPECT_EQ(pole.b1, 0.0);
    }
}

TEST(Bilinear, LowPassSettlesToAConstant)
{
    for (float hz : {20.0f, 1000.0f, 18000.0f}) {
        zelsp_filter_bilinear_low_pass f;
        f.set_frequency(hz);
        // The float history rounds each output; the pole multiplies that by up
        // to 1 / (1 - |a1|), about 350 at 20 Hz.
        EXPECT_NEAR(settle(f, 0.7f, 200000), 0.7f, 3e-5f) << hz;
    }
}

TEST(Bilinear, BypassIsAWireWhateverTheHistoryAndReleasingItKeepsTheHistory)
{
    zelsp_filter_bilinear_low_pass f;
    f.set_frequency(500.0f);
    for (int n = 0; n < 100; ++n)
        f.process(0.9f);
    // Bypass passes the input straight through.
    f.set_bypass(true);
    EXPECT_EQ(f.process(-0.3f), -0.3f);
    EXPECT_EQ(f.process(0.125f), 0.125f);
    f.set_bypass(false);
    // The history still records the bypassed input: x1 holds the last value seen.
    EXPECT_EQ(f.x1, 0.125f); // no reset
    zelsp_filter_bilinear_low_pass fresh;
    fresh.set_frequency(500.0f);
    // Bypass leaves the coefficients as a fresh filter at 500 Hz has them.
    EXPECT_EQ(f.b0, fresh.b0);
    EXPECT_EQ(f.a1, fresh.a1);
    f.reset();
    EXPECT_EQ(f.x1, 0.0f);
    EXPECT_EQ(f.y1, 0.0f);
}

TEST(TanOnePole, AQuarterOfTheRateGivesTOfOne)
{
    for (float rate : {44100.0f, 48000.0f}) {
        zelsp_filter_tan_one_pole f;
        f.set_sample_rate(rate);
        f.set_frequency(rate / 4.0f);
        // t = 1 gives tan_ratio 0.5 and tan_coefficient 0.
        EXPECT_NEAR(f.tan_ratio, 0.5f, 1e-6f) << rate;
        EXPECT_NEAR(f.tan_coefficient, 0.0f, 1e-6f) << rate;
        EXPECT_NEAR(settle(f, 1.0f), 1.0f, 1e-5f); // unity at 0 Hz
    }
}

TEST(TanOnePole, FrequencyAlwaysRecomputesAndResonanceRecomputesNothing)
{
    zelsp_filter_tan_one_pole f;
    f.set_frequency(2000.0f);
    const float ratio = f.tan_ratio;
    f.tan_ratio = 0.0f;
    f.set_frequency(2000.0f); // the same value still recomputes
    EXPECT_EQ(f.tan_ratio, ratio);

    // A resonance of 0.4 stores 1 in both q and resonance, and tan_ratio is left as it was.
    f.set_resonance(0.4f);
    EXPECT_FLOAT_EQ(f.q, 1.0f);
    EXPECT_FLOAT_EQ(f.resonance, 1.0f);
    EXPECT_EQ(f.tan_ratio, ratio);

    f.process(1.0f);
    f.reset();
    EXPECT_EQ(f.state1, 0.0f);
}

TEST(TanCoefficient, QuarterRateAndRateChangesWithoutReset)
{
    zelsp_filter_tan_coefficient f;
    // 11025 Hz is a quarter of the default 44100 Hz rate, so (t - 1)/(t + 1) is 0.
    f.set_frequency(11025.0f);
    EXPECT_NEAR(f.coefficient, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f.pi_over_rate, static_cast<float>(3.141592653589793 / 44100.0));

    f.process(1.0f);
    const float s1 = f.s1;
    // A rate change keeps s1 and recomputes the coefficient from the stored 11025 Hz.
    f.set_sample_rate(22050.0f);
    EXPECT_EQ(f.s1, s1);
    EXPECT_FLOAT_EQ(f.pi_over_rate, static_cast<float>(3.141592653589793 / 22050.0));
    const float t = std::tan(f.pi_over_rate * 11025.0f);
    EXPECT_FLOAT_EQ(f.coefficient, (t - 1.0f) / (t + 1.0f));

    f.set_amount(0.3f);
    EXPECT_EQ(f.amount, 0.3f);
}

TEST(CubicTuned, TuningIsTheCubicAndFollowsTheRate)
{
    const struct { float rate; float hz; } cases[] = {{44100.0f, 1000.0f}, {44100.0f, 11025.0f}, {96000.0f, 1000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate);
        zelsp_filter_cubic_tuned f;
        f.set_frequency(c.hz);
        // The frequency is set before the rate, so set_sample_rate must retune from the stored
        // frequency.
        f.set_sample_rate(c.rate);
        const double x = 2.0 * c.hz / c.rate;
        // For example, 11025 Hz at 44100 Hz gives x = 0.5 and a tuning of about 0.40418.
        EXPECT_NEAR(f.tuning, -0.69346 * x * x * x - 0.59515 * x * x + 3.2937 * x - 1.0072, 1e-5);
    }
}

TEST(CubicTuned, StaysStableWhereTheCubicLeavesTheUnitCircle)
{
    // At 10 Hz the cubic gives k below -1: a pole outside the unit circle if used as is.
    zelsp_filter_cubic_tuned f;
    f.set_frequency(10.0f);
    // At 10 Hz and 44100 Hz, x ≈ 0.000454 and the cubic gives about -1.0057.
    EXPECT_LT(f.tuning, -1.0f);
    std::uint32_t seed = 1u;
    float peak = 0.0f;
    for (int n = 0; n < 400000; ++n) {
        // A 32-bit linear congruential step; its top 24 bits become uniform noise in -0.5..0.5.
        seed = seed * 1664525u + 1013904223u;
        const float x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        peak = std::max(peak, std::fabs(f.process(x)));
    }
    EXPECT_LT(peak, 1.0f);
    // The pole sits at the edge of the unit circle, so settling needs millions of samples, and the
    // tolerance is looser.
    EXPECT_NEAR(settle(f, 0.5f, 3000000), 0.5f, 1e-3f);
}

TEST(ThreeOutput, SelectionPicksAnOutputAndOtherTypesKeepIt)
{
    // Types 3, -1 and 99 are not 0, 1 or 2, and each leaves the previous selection in place.
    const struct { int type; float zelsp_filter_three_output::*expected; } steps[] = {
        {1, &zelsp_filter_three_output::high_pass}, {3, &zelsp_filter_three_output::high_pass},
        {2, &zelsp_filter_three_output::band_pass}, {-1, &zelsp_filter_three_output::band_pass},
        {0, &zelsp_filter_three_output::low_pass}, {99, &zelsp_filter_three_output::low_pass}};
    zelsp_filter_three_output f;
    EXPECT_EQ(f.selected, &zelsp_filter_three_output::low_pass);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.type);
        f.set_output_type(s.type);
        const float y = f.process(0.3f);
        // selected is a pointer to member, so the output is read as f.*selected.
        EXPECT_EQ(y, f.*(s.expected));
    }
    // A copy selects its own output, not the original's.
    zelsp_filter_three_output copy = f;
    copy.set_output_type(1);
    copy.process(0.5f);
    // Two samples are processed so that high_pass holds a settled value from this copy's own
    // state.
    EXPECT_EQ(copy.process(0.5f), copy.high_pass);
}

TEST(ThreeOutput, OutputsSumBackToTheInputAndResetClearsThem)
{
    zelsp_filter_three_output f;
    f.set_frequency(2500.0f);
    f.set_q(3.0f);
    for (int n = 0; n < 200; ++n) {
        const float x = n % 9 == 0 ? 1.0f : -0.1f;
        f.process(x);
        // The high-pass output, plus k times the band-pass output, plus the low-pass output
        // rebuilds the input within 1e-5, whatever the signal.
        ASSERT_NEAR(f.high_pass + f.k * f.band_pass + f.low_pass, x, 1e-5f) << n;
    }
    f.reset();
    for (float v : {f.low_pass, f.high_pass, f.band_pass, f.ic1eq, f.ic2eq, f.v1, f.v2, f.v3})
        EXPECT_EQ(v, 0.0f);
}

TEST(TableGain, AmountPicksAnInterpolatedTableGain)
{
    // amount is held to -1..1 and then mapped to index (amount + 1) · 99. So 0 gives entry 99
    // (0.448883), 1 gives entry 198, and 0.5 gives 148.5, halfway between 148 and 149.
    const struct { float amount; float gain; } cases[] = {
        {-1.0f, zelsp_gain_table[0]},
        {0.0f, 0.448883f},
        {0.5f, 0.5f * zelsp_gain_table[148] + 0.5f * zelsp_gain_table[149]},
        {1.0f, 0.253750f},
        // Held to -1..1: the ends, never past them.
        {1.5f, 0.253750f}, {-7.0f, zelsp_gain_table[0]}, {kInf, 0.253750f}, {kNaN, zelsp_gain_table[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        zelsp_table_gain g;
        g.amount = c.amount;
        EXPECT_FLOAT_EQ(g.process(2.0f), 2.0f * c.gain);
        // last_input and last_output record the most recent call.
        EXPECT_EQ(g.last_input, 2.0f);
        EXPECT_FLOAT_EQ(g.last_output, 2.0f * c.gain);
    }
    EXPECT_EQ(zelsp_gain_table[0], 0.999969f);
}

TEST(TableGain, TableFallsStrictlyThroughItsFixedEntries)
{
    const struct { int index; float value; } fixed[] = {
        {0, 0.999969f}, {1, 0.990082f}, {2, 0.980347f}, {38, 0.707245f}, {50, 0.641235f},
        {99, 0.448883f}, {100, 0.445892f}, {150, 0.327911f}, {198, 0.253750f}, {199, 0.0f}};
    for (const auto& e : fixed)
        EXPECT_EQ(zelsp_gain_table[e.index], e.value) << e.index;
    // Strict fall holds through entry 199, which is 0.
    for (int i = 0; i + 1 < ZELSP_GAIN_TABLE_SIZE; ++i)
        EXPECT_GT(zelsp_gain_table[i], zelsp_gain_table[i + 1]) << i;
    // The step near the top is about 0.00989, and near the bottom about 0.0013.
    EXPECT_NEAR(zelsp_gain_table[0] - zelsp_gain_table[1], 0.00989f, 2e-5f);
    EXPECT_NEAR(zelsp_gain_table[197] - zelsp_gain_table[198], 0.0013f, 2e-4f);
}
