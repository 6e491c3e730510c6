/*
 * Tests the Dattorro allpass diffuser and its modulated variant. The plain diffuser runs an
 * allpass over a ring of up to capacity samples, with coefficient 0.5 by default. Its tests cover
 * the impulse response and the length and tap setters in samples, milliseconds and fractional
 * form. They also cover refusal of values that do not fit, replay of stored milliseconds at a new
 * rate, and a decay that ends in exact zeros without subnormals. The modulated variant reads
 * through a zelsp_delay_allpass whose delay an LFO sweeps around the length by mod_depth; its
 * tests use the ProcessRate fixture.
 */
#include "zelsp_dattorro_diffuser.h"
#include "zelsp_dattorro_diffuser_modulated.h"
#include "zelsp_test_support.h"

#include <algorithm>
#include <cmath>

namespace {

// Feeds silence and returns only the last output, which is used to check where a decay has ended.
float run_silence(zelsp_filter& f, int samples)
{
    float y = 0.0f;
    for (int n = 0; n < samples; ++n)
        y = f.process(0.0f);
    return y;
}

} // namespace

TEST(DattorroDiffuser, ImpulseGivesHalfThenThreeQuartersAtTheLength)
{
    zelsp_dattorro_diffuser diffuser;
    EXPECT_EQ(diffuser.length, 200);
    EXPECT_EQ(diffuser.capacity, 4000);
    EXPECT_EQ(diffuser.coefficient, 0.5f);
    // 4.535 ms is 200 / 44.1, and tap1 defaults to half the length.
    EXPECT_PRINTED(diffuser.length_ms, "4.535");
    EXPECT_EQ(diffuser.tap1_ms, diffuser.length_ms * 0.5f);
    // With g = 0.5 the impulse passes at once as 0.5. 200 samples later the delayed 1 returns as
    // 0.75, which is 1 - 0.5².
    for (int n = 0; n <= 200; ++n) {
        const float y = diffuser.process(impulse(n));
        const float expected = n == 0 ? 0.5f : n == 200 ? 0.75f : 0.0f;
        ASSERT_EQ(y, expected) << n;
    }
}

TEST(DattorroDiffuser, LengthInMillisecondsAndItsRefusal)
{
    const struct { float ms; int length; } cases[] = {
        {60.48f, 2667},
        {89.2f, 3934},
        {178.4f, 200}, // 7867 samples: refused, the construction length stays
        {4.77f, 210},  // 210.36
        {-1.0f, 200},
        {NAN, 200},
    };
    for (const auto& c : cases) {
        zelsp_dattorro_diffuser diffuser;
        diffuser.set_length_ms(c.ms);
        EXPECT_EQ(diffuser.length, c.length) << c.ms;
        // For a refused finite value, length_ms keeps the request rather than the 200-sample
        // length. NaN is left out because it never compares equal.
        if (c.length == 200 && !std::isnan(c.ms))
            EXPECT_EQ(diffuser.length_ms, c.ms); // the request is kept
    }
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_length_samples(4000);
    EXPECT_EQ(diffuser.length, 4000);
    // 4001 is beyond the 4000 capacity, and 0 and negative values are refused too, so a length
    // must lie in 1..capacity.
    for (int n : {4001, 0, -1}) {
        diffuser.set_length_samples(n);
        EXPECT_EQ(diffuser.length, 4000) << n;
    }
    diffuser.set_length(2.5f); // rounded half up
    EXPECT_EQ(diffuser.length, 3);
}

TEST(DattorroDiffuser, NewRateReplaysMillisecondsInTheSameCapacity)
{
    zelsp_dattorro_diffuser kept;
    kept.set_length_ms(89.2f);
    kept.set_length_ms(606.56f); // refused; remembered
    kept.set_sample_rate(48000.0f);
    // At 48 kHz the remembered 606.56 ms still does not fit, so the 3934 samples from 89.2 ms
    // stay. The capacity also stays 4000 instead of scaling with the rate.
    EXPECT_EQ(kept.length, 3934);
    EXPECT_EQ(kept.length_ms, 606.56f);
    EXPECT_EQ(kept.capacity, 4000);

    zelsp_dattorro_diffuser moved;
    moved.set_length_ms(60.48f);
    EXPECT_PRINTED(moved.length_ms, "60.476"); // stored back from 2667 samples
    moved.set_tap1_ms(6.28f);
    moved.set_sample_rate(48000.0f);
    // 60.476 ms * 48 is about 2902.86, and 2903 shows a rounded result, unlike the plain delay's
    // truncation.
    EXPECT_EQ(moved.length, 2903);
    EXPECT_EQ(moved.capacity, 4000);
    EXPECT_EQ(moved.samples_per_ms, 48000.0f * 0.001f);
}

TEST(DattorroDiffuser, TapsReadTheInternalSignal)
{
    // With g = 0 the internal signal is the input, so a tap of s reads x(n - s).
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_coefficient(0.0f);
    diffuser.set_length_samples(50);
    diffuser.set_tap1_samples(0);  // the allpass delay's own sample
    diffuser.set_tap2_samples(13);
    float taps[2];
    for (int n = 0; n < 200; ++n) {
        const float y = diffuser.process_taps(static_cast<float>(n + 1), taps);
        // Until 50 samples have passed the ring holds only zeros, so the output and tap1 stay 0;
        // tap2 starts after 13.
        const float delayed = n >= 50 ? static_cast<float>(n + 1 - 50) : 0.0f;
        ASSERT_EQ(y, delayed) << n;
        ASSERT_EQ(taps[0], delayed) << n;
        ASSERT_EQ(taps[1], n >= 13 ? static_cast<float>(n + 1 - 13) : 0.0f) << n;
    }
}

TEST(DattorroDiffuser, TapsThatDoNotFitAreIgnored)
{
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_tap1_samples(20);
    const int position = diffuser.tap1_index;
    const float ms = diffuser.tap1_ms;
    // Taps must lie below the length of 200; 200, 201 and -1 are refused without changing index or
    // ms.
    for (int n : {200, 201, -1}) {
        diffuser.set_tap1_samples(n);
        EXPECT_EQ(diffuser.tap1_index, position) << n;
        EXPECT_EQ(diffuser.tap1_ms, ms) << n;
    }
    diffuser.set_tap2_ms(41.3f); // 1821 samples, beyond the length of 200
    EXPECT_EQ(diffuser.tap2_ms, 41.3f);
    // The ms request is stored while the position stays 0, so after a refusal the ms and the index
    // can disagree.
    EXPECT_EQ(diffuser.tap2_index, 0);
}

TEST(DattorroDiffuser, ProcessTapsGivesTheSameOutputAsProcess)
{
    zelsp_dattorro_diffuser plain;
    zelsp_dattorro_diffuser tapped;
    for (zelsp_dattorro_diffuser* d : {&plain, &tapped}) {
        d->set_length_ms(12.735f);
        d->set_coefficient(0.625f);
    }
    tapped.set_tap1_ms(3.0f);
    float taps[2];
    for (int n = 0; n < 2000; ++n) {
        const float x = std::sin(0.01f * static_cast<float>(n));
        // Tapping must not alter the main path. Both diffusers differ only in tap1, and their
        // outputs must match bit for bit.
        ASSERT_EQ(plain.process(x), tapped.process_taps(x, taps)) << n;
    }
}

TEST(DattorroDiffuser, ShorterLengthRewindsTheIndexAndTapsWrapLater)
{
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_length_samples(1000);
    diffuser.set_tap1_samples(100);
    for (int n = 0; n < 900; ++n)
        diffuser.process(0.0f);
    const int tap = diffuser.tap1_index; // 800
    diffuser.set_length_samples(500);
    // The shorter length restarts index at 0 but leaves tap1_index at 800, beyond the new length.
    // The assert runs after each call, so the first process_taps call must already bring it below
    // 500.
    EXPECT_EQ(diffuser.index, 0);
    EXPECT_EQ(diffuser.tap1_index, tap);
    float taps[2];
    for (int n = 0; n < 1000; ++n) {
        diffuser.process_taps(0.0f, taps);
        ASSERT_LT(diffuser.tap1_index, 500);
    }
}

TEST(DattorroDiffuser, SmallerCapacityCutsLengthAndTaps)
{
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_length_samples(3000);
    diffuser.set_tap1_samples(100); // position 2900
    // A capacity of 1000, below the length of 3000, cuts the length to the whole new capacity,
    // restarts index and pulls tap1 inside.
    diffuser.set_capacity(1000);
    EXPECT_EQ(diffuser.capacity, 1000);
    EXPECT_EQ(diffuser.length, 1000);
    EXPECT_EQ(diffuser.index, 0);
    EXPECT_LT(diffuser.tap1_index, 1000);
    diffuser.set_capacity(0); // refused
    EXPECT_EQ(diffuser.capacity, 1000);
}

TEST(DattorroDiffuser, DecayReachesExactSilenceWithoutDenormals)
{
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_length_samples(7);
    // A 7-sample length with g = 0.9 recirculates the tail often. No stored value may ever be
    // subnormal, and after 20000 samples the ring holds exact zeros.
    diffuser.set_coefficient(0.9f);
    diffuser.process(1.0f);
    for (int n = 0; n < 20000; ++n) {
        diffuser.process(0.0f);
        ASSERT_NE(std::fpclassify(diffuser.buffer[diffuser.index]), FP_SUBNORMAL) << n;
    }
    EXPECT_EQ(run_silence(diffuser, 7), 0.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(diffuser.buffer[i], 0.0f);
}

TEST(DattorroDiffuser, ResetLeavesTheTailInPlace)
{
    zelsp_dattorro_diffuser with_reset;
    zelsp_dattorro_diffuser without;
    for (zelsp_dattorro_diffuser* d : {&with_reset, &without})
        d->process(1.0f);
    // reset on the plain diffuser leaves the stored tail, so the reset one must match the
    // untouched one sample for sample.
    with_reset.reset();
    for (int n = 0; n < 600; ++n)
        ASSERT_EQ(with_reset.process(0.0f), without.process(0.0f)) << n;
}

class ModulatedDiffuser : public ProcessRate
{
};

TEST_F(ModulatedDiffuser, ConstructionRunsA1HzSine)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    EXPECT_EQ(diffuser.lfo_rate, 1.0f);
    EXPECT_EQ(diffuser.mod_depth, 8.0f);
    EXPECT_EQ(diffuser.lfo.waveform, 0);
    // The expected increment is 1 Hz * 512 * (1 / 44100), written as the same float expression.
    EXPECT_EQ(diffuser.lfo.increment, 1.0f * 512.0f * (1.0f / 44100.0f));
    EXPECT_EQ(diffuser.modulated_delay->capacity, 4096);
    EXPECT_EQ(diffuser.delay_output, 0.0f);
}

TEST_F(ModulatedDiffuser, NewRateResizesTheDelayAndUsesTheProcessWidePeriod)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_length_ms(22.58f);
    diffuser.set_lfo_rate(1.48f);
    zelsp_set_sample_rate(48000.0f);
    // The process-wide rate is set before the diffuser's own rate, and the LFO increment is
    // checked against that period. The delay takes the diffuser's 4000 capacity instead of its
    // 4096.
    diffuser.set_sample_rate(48000.0f);
    EXPECT_EQ(diffuser.capacity, 4000);
    EXPECT_EQ(diffuser.modulated_delay->capacity, 4000);
    EXPECT_EQ(diffuser.lfo.increment, 1.48f * 512.0f * (1.0f / 48000.0f));
    EXPECT_EQ(diffuser.length, 1084); // 22.58 ms -> 996 samples at 44.1k, replayed at 48k
}

TEST_F(ModulatedDiffuser, DepthZeroHoldsTheDelayAtTheLength)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_length_samples(996);
    diffuser.set_mod_depth(0);
    for (int n = 0; n < 3000; ++n) {
        diffuser.process(impulse(n));
        // With depth 0 the sweep adds nothing, so the delay's whole part stays at the length and
        // its weight at 1, meaning a fraction of 0.
        ASSERT_EQ(diffuser.modulated_delay->delay_samples, 996) << n;
        ASSERT_EQ(diffuser.modulated_delay->weight, 1.0f) << n;
    }
}

TEST_F(ModulatedDiffuser, ImpulseAtDepthZeroFeedsBackOneSampleLate)
{
    // With fraction 0 the allpass delay passes v(n - length - 1); the feedback
    // term uses the delay output of the previous sample.
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_length_samples(10);
    diffuser.set_mod_depth(0);
    for (int n = 0; n < 23; ++n) {
        const float y = diffuser.process(impulse(n));
        // 0.5 comes out at once, 1.0 at n = 11 (length + 1) and -0.25 at n = 12, where feedback
        // from the previous delay output arrives.
        const float expected = n == 0 ? 0.5f : n == 11 ? 1.0f : n == 12 ? -0.25f : 0.0f;
        ASSERT_EQ(y, expected) << n;
    }
}

TEST_F(ModulatedDiffuser, SweepCoversLengthPlusMinusDepth)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_sample_rate(44100.0f);
    diffuser.set_length_samples(996);
    diffuser.set_mod_depth(20);
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int n = 0; n < 44100; ++n) {
        diffuser.process(0.0f);
        const zelsp_delay_allpass& d = *diffuser.modulated_delay;
        // The effective delay is the whole part plus 1 - weight, following the convention where
        // 2.25 gave weight 0.75.
        const float delay = static_cast<float>(d.delay_samples) + (1.0f - d.weight);
        lowest = std::min(lowest, delay);
        highest = std::max(highest, delay);
    }
    // One second at the 1 Hz default LFO rate covers a full cycle, so the extremes reach 996 - 20
    // and 996 + 20.
    EXPECT_NEAR(lowest, 976.0f, 0.01f);
    EXPECT_NEAR(highest, 1016.0f, 0.01f);
}

TEST_F(ModulatedDiffuser, RefusedLengthKeepsThePresentOneOnTheDelay)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_length_samples(1500);
    // Setting the delay directly first shows that a refused length rewrites it with the present
    // 1500 instead of leaving 10.
    diffuser.modulated_delay->set_delay_fractional(10.0f);
    diffuser.set_length_samples(4001);
    EXPECT_EQ(diffuser.length, 1500);
    EXPECT_EQ(diffuser.modulated_delay->delay_samples, 1500);
    diffuser.set_length(99.5f); // 0.5 added in single precision
    EXPECT_EQ(diffuser.length, 100);
}

TEST_F(ModulatedDiffuser, ResetKeepsDelayOutputAndLfoPhase)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_length_samples(3);
    for (int n = 0; n < 10; ++n)
        diffuser.process(impulse(n));
    const float output = diffuser.delay_output;
    const float phase = diffuser.lfo.phase;
    // reset clears neither delay_output nor the LFO phase, so the modulation carries on from where
    // it was.
    diffuser.reset();
    EXPECT_EQ(diffuser.delay_output, output);
    EXPECT_EQ(diffuser.lfo.phase, phase);
}
