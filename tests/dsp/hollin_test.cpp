/*
 * Tests the first-order shelves through the shared fields of their one-pole section: coefficients
 * a1, b0, b1 and history x1, y1. It checks a worked coefficient table at 1000 Hz with the default
 * 44100 Hz rate, and the state right after construction. It also checks the exact first sample
 * from rest, the settled level for a constant input, and what set_gain and set_sample_rate do to
 * the history. DC and Nyquist gains are computed from the coefficients, not measured. A last test
 * steps the damper, a one-pole smoother whose damping field weights the previous output.
 */
#include "zelsp_filter_dattorro_damper.h"
#include "zelsp_filter_hollin_high_shelf.h"
#include "zelsp_filter_hollin_low_shelf.h"
#include "zelsp_test_support.h"

namespace {

// The expected values are kept as text, for comparison with EXPECT_PRINTED.
struct ShelfCase
{
    const char* name;
    bool high;
    float gain_db;
    const char* a1;
    const char* b0;
    const char* b1;
    const char* gain_dc;
    const char* gain_nyquist;
};

// H(1) and H(-1) of y = b0 x + b1 x[n-1] + a1 y[n-1].
float gain_at_dc(const zelsp_filter_hollin& f)
{
    // The transfer function is (b0 + b1 z^-1)/(1 - a1 z^-1). At z = 1 the low shelf at 0 dB gives
    // (-1 + 0.931240)/(1 - 0.931240) = -1.
    return (f.b0 + f.b1) / (1.0f - f.a1);
}

float gain_at_nyquist(const zelsp_filter_hollin& f)
{
    // At z = -1 the same transfer function becomes (b0 - b1)/(1 + a1).
    return (f.b0 - f.b1) / (1.0f + f.a1);
}

float settle(zelsp_filter& f, float x)
{
    float y = 0.0f;
    // With a1 near 0.93 the transient shrinks by a1^20000, far below float resolution.
    for (int i = 0; i < 20000; ++i)
        y = f.process(x);
    return y;
}

} // namespace

TEST(HollinShelf, WorkedTableAt1000HzAnd44100Hz)
{
    // In this table the low shelf moves a1 for a cut and b1 for a boost. The high shelf keeps a1 =
    // exp(-pi · 1000 / 44100) = 0.931240 and scales b0 and b1. For low +6, the DC gain is (-1 +
    // 0.867501)/(1 - 0.931240) = -1.92698.
    const ShelfCase cases[] = {
        {"low -6", false, -6.0f, "0.867501", "-1", "0.931240", "-0.518946", "-1.03413"},
        {"low 0", false, 0.0f, "0.931240", "-1", "0.931240", "-1", "-1"},
        {"low +6", false, 6.0f, "0.931240", "-1", "0.867501", "-1.92698", "-0.966996"},
        {"high -12", true, -12.0f, "0.931240", "0.278453", "-0.209693", "1", "0.252763"},
        {"high -6", true, -6.0f, "0.931240", "0.518946", "-0.450186", "1", "0.501818"},
        {"high 0", true, 0.0f, "0.931240", "1", "-0.931240", "1", "1"},
    };
    for (const ShelfCase& c : cases) {
        SCOPED_TRACE(c.name);
        zelsp_filter_hollin_low_shelf low;
        zelsp_filter_hollin_high_shelf high;
        // Binding both shelves to a base reference runs the same checks on whichever one the case
        // names.
        zelsp_filter_hollin_shelf& shelf = c.high ? static_cast<zelsp_filter_hollin_shelf&>(high) : low;
        shelf.set_frequency(1000.0f);
        shelf.set_gain(c.gain_db);
        EXPECT_PRINTED(shelf.a1, c.a1);
        EXPECT_PRINTED(shelf.b0, c.b0);
        EXPECT_PRINTED(shelf.b1, c.b1);
        EXPECT_PRINTED(gain_at_dc(shelf), c.gain_dc);
        EXPECT_PRINTED(gain_at_nyquist(shelf), c.gain_nyquist);
    }
}

TEST(HollinShelf, ConstructionEqualsAComputeAt0Db)
{
    const zelsp_filter_hollin_low_shelf low;
    const zelsp_filter_hollin_high_shelf high;
    EXPECT_PRINTED(low.a1, "0.931240");
    EXPECT_EQ(low.b1, low.a1);
    EXPECT_EQ(low.b0, -1.0f);
    EXPECT_EQ(high.a1, low.a1);
    EXPECT_EQ(high.b0, 1.0f); // k is exactly -1 at 0 dB
    EXPECT_EQ(high.b1, -high.a1);
    EXPECT_EQ(low.frequency, 1000.0f);
    EXPECT_EQ(low.gain_db, 0.0f);

    // The bare base starts with a1 = 1 and b0 = -1, which is not the 0 dB state of either shelf.
    zelsp_filter_hollin_shelf generic;
    EXPECT_EQ(generic.a1, 1.0f);
    EXPECT_EQ(generic.b0, -1.0f);
    EXPECT_EQ(generic.b1, 1.0f);
    generic.set_gain(0.0f); // the generic rule places the zero only
    EXPECT_EQ(generic.b1, low.b1);
    EXPECT_EQ(generic.a1, 1.0f);
}

TEST(HollinShelf, FirstOutputFromRestIsExactlyMinusXAndX)
{
    for (float x : {1.0f, -0.37f, 0.001f}) {
        zelsp_filter_hollin_low_shelf low;
        zelsp_filter_hollin_high_shelf high;
        // From rest x1 and y1 are 0, so the output is b0 · x. b0 is exactly -1 for the low shelf
        // and exactly 1 for the high shelf at 0 dB.
        EXPECT_EQ(low.process(x), -x);
        EXPECT_EQ(high.process(x), x);
        low.process(0.5f);
        high.process(0.5f);
        // reset clears only the history; the coefficients stay, so the first output is again -x
        // and x.
        low.reset();
        high.reset();
        EXPECT_EQ(low.x1, 0.0f);
        EXPECT_EQ(low.y1, 0.0f);
        EXPECT_EQ(low.process(x), -x);
        EXPECT_EQ(high.process(x), x);
    }
}

TEST(HollinShelf, SettledGainsForConstantInput)
{
    zelsp_filter_hollin_low_shelf boost;
    boost.set_gain(6.0f);
    // A constant input settles to the DC gain from the table row for low +6.
    EXPECT_NEAR(settle(boost, 1.0f), -1.92698f, 1e-4f);

    zelsp_filter_hollin_high_shelf cut;
    cut.set_gain(-12.0f);
    // The high shelf's DC gain is 1, so a constant input passes unchanged even with a -12 dB cut.
    EXPECT_NEAR(settle(cut, 0.25f), 0.25f, 1e-5f);
}

TEST(HollinShelf, SetGainAlwaysRecomputesAndKeepsHistory)
{
    zelsp_filter_hollin_high_shelf shelf;
    shelf.set_gain(-6.0f);
    shelf.process(1.0f);
    const float x1 = shelf.x1;
    const float y1 = shelf.y1;
    shelf.b0 = 123.0f; // a recompute must overwrite this
    shelf.set_gain(-6.0f);
    EXPECT_PRINTED(shelf.b0, "0.518946");
    // Recomputing the coefficients does not touch the history, so the filter continues without a
    // jump.
    EXPECT_EQ(shelf.x1, x1);
    EXPECT_EQ(shelf.y1, y1);
}

TEST(HollinShelf, SampleRateClearsHistoryAndUsesTheNewPeriod)
{
    zelsp_filter_hollin_low_shelf shelf;
    shelf.process(1.0f);
    shelf.set_sample_rate(96000.0f);
    EXPECT_EQ(shelf.x1, 0.0f);
    EXPECT_EQ(shelf.y1, 0.0f);
    // The new a1 is exp(-pi · 1000 / 96000) ≈ 0.96780, from the stored 1000 Hz and the new rate.
    EXPECT_NEAR(shelf.a1, std::exp(-3.14159265 * 1000.0 / 96000.0), 1e-6);
}

TEST(DattorroDamper, OnePoleStepsAndSurvivesResetAndRate)
{
    zelsp_filter_dattorro_damper damper;
    EXPECT_EQ(damper.damping, 0.0005f);
    damper.damping = 0.5f;
    // The steps 0.5, 0.75, 0.875 together with the damping-0 case below fit y = (1 - damping) · x
    // + damping · y1.
    EXPECT_EQ(damper.process(1.0f), 0.5f);
    EXPECT_EQ(damper.process(1.0f), 0.75f);
    EXPECT_EQ(damper.process(1.0f), 0.875f);
    damper.reset();
    damper.set_sample_rate(48000.0f);
    damper.set_frequency(100.0f);
    // reset, set_sample_rate and set_frequency all leave y1 at 0.875, so the next step gives 0.5 +
    // 0.5 · 0.875 = 0.9375.
    EXPECT_EQ(damper.y1, 0.875f);
    EXPECT_EQ(damper.process(1.0f), 0.9375f);

    damper.damping = 0.0f;
    EXPECT_EQ(damper.process(-0.3f), -0.3f); // a wire
}
