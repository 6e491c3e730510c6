/*
 * Tests the RBJ low-pass biquad and a fourth-order Butterworth low-pass made of two such sections.
 * Coefficients are compared as printed text, to a fixed number of digits, via EXPECT_PRINTED.
 * Other tests cover the DC gain, the denormal offset that alternates sign through y2, the
 * resonance-to-q mapping and bypass. For the Butterworth wrapper, they show that frequency and
 * sample rate reach its sections, that its own q and reset do not, and that section2 runs before
 * section1.
 */
#include "zelsp_filter_butterworth_fourth_order_low_pass.h"
#include "zelsp_filter_rbj_low_pass.h"
#include "zelsp_test_support.h"

namespace {

// Holds the expected printed forms for one filter, which is referenced without ownership.
struct Coefficients
{
    const char* name;
    const zelsp_filter_rbj* filter;
    const char* alpha;
    const char* a1;
    const char* a2;
    const char* b0;
};

} // namespace

// Worked values at 44.1 kHz; the last printed digit may move with the maths library.
TEST(RbjLowPass, WorkedCoefficients)
{
    // A default filter is 1000 Hz, q 0.707 at 44.1 kHz. w0 is 2π × 1000 / 44100 = 0.142476. For a
    // low-pass, b1 is twice b0 and b2 equals b0.
    const zelsp_filter_rbj_low_pass at1000;
    zelsp_filter_butterworth_fourth_order_low_pass at12000;
    at12000.set_frequency(12000.0f);

    EXPECT_PRINTED(at1000.w0, "0.1424759");
    EXPECT_PRINTED(at1000.b1, "9.13663e-3");
    EXPECT_EQ(at1000.b2, at1000.b0);

    const Coefficients cases[] = {
        {"1000 Hz q 0.707", &at1000, "0.109003", "-1.785148", "0.803421", "4.56832e-3"},
        {"12 kHz q 0.54", &at12000.section1, "1.05377", "0.134842", "-0.0261812", "0.277165"},
        {"12 kHz q 1.31", &at12000.section2, "0.387248", "0.199629", "0.441704", "0.410333"},
    };
    for (const Coefficients& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRINTED(c.filter->alpha, c.alpha);
        EXPECT_PRINTED(c.filter->a1, c.a1);
        EXPECT_PRINTED(c.filter->a2, c.a2);
        EXPECT_PRINTED(c.filter->b0, c.b0);
    }
}

// A unity DC gain means a constant input settles at 1. 4000 samples is long enough for the 1 kHz
// default to settle within 1e-5.
TEST(RbjLowPass, ConstantInputSettlesToUnity)
{
    zelsp_filter_rbj_low_pass filter;
    float y = 0.0f;
    for (int i = 0; i < 4000; ++i)
        y = filter.process(1.0f);
    EXPECT_NEAR(y, 1.0f, 1e-5f);
}

// The offset is added to y2, the stored previous output, not to the returned sample, and it flips
// sign after each call. denormal_offset holds the sign the next call will use: +1e-12, then
// -1e-12, then +1e-12, leaving -1e-12 pending. reset() clears y2 but not that pending sign.
TEST(RbjLowPass, OffsetAlternatesThroughYn2AndSurvivesReset)
{
    zelsp_filter_rbj_low_pass filter;
    EXPECT_EQ(filter.process(0.0f), 0.0f); // never added to the output directly
    EXPECT_EQ(filter.y2, 1e-12f);
    filter.process(0.0f);
    EXPECT_EQ(filter.y2, 0.0f + -1e-12f);
    filter.process(0.0f); // third sample: +1e-12 again
    EXPECT_EQ(filter.denormal_offset, -1e-12f);
    filter.reset();
    EXPECT_EQ(filter.y2, 0.0f);
    EXPECT_EQ(filter.denormal_offset, -1e-12f); // the sign carries on
    filter.process(0.0f);
    EXPECT_EQ(filter.y2, -1e-12f);
}

// From zero state, an input of 1 gives an output of b0 × 1. With no offset added, y2 after the
// next call is exactly b0, and the pending offset is still the initial +1e-12.
TEST(RbjLowPass, ProcessNoOffsetLeavesTheOffsetAlone)
{
    zelsp_filter_rbj_low_pass filter;
    filter.process_no_offset(1.0f);
    filter.process_no_offset(0.0f);
    EXPECT_EQ(filter.denormal_offset, 1e-12f);
    EXPECT_EQ(filter.y2, filter.b0); // the plain previous output
}

// q is 1 + 10 × amount, so 0.5 gives 6.
TEST(RbjLowPass, ResonanceMapsToQ)
{
    const struct { float amount; float q; } cases[] = {{0.0f, 1.0f}, {1.0f, 11.0f}, {0.5f, 6.0f}};
    for (const auto& c : cases) {
        zelsp_filter_rbj_low_pass filter;
        filter.set_resonance(c.amount);
        EXPECT_EQ(filter.get_q(), c.q) << c.amount;
    }
}

// While bypassed, the output is the input bit for bit. Releasing bypass recomputes the 300 Hz
// coefficients and clears x1, y1 and y2. The coefficients must then match a fresh filter set to
// the same frequency.
TEST(RbjLowPass, BypassIsAWireAndReleasingItRestartsClean)
{
    zelsp_filter_rbj_low_pass filter;
    filter.set_frequency(300.0f);
    for (int i = 0; i < 10; ++i)
        filter.process(0.9f);
    filter.set_bypass(true);
    for (float x : {0.3f, -0.7f, 1.0f, 0.123456f})
        EXPECT_EQ(filter.process(x), x);

    filter.set_bypass(false);
    zelsp_filter_rbj_low_pass fresh;
    fresh.set_frequency(300.0f);
    EXPECT_EQ(filter.x1, 0.0f);
    EXPECT_EQ(filter.y1, 0.0f);
    EXPECT_EQ(filter.y2, 0.0f);
    EXPECT_EQ(filter.a1, fresh.a1);
    EXPECT_EQ(filter.a2, fresh.a2);
    EXPECT_EQ(filter.b0, fresh.b0);
    EXPECT_EQ(filter.b1, fresh.b1);
}

// After set_frequency computes new coefficients, b0 no longer has the value 1.
TEST(RbjLowPass, BypassEndsWithTheNextRecompute)
{
    zelsp_filter_rbj_low_pass filter;
    filter.set_bypass(true);
    filter.set_frequency(2000.0f);
    EXPECT_NE(filter.b0, 1.0f);
}

TEST(Butterworth, SectionsAre054And131AndRunSection2First)
{
    zelsp_filter_butterworth_fourth_order_low_pass bw;
    bw.set_frequency(12000.0f);
    EXPECT_EQ(bw.section1.get_q(), 0.54f);
    EXPECT_EQ(bw.section2.get_q(), 1.31f);
    EXPECT_EQ(bw.get_frequency(), 12000.0f);

    zelsp_filter_rbj_low_pass first;
    zelsp_filter_rbj_low_pass second;
    first.set_q(1.31f);
    second.set_q(0.54f);
    first.set_frequency(12000.0f);
    second.set_frequency(12000.0f);
    for (int n = 0; n < 64; ++n) {
        const float x = n % 5 == 0 ? 1.0f : -0.25f;
        EXPECT_EQ(bw.process(x), second.process(first.process(x))) << n;
    }
}

// The wrapper's own q is not passed on, so the sections keep 0.54 and 1.31. The wrapper's reset()
// likewise leaves the sections' y1 as they were.
TEST(Butterworth, OwnQAndResetDoNotReachTheSections)
{
    zelsp_filter_butterworth_fourth_order_low_pass bw;
    bw.set_q(3.0f);
    EXPECT_EQ(bw.section1.get_q(), 0.54f);
    EXPECT_EQ(bw.section2.get_q(), 1.31f);

    bw.process(1.0f);
    const float y1 = bw.section1.y1;
    const float y2 = bw.section2.y1;
    bw.reset();
    EXPECT_EQ(bw.section1.y1, y1);
    EXPECT_EQ(bw.section2.y1, y2);
}

// The new rate goes to both sections, which clear their state and recompute at the 12 kHz they
// already hold. The wrapper's own sample_rate stays at 44100. The section1 coefficients must match
// a reference given the same rate, q and frequency.
TEST(Butterworth, SampleRateClearsBothSectionsAndKeepsTheCutoff)
{
    zelsp_filter_butterworth_fourth_order_low_pass bw;
    bw.set_frequency(12000.0f);
    bw.process(1.0f);
    bw.set_sample_rate(96000.0f);
    EXPECT_EQ(bw.sample_rate, 44100.0f); // the sections hold the rate
    for (const zelsp_filter_rbj_low_pass* s : {&bw.section1, &bw.section2}) {
        EXPECT_EQ(s->sample_rate, 96000.0f);
        EXPECT_EQ(s->x1, 0.0f);
        EXPECT_EQ(s->y1, 0.0f);
        EXPECT_EQ(s->frequency, 12000.0f);
    }
    zelsp_filter_rbj_low_pass reference;
    reference.set_sample_rate(96000.0f);
    reference.set_q(0.54f);
    reference.set_frequency(12000.0f);
    EXPECT_EQ(bw.section1.a1, reference.a1);
    EXPECT_EQ(bw.section1.b0, reference.b0);
}
