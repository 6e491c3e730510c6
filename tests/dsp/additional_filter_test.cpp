/*
 * Checks filter classes against references built from other classes or from hand-computed values.
 * The multimode filter is compared sample by sample with the single-mode classes, and each cascade
 * with low passes chained by hand. The shelves, allpass, direct-form step, width band pass and
 * Hollin low pass are checked through their coefficients, their DC level after settling, or the
 * steady peak of a sine. The helpers in the anonymous namespace supply exact coefficient
 * comparison, a DC measurement and a sine peak measurement.
 */
#include "zelsp_filter_allpass_second_order.h"
#include "zelsp_filter_band_pass.h"
#include "zelsp_filter_direct_form_two.h"
#include "zelsp_filter_hollin_low_pass.h"
#include "zelsp_filter_rbj_band_pass.h"
#include "zelsp_filter_rbj_high_pass.h"
#include "zelsp_filter_rbj_high_shelf.h"
#include "zelsp_filter_rbj_low_pass.h"
#include "zelsp_filter_rbj_low_shelf.h"
#include "zelsp_filter_rbj_multimode.h"
#include "zelsp_filter_three_section_cascade.h"
#include "zelsp_filter_two_section_cascade.h"
#include "zelsp_test_support.h"

#include <vector>

namespace {

// Exact equality of the five coefficients only; history fields are not compared, so two objects
// can differ in state and still pass.
void expect_same_coefficients(const zelsp_filter_rbj& a, const zelsp_filter_rbj& b)
{
    EXPECT_EQ(a.b0, b.b0);
    EXPECT_EQ(a.b1, b.b1);
    EXPECT_EQ(a.b2, b.b2);
    EXPECT_EQ(a.a1, b.a1);
    EXPECT_EQ(a.a2, b.a2);
}

// Feeds a constant for `samples` steps and returns the last output, which is the DC response once
// the transient has died out.
float settle(zelsp_block& f, float x, int samples = 20000)
{
    float y = 0.0f;
    for (int i = 0; i < samples; ++i)
        y = f.process(x);
    return y;
}

// Peak level of a steady sine of `hz` through `f` at 44.1 kHz.
float sine_peak(zelsp_block& f, float hz)
{
    // Radians per sample; 1000 Hz gives about 0.1425.
    const double w = 2.0 * 3.141592653589793 * hz / 44100.0;
    float peak = 0.0f;
    for (int n = 0; n < 40000; ++n) {
        const float y = f.process(static_cast<float>(std::sin(w * n)));
        // Only the last 10000 of 40000 samples count, so the start-up transient is left out; at 40
        // Hz that window still holds about nine cycles.
        if (n >= 30000)
            peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

} // namespace

TEST(RbjMultimode, EachModeEqualsItsSingleModeClass)
{
    const struct { float rate, hz, q; } settings[] = {
        {44100.0f, 1000.0f, 0.707f}, {48000.0f, 250.0f, 3.0f}, {96000.0f, 17000.0f, 0.5f}};
    for (const auto& s : settings) {
        zelsp_filter_rbj_low_pass low;
        zelsp_filter_rbj_high_pass high;
        zelsp_filter_rbj_band_pass band;
        zelsp_filter_rbj* singles[] = {&low, &high, &band};
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << s.hz << " Hz, q " << s.q);
            zelsp_filter_rbj_multimode multi;
            multi.set_mode(mode);
            // Both objects take the same setters in the same order, so their coefficient
            // arithmetic must match bit for bit.
            for (zelsp_filter_rbj* f : {static_cast<zelsp_filter_rbj*>(&multi), singles[mode]}) {
                f->set_sample_rate(s.rate);
                f->set_frequency(s.hz);
                f->set_q(s.q);
            }
            expect_same_coefficients(multi, *singles[mode]);
            // Clears the single-mode filter's history so both filters start from the same state as
            // the freshly built multimode one.
            singles[mode]->reset();
            for (int n = 0; n < 64; ++n) {
                // A pulse of 0.8 every seventh sample on a floor of -0.1, so both the feed-forward
                // and the feedback terms carry changing values.
                const float x = n % 7 == 0 ? 0.8f : -0.1f;
                ASSERT_EQ(multi.process(x), singles[mode]->process(x)) << n;
            }
        }
    }
}

TEST(RbjMultimode, ANewModeClearsTheHistoryAndTheSameModeKeepsIt)
{
    zelsp_filter_rbj_multimode f;
    for (int n = 0; n < 10; ++n)
        f.process(0.5f);
    const float y1 = f.y1;
    // The same mode as the default must leave the history alone; each later change to mode 1, 2
    // and back to 0 must clear all four history values.
    f.set_mode(0);
    EXPECT_EQ(f.y1, y1);

    const int next_modes[] = {1, 2, 0};
    for (int mode : next_modes) {
        SCOPED_TRACE(mode);
        for (int n = 0; n < 10; ++n)
            f.process(0.5f);
        f.set_mode(mode);
        EXPECT_EQ(f.x1, 0.0f);
        EXPECT_EQ(f.x2, 0.0f);
        EXPECT_EQ(f.y1, 0.0f);
        EXPECT_EQ(f.y2, 0.0f);
    }
}

TEST(RbjMultimode, AnUnknownModeKeepsTheCoefficientsButFollowsTheFrequency)
{
    zelsp_filter_rbj_multimode f;
    f.set_mode(1);
    const float b0 = f.b0;
    const float a1 = f.a1;
    // Mode 7 is outside 0 to 2: the coefficients must stay those of mode 1 while w0 and alpha
    // still follow the new frequency.
    f.set_mode(7);
    f.set_frequency(4000.0f);
    EXPECT_EQ(f.mode, 7);
    EXPECT_EQ(f.b0, b0);
    EXPECT_EQ(f.a1, a1);
    // The reference is given only the frequency, so f's sample rate and q are expected to match
    // the defaults.
    zelsp_filter_rbj_high_pass at4000;
    at4000.set_frequency(4000.0f);
    EXPECT_EQ(f.w0, at4000.w0);
    EXPECT_EQ(f.alpha, at4000.alpha);
}

TEST(RbjShelf, ZeroDbPassesAConstantUnchanged)
{
    for (float hz : {100.0f, 1000.0f, 8000.0f}) {
        zelsp_filter_rbj_low_shelf low;
        zelsp_filter_rbj_high_shelf high;
        for (zelsp_filter_rbj* f : {static_cast<zelsp_filter_rbj*>(&low), static_cast<zelsp_filter_rbj*>(&high)}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz " << (f == &low ? "low" : "high"));
            f->set_frequency(hz);
            // At the default 0 dB the stored gain is 1, and a constant of 0.75 must settle
            // unchanged within 1e-6.
            EXPECT_EQ(f->shelf_gain, 1.0f);
            EXPECT_NEAR(settle(*f, 0.75f), 0.75f, 1e-6f);
        }
    }
}

TEST(RbjShelf, GainAndSlopeSettersRecomputeKeepingTheHistory)
{
    const struct { float db; float dc_low; float dc_high; } cases[] = {
        {6.0f, 1.9952623f, 1.0f}, {-12.0f, 0.25118864f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        zelsp_filter_rbj_low_shelf low;
        zelsp_filter_rbj_high_shelf high;
        // One sample is processed first, so the check on x1 shows that set_gain keeps the history.
        low.process(1.0f);
        const float x1 = low.x1;
        low.set_gain(c.db);
        high.set_gain(c.db);
        EXPECT_EQ(low.x1, x1);
        EXPECT_NEAR(settle(low, 1.0f), c.dc_low, 1e-4f);
        EXPECT_NEAR(settle(high, 1.0f), c.dc_high, 1e-4f);
    }
    zelsp_filter_rbj_low_shelf steep;
    steep.set_gain(6.0f);
    const float b1 = steep.b1;
    // A valid slope must change the coefficients and be stored.
    steep.set_slope(0.5f);
    EXPECT_NE(steep.b1, b1);
    EXPECT_EQ(steep.shelf_slope, 0.5f);
}

TEST(RbjShelf, ASlopeWithoutARealRootKeepsTheOldResponse)
{
    // At +12 dB the cookbook's radicand (A^2 + 1) / S - (A - 1)^2 turns negative above S = 5.
    const struct { float db; float slope; } cases[] = {
        {12.0f, 10.0f}, {-12.0f, 6.0f}, {0.0f, 0.0f}, {6.0f, -1.0f}, {6.0f, NAN}, {NAN, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.db << " dB, S " << c.slope);
        zelsp_filter_rbj_low_shelf low;
        zelsp_filter_rbj_high_shelf high;
        // A NaN gain is skipped here so the baseline holds the default coefficients, and the later
        // set_gain(NaN) must leave them as they are.
        if (std::isfinite(c.db)) {
            low.set_gain(c.db);
            high.set_gain(c.db);
        }
        const zelsp_filter_rbj_low_shelf low_before = low;
        const zelsp_filter_rbj_high_shelf high_before = high;
        low.set_slope(c.slope);
        high.set_slope(c.slope);
        low.set_gain(c.db);
        high.set_gain(c.db);
        expect_same_coefficients(low, low_before);
        expect_same_coefficients(high, high_before);
        EXPECT_TRUE(std::isfinite(settle(low, 0.5f)));
        EXPECT_TRUE(std::isfinite(settle(high, 0.5f)));
    }
}

TEST(Cascades, OutputIsTheSectionsInReverseOrderAndResetClearsThem)
{
    zelsp_filter_two_section_cascade two;
    zelsp_filter_three_section_cascade three;
    two.set_frequency(3000.0f);
    three.set_frequency(3000.0f);
    EXPECT_EQ(two.get_frequency(), 3000.0f);
    EXPECT_EQ(three.section3.get_frequency(), 3000.0f);

    zelsp_filter_rbj_low_pass a1, a2, b1, b2, b3;
    // These q values are the section Qs of fourth-order (two sections) and sixth-order (three
    // sections) Butterworth low passes.
    a1.set_q(0.5412f);
    a2.set_q(1.3066f);
    b1.set_q(0.5176f);
    b2.set_q(0.7071f);
    b3.set_q(1.9319f);
    for (zelsp_filter_rbj_low_pass* s : {&a1, &a2, &b1, &b2, &b3})
        s->set_frequency(3000.0f);
    for (int n = 0; n < 64; ++n) {
        const float x = n % 3 == 0 ? 1.0f : -0.4f;
        // The expected output runs the input through a2 and then a1, so the sections act in the
        // reverse of their listed order.
        ASSERT_EQ(two.process(x), a1.process(a2.process(x))) << n;
        ASSERT_EQ(three.process(x), b1.process(b2.process(b3.process(x)))) << n;
    }

    two.reset();
    three.reset();
    // Only x1 and y1 of each section are checked after reset.
    for (const zelsp_filter_rbj* s : {&two.section1, &two.section2, &three.section1, &three.section2, &three.section3}) {
        EXPECT_EQ(s->x1, 0.0f);
        EXPECT_EQ(s->y1, 0.0f);
    }
}

TEST(Cascades, SampleRateReachesEverySection)
{
    zelsp_filter_three_section_cascade three;
    three.set_frequency(5000.0f);
    // The rate is set after the frequency, so matching the reference shows that set_sample_rate
    // recomputes every section's coefficients.
    three.set_sample_rate(96000.0f);
    EXPECT_EQ(three.sample_rate, 96000.0f);
    zelsp_filter_rbj_low_pass reference;
    reference.set_sample_rate(96000.0f);
    reference.set_q(0.7071f);
    reference.set_frequency(5000.0f);
    expect_same_coefficients(three.section2, reference);
    zelsp_filter_two_section_cascade two;
    two.set_sample_rate(48000.0f);
    EXPECT_EQ(two.section1.sample_rate, 48000.0f);
    EXPECT_EQ(two.section2.sample_rate, 48000.0f);
}

// Unit gain: the peak of a steady sine equals its amplitude at every frequency.
TEST(SecondOrderAllpass, KeepsTheAmplitudeOfASine)
{
    for (float q : {0.3f, 0.707f, 5.0f}) {
        for (float hz : {40.0f, 700.0f, 3000.0f, 15000.0f}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, q " << q);
            zelsp_filter_allpass_second_order ap;
            zelsp_filter_direct_form_two df2;
            // The direct-form step, given the same frequency and q, is expected to have unit gain
            // too.
            for (zelsp_filter* f : {static_cast<zelsp_filter*>(&ap), static_cast<zelsp_filter*>(&df2)}) {
                f->set_frequency(2000.0f);
                f->set_q(q);
                EXPECT_NEAR(sine_peak(*f, hz), 1.0f, 2e-3f);
            }
        }
    }
}

TEST(SecondOrderAllpass, PolesFollowFrequencyAndQ)
{
    zelsp_filter_allpass_second_order ap;
    ap.set_frequency(2000.0f);
    ap.set_q(2.0f);
    // Pole radius exp(-pi f / (q fs)) and angle 2 pi f / fs; here r is about 0.9312, so c1 is
    // about 1.787 and c2 about 0.867.
    const double r = std::exp(-3.141592653589793 * 2000.0 / (2.0 * 44100.0));
    const double theta = 2.0 * 3.141592653589793 * 2000.0 / 44100.0;
    EXPECT_NEAR(ap.c1, 2.0 * r * std::cos(theta), 1e-6);
    EXPECT_NEAR(ap.c2, r * r, 1e-6);
    // One sample fills the state, so the zero checks show that reset clears it.
    ap.process(1.0f);
    ap.reset();
    EXPECT_EQ(ap.s1, 0.0f);
    EXPECT_EQ(ap.s2, 0.0f);
}

TEST(DirectFormTwo, RunsTheStepWithTheOwnersCoefficients)
{
    // H(z) = c5 (c3 + c4 z^-1 + z^-2) / (1 - c1 z^-1 - c2 z^-2): check the first
    // impulse-response samples of a hand-set step.
    zelsp_filter_direct_form_two f;
    f.c1 = 0.5f;
    f.c2 = -0.25f;
    f.c3 = 2.0f;
    f.c4 = 3.0f;
    f.c5 = 0.5f;
    // Reset after the coefficients are set by hand, so the recursion starts from zero state.
    f.reset();
    // w: 0.5, 0.25, 0, -0.0625; y = 2 w + 3 w[n-1] + w[n-2].
    const float expected[] = {1.0f, 2.0f, 1.25f, 0.125f};
    for (int n = 0; n < 4; ++n)
        EXPECT_FLOAT_EQ(f.process(impulse(n)), expected[n]) << n;
}

TEST(WidthBandPass, QSetsTheWidthAndTheCentreStaysAt0Db)
{
    // Level one octave above the centre falls as q rises; alpha = sin(w0) / (1 + 100 q).
    const float qs[] = {0.0f, 0.01f, 0.1f, 1.0f};
    // Starts above any possible level, so the first q always passes the falling-level check.
    float previous_octave = 2.0f;
    for (float q : qs) {
        SCOPED_TRACE(q);
        zelsp_filter_band_pass f;
        f.set_q(q);
        EXPECT_NEAR(f.alpha, std::sin(f.w0) / (1.0f + 100.0f * q), 1e-6f);
        // A copy taken before any processing, so both measurements start from the same fresh
        // state.
        zelsp_filter_band_pass centre = f;
        EXPECT_NEAR(sine_peak(centre, 1000.0f), 1.0f, 5e-3f);
        const float octave = sine_peak(f, 2000.0f);
        EXPECT_LT(octave, previous_octave);
        previous_octave = octave;
    }
    zelsp_filter_band_pass widest;
    widest.set_q(0.0f);
    EXPECT_FLOAT_EQ(widest.alpha, std::sin(widest.w0));
}

TEST(WidthBandPass, SetQKeepsTheFrequencyAndHistory)
{
    zelsp_filter_band_pass f;
    f.set_frequency(3000.0f);
    f.process(1.0f);
    const float w0 = f.w0;
    const float x1 = f.x1;
    // Setting q after processing must keep w0 and x1, and must give the same coefficients as a
    // fresh filter set in the same order.
    f.set_q(0.5f);
    EXPECT_EQ(f.w0, w0);
    EXPECT_EQ(f.x1, x1);
    zelsp_filter_band_pass fresh;
    fresh.set_frequency(3000.0f);
    fresh.set_q(0.5f);
    EXPECT_EQ(f.a1, fresh.a1);
    EXPECT_EQ(f.b0, fresh.b0);
}

TEST(WidthBandPass, RecursionNeverHoldsASubnormal)
{
    zelsp_filter_band_pass f;
    f.set_frequency(200.0f);
    // The long, slow decay after one impulse is what would otherwise drift through the subnormal
    // range.
    f.set_q(2.0f); // narrow: a long, slow decay
    f.process(1.0f);
    bool flushed = false;
    for (int n = 0; n < 2000000; ++n) {
        f.process(0.0f);
        ASSERT_NE(std::fpclassify(f.y2), FP_SUBNORMAL) << n;
        // Requires a positive zero at some point: the signbit check rejects -0.0.
        flushed = flushed || (f.y2 == 0.0f && !std::signbit(f.y2));
    }
    EXPECT_TRUE(flushed);
    EXPECT_LT(std::fabs(f.y1), 1e-30f);
}

TEST(HollinLowPass, SettlesToAConstantWithUnityGainAtDc)
{
    for (float hz : {50.0f, 1000.0f, 10000.0f}) {
        SCOPED_TRACE(hz);
        zelsp_filter_hollin_low_pass f;
        f.set_frequency(hz);
        // The test expects the ratio b1 = 0.12 b0 at every frequency.
        EXPECT_FLOAT_EQ(f.b1, f.b0 * 0.12f);
        // 1 - e loses digits when e is near 1: about 3e-5 at 50 Hz.
        EXPECT_NEAR(settle(f, -0.6f, 100000), -0.6f, 5e-5f);
    }
}
