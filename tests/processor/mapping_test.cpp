// How parameter values land on the engine's settings.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace enginetest;

namespace
{
// The process-wide rate is whatever the last prepared processor left; a fresh process has 44100.
struct ProcessWideRate44100
{
    // Setting the rate in the constructor and again in the destructor means each test starts and
    // ends at 44100 Hz, whatever rate it prepares at in between.
    ProcessWideRate44100() { zelsp_set_sample_rate (44100.0f); }
    ~ProcessWideRate44100() { zelsp_set_sample_rate (44100.0f); }
};

// Members are built in declaration order, so rate runs before fresh constructs the processor, and
// p binds only after fresh holds it.
struct Mapping : ::testing::Test
{
    ProcessWideRate44100 rate; // before the processor, which maps Rolloff with it
    std::unique_ptr<Halvane2AudioProcessor> fresh = std::make_unique<Halvane2AudioProcessor>();
    Halvane2AudioProcessor& p = *fresh;

    // setPlain alone leaves the engine unchanged; settle runs the audio side that applies the
    // change (see the last test), so every check after set sees the mapped value.
    void set (int tag, float plain)
    {
        setPlain (p, tag, plain);
        settle (p);
    }

    // Returns the position of the first entry within 1e-6 of value, or -1 if none matches; for
    // example 0.2f in { 0.5, 0.2, 0.0005 } gives 1.
    static int indexOf (float value, std::initializer_list<float> table)
    {
        int i = 0;
        for (float entry : table)
        {
            if (std::abs (value - entry) < 1e-6f)
                return i;
            ++i;
        }
        return -1;
    }

    // Builds a one-tap delay of the engine's own type and reads back its sample count, so expected
    // lengths carry the same rounding as the engine instead of hand arithmetic.
    static int multitapSamples (float ms)
    {
        zelsp_delay_multitap reference (1);
        reference.set_delay_ms (ms);
        return reference.delay_samples;
    }
};

// Expected values are those left by the constructor alone, at the 44100 Hz the fixture guarantees.
TEST_F (Mapping, DefaultsAt44100)
{
    EXPECT_NEAR (p.decayGain, 0.285f, 1e-6f);
    EXPECT_NEAR (p.tankDiffuserA.coefficient, 0.435f, 1e-6f);
    EXPECT_NEAR (p.tankDiffuserB.coefficient, 0.435f, 1e-6f);
    EXPECT_FLOAT_EQ (p.modDiffuserA.coefficient, 0.56f);
    EXPECT_FLOAT_EQ (p.modDiffuserB.coefficient, 0.56f);
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.5f);
    EXPECT_FLOAT_EQ (p.damperB.damping, 0.5f);
    EXPECT_EQ (p.preDelay->delay_samples, 0);
    EXPECT_EQ (p.inputSmoother.target, 1.0f);
    // At the default mix dry and wet both read 0.710358, the centre of the equal-power curve
    // tested below.
    EXPECT_FLOAT_EQ (p.dryMixGain, 0.710358f);
    EXPECT_FLOAT_EQ (p.wetMixGain, 0.710358f);
    EXPECT_FLOAT_EQ (p.drySmoother.target, 0.710358f);
    EXPECT_FLOAT_EQ (p.wetSmoother.target, 0.710358f);
    for (auto* shelf : std::initializer_list<zelsp_filter_hollin_shelf*> { &p.lowShelfA, &p.lowShelfB, &p.highShelfA, &p.highShelfB })
        EXPECT_EQ (shelf->gain_db, 0.0f);

    // Size 50: h' = 2.72, so the first loop is 406.912 ms with taps at 32.368, 181.968, 331.568 ms.
    EXPECT_EQ (p.tankDelayA1->delay_samples, multitapSamples (406.912f));
    // Dividing by 44.1 converts samples to ms at 44100 Hz; the 0.03 ms tolerance allows about 1.3
    // samples of rounding.
    EXPECT_NEAR (p.tankDelayA1->delay_samples / 44.1, 406.912, 0.03);
    const float taps[] = { 32.368f, 181.968f, 331.568f };
    for (int t = 0; t < 3; ++t)
        EXPECT_NEAR (p.tankDelayA1->tap_samples[(size_t) t] / 44.1, taps[t], 0.03) << t;
}

// The cases run in turn on one processor; the 5.0 s row yields the same decay and coefficient as
// the construction defaults.
TEST_F (Mapping, ReverbTimeSetsDecayAndTankDiffusion)
{
    const struct { float seconds, decay, coefficient; } cases[] = {
        { 0.1f, 0.0f, 0.25f }, { 9.9f, 0.57f, 0.5f }, { 1.0f, 0.052347f, 0.25f }, { 5.0f, 0.285f, 0.435f },
    };
    for (auto& c : cases)
    {
        set (kReverbTime, c.seconds);
        EXPECT_NEAR (p.decayGain, c.decay, 1e-6f) << c.seconds;
        EXPECT_NEAR (p.tankDiffuserA.coefficient, c.coefficient, 1e-6f) << c.seconds;
        EXPECT_NEAR (p.tankDiffuserB.coefficient, c.coefficient, 1e-6f) << c.seconds;
    }
}

TEST_F (Mapping, SizeScalesTheTankAndDiffusersRefuseWhatDoesNotFit)
{
    const int constructionLength = p.tankDiffuserA.length;
    EXPECT_NEAR (constructionLength / 44.1, 60.48, 0.03); // 411.264 ms at the default does not fit 4000 samples

    // Size 1 gives h' = 0.56, so the first loop is 149.6 × 0.56 = 83.776 ms, and the diffuser asks
    // for 0.7 × 60.48 × 2 = 84.672 ms, about 3734 samples.
    set (kSize, 1.0f);
    EXPECT_EQ (p.tankDelayA1->delay_samples, multitapSamples (83.776f));
    EXPECT_EQ (p.tankDiffuserA.length, 3734); // 84.672 ms fits

    // Size 99 gives h' = 4.88, so 149.6 × 4.88 = 730.048 ms and 4.07 × 4.88 = 19.862 ms, while the
    // diffuser would need 737.856 ms.
    set (kSize, 99.0f);
    EXPECT_EQ (p.tankDelayA1->delay_samples, multitapSamples (730.048f));
    EXPECT_NEAR (p.tankDelayB2->tap_samples[0] / 44.1, 19.862, 0.03);
    EXPECT_EQ (p.tankDiffuserA.length, 3734); // refused again: the last accepted length stays
    // A refused length must not leave a tap index pointing past the buffer.
    EXPECT_LT (p.tankDiffuserA.tap2_index, p.tankDiffuserA.capacity);
}

TEST_F (Mapping, OutputMixReadsTheEqualPowerCurve)
{
    // Both the stored gains and the smoothers' targets are checked, so a change moves the
    // smoothers' goal as well as the gain.
    const struct { float percent, dry, wet; } cases[] = {
        { 0.0f, 0.999939f, 0.0f }, { 100.0f, 0.0f, 0.999939f }, { 25.0f, 0.925903f, 0.386200f }, { 50.0f, 0.710358f, 0.710358f },
    };
    for (auto& c : cases)
    {
        set (kOutputMix, c.percent);
        EXPECT_FLOAT_EQ (p.dryMixGain, c.dry) << c.percent;
        EXPECT_FLOAT_EQ (p.wetMixGain, c.wet) << c.percent;
        EXPECT_FLOAT_EQ (p.drySmoother.target, c.dry) << c.percent;
        EXPECT_FLOAT_EQ (p.wetSmoother.target, c.wet) << c.percent;
    }
}

TEST_F (Mapping, RolloffFollowsTheRateAboveAndKeepsTheTableBelow44100Hz)
{
    // Preparing re-derives damping from the stored Rolloff at the new rate: 0.5 × 44100 / 48000 =
    // 0.459375, and at 96000 Hz half of that again.
    prepare (p, 48000.0, 512);
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.459375f);
    prepare (p, 96000.0, 512);
    EXPECT_FLOAT_EQ (p.damperB.damping, 0.2296875f);

    // Scaled by 44100 / rate, "Low" would be 1.0 here (an unstable damper) and "Med" 0.4.
    prepare (p, 22050.0, 512);
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.5f);
    // Below 44100 Hz the table value is used unscaled: index 1 gives 0.2 rather than 0.4.
    set (kRolloff, 1.0f);
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.2f);
    // The Rolloff index set at 22050 Hz survives a new preparation at 8000 Hz.
    prepare (p, 8000.0, 512);
    EXPECT_FLOAT_EQ (p.damperB.damping, 0.2f);
    set (kRolloff, 2.0f);
    EXPECT_FLOAT_EQ (p.damperB.damping, 0.0005f);
    // At 44100 Hz the scale is 1, so scaled and table values agree.
    prepare (p, 44100.0, 512);
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.0005f);
}

TEST_F (Mapping, SwitchesAndTheirLabelsTruncate)
{
    p.getTaggedParameter (kDiffusion)->setValue (0.95f); // plain 1.9, as host automation sets it
    settle (p);
    // Plain 1.9 truncates to index 1, the second of { 0.56, 0.7, 0.8 }, and the label for that
    // index is "Med".
    EXPECT_FLOAT_EQ (p.modDiffuserA.coefficient, 0.7f);
    EXPECT_EQ (p.getTaggedParameterText (kDiffusion, 0), "Med");

    const struct { int tag; float plain; float expectedDb; } contours[] = {
        { kLowContour, 0.0f, -6.0f }, { kLowContour, 2.0f, 6.0f }, { kHighContour, 0.0f, -12.0f }, { kHighContour, 1.0f, -6.0f },
    };
    for (auto& c : contours)
    {
        set (c.tag, c.plain);
        // The cast gives both branches of the conditional the same shelf type, so one reference
        // can name either shelf.
        auto& shelfA = c.tag == kLowContour ? static_cast<zelsp_filter_hollin_shelf&> (p.lowShelfA) : p.highShelfA;
        auto& shelfB = c.tag == kLowContour ? static_cast<zelsp_filter_hollin_shelf&> (p.lowShelfB) : p.highShelfB;
        EXPECT_EQ (shelfA.gain_db, c.expectedDb);
        EXPECT_EQ (shelfB.gain_db, c.expectedDb);
    }

    // Only the silent plain setter can store a value outside the range; the tables stay in bounds
    // and the nearest end is taken, also beyond the range of int.
    const struct { float plain; float coefficient; } outside[] = {
        { 7.0f, 0.8f }, { -3.0f, 0.56f }, { 3.0e9f, 0.8f }, { -3.0e9f, 0.56f }, { 1.0e38f, 0.8f }, { -0.5f, 0.56f },
    };
    for (auto& c : outside)
    {
        // This setter does not notify, so parameterChanged is called by hand to push the stored
        // value to the engine.
        p.setTaggedParameterPlain (kDiffusion, c.plain);
        p.parameterChanged (kDiffusion);
        settle (p);
        // Values above the range take the last entry (7, 3e9, 1e38 give 0.8); values below take
        // the first (-3, -3e9 give 0.56), and -0.5 truncates to 0.
        EXPECT_FLOAT_EQ (p.modDiffuserA.coefficient, c.coefficient) << c.plain;
    }
}

// Host sliders and automation ramps set every value in between: whatever the host sets, the text
// it shows for a switch or toggle names the setting the engine plays.
TEST_F (Mapping, TheHostsTextNamesWhatTheEnginePlaysAtEveryValue)
{
    // Off (0) plays the unmuted target, On (1) the muted one.
    const auto muted = [] (float target, float unmuted) { return target == unmuted ? 0 : (target == 1e-12f * unmuted ? 1 : -1); };
    const struct
    {
        int tag;
        std::function<int()> played; // the index of the setting the engine has, -1 for none
    } cases[] = {
        { kLowContour, [&] { return indexOf (p.lowShelfA.gain_db, { -6.0f, 0.0f, 6.0f }); } },
        { kHighContour, [&] { return indexOf (p.highShelfA.gain_db, { -12.0f, -6.0f, 0.0f }); } },
        { kRolloff, [&] { return indexOf (p.damperA.damping, { 0.5f, 0.2f, 0.0005f }); } },
        { kDiffusion, [&] { return indexOf (p.modDiffuserA.coefficient, { 0.56f, 0.7f, 0.8f }); } },
        { kInputMute, [&] { return muted (p.inputSmoother.target, 1.0f); } },
        { kReverbStop, [&] { return muted (p.wetSmoother.target, p.wetMixGain); } },
    };

    // 401 evenly spaced normalised values, 0.0025 apart, plus points just around 0.5, just below 1
    // and just above 0, where rounding and truncation differ.
    std::vector<float> values;
    for (int i = 0; i <= 400; ++i)
        values.push_back ((float) i / 400.0f);
    for (float edge : { 0.4999f, 0.5001f, 0.9999f, 0.0001f })
        values.push_back (edge);

    for (auto& c : cases)
    {
        auto* param = p.getTaggedParameter (c.tag);
        juce::StringArray labels;
        // Labels are read for each whole plain value up to the maximum, so a label's position is
        // the setting index it names.
        for (int v = 0; v <= (int) param->getMaximum(); ++v)
            labels.add (param->getTextForValue ((float) v, 0));
        for (float n : values)
        {
            param->setValue (n);
            settle (p);
            const auto text = param->getText (n, 0);
            // Text that names no label gives -1, and passes only if the engine also plays none of
            // the settings.
            EXPECT_EQ (labels.indexOf (text), c.played()) << param->getName (64) << " at " << n << " shows " << text;
        }
    }
}

TEST_F (Mapping, MuteAndStopScaleTargetsInAnyOrder)
{
    // Input mute scales the input and dry targets by 1e-12 and leaves the wet target alone.
    set (kInputMute, 1.0f);
    EXPECT_FLOAT_EQ (p.inputSmoother.target, 1e-12f);
    EXPECT_FLOAT_EQ (p.drySmoother.target, 1e-12f * p.dryMixGain);
    EXPECT_FLOAT_EQ (p.wetSmoother.target, p.wetMixGain);

    // Changes made while muted keep the scale: dry reads 1e-12 × 0.999939 and input 1e-12 ×
    // 10^(-6/20).
    set (kOutputMix, 0.0f);
    set (kInputLevel, -6.0f);
    EXPECT_FLOAT_EQ (p.drySmoother.target, 1e-12f * 0.999939f);
    EXPECT_FLOAT_EQ (p.inputSmoother.target, 1e-12f * std::pow (10.0f, -0.3f));

    // Unmuting restores the unscaled targets from the values set meanwhile.
    set (kInputMute, 0.0f);
    EXPECT_FLOAT_EQ (p.drySmoother.target, 0.999939f);
    EXPECT_FLOAT_EQ (p.inputSmoother.target, std::pow (10.0f, -0.3f));

    // At 100 % mix the dry gain is exactly 0, so its target stays 0; Reverb Stop scales only wet,
    // and input keeps its unmuted level.
    set (kOutputMix, 100.0f);
    set (kReverbStop, 1.0f);
    EXPECT_FLOAT_EQ (p.wetSmoother.target, 1e-12f * 0.999939f);
    EXPECT_EQ (p.drySmoother.target, 0.0f);
    EXPECT_FLOAT_EQ (p.inputSmoother.target, std::pow (10.0f, -0.3f));
}

TEST_F (Mapping, PreDelayAndInvalidTags)
{
    set (kPreDelayTime, 100.0f);
    // 100 ms × 44.1 samples per ms gives 4410 samples, truncated by the int cast.
    EXPECT_EQ (p.preDelay->delay_samples, (int) (100.0f * 44.1f));

    const float decay = p.decayGain;
    // Neither a negative tag nor one past the end changes any mapped value, so decayGain stays as
    // it was.
    p.parameterChanged (-1);
    p.parameterChanged (11);
    settle (p);
    EXPECT_EQ (p.decayGain, decay);
}

TEST_F (Mapping, AChangeReachesTheEngineByTheNextBlockNotBefore)
{
    prepare (p, 44100.0, 64);
    // setPlain stores the value without applying it.
    setPlain (p, kReverbTime, 9.9f);
    EXPECT_NEAR (p.decayGain, 0.285f, 1e-6f); // the audio thread has not run yet
    settle (p);
    EXPECT_NEAR (p.decayGain, 0.57f, 1e-6f);
}
} // namespace
