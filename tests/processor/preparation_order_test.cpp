// Values that arrive before a preparation (a session opened, a preset chosen before playback) are
// mapped at the rate the objects have when they arrive; the preparation then re-derives lengths
// and taps from the stored milliseconds. The expected lengths come from reference objects driven
// through that sequence.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace enginetest;

namespace
{
// The engine's rate-dependent lengths, built and configured as at construction.
struct Reference
{
    // 8820 is the pre-delay's capacity in samples.
    zelsp_delay preDelay { 8820 };
    zelsp_dattorro_diffuser tankDiffuserA, tankDiffuserB;
    zelsp_dattorro_diffuser_modulated modDiffuserA, modDiffuserB;
    zelsp_delay_multitap tankDelayA1 { 3 }, tankDelayB1 { 3 }, tankDelayA2 { 2 }, tankDelayB2 { 2 };

    // In each array the first value is the main delay in ms and the rest are its taps in order.
    static constexpr float a1Ms[] = { 149.6f, 11.9f, 66.9f, 121.9f }, b1Ms[] = { 141.7f, 8.94f, 70.9f, 99.9f };
    static constexpr float a2Ms[] = { 125.0f, 35.8f, 89.8f }, b2Ms[] = { 106.28f, 4.07f, 67.1f };
    static constexpr float diffuserAMs[] = { 60.48f, 6.28f, 41.3f }, diffuserBMs[] = { 89.2f, 11.3f, 64.3f };

    template <size_t n>
    static void setDelay (zelsp_delay_multitap& d, float factor, const float (&ms)[n])
    {
        // Tap t of the array is tap t - 1 of the delay, because index 0 holds the main delay.
        d.set_delay_ms (factor * ms[0]);
        for (size_t t = 1; t < n; ++t)
            d.set_tap_ms ((int) t - 1, factor * ms[t]);
    }

    // Each diffuser length and tap is h times the nominal ms, then doubled; at Size 50 (h = 3.4)
    // the A length is 3.4 × 60.48 × 2 = 411.264 ms.
    static void setDiffuser (zelsp_dattorro_diffuser& d, float h, const float (&ms)[3])
    {
        d.set_length_ms ((h * ms[0]) * 2.0f);
        d.set_tap1_ms ((h * ms[1]) * 2.0f);
        d.set_tap2_ms ((h * ms[2]) * 2.0f);
    }

    // Construction, then the constructor's mapping of the defaults (Size 50, Pre-Delay 0).
    Reference()
    {
        // Construction values come before any Size mapping: nominal ms, unscaled by h.
        modDiffuserA.set_length_ms (22.58f);
        modDiffuserB.set_length_ms (30.51f);
        for (auto [d, ms] : { std::pair { &tankDiffuserA, diffuserAMs }, std::pair { &tankDiffuserB, diffuserBMs } })
        {
            d->set_length_ms (ms[0]);
            d->set_tap1_ms (ms[1]);
            d->set_tap2_ms (ms[2]);
        }
        setDelay (tankDelayA1, 1.0f, a1Ms);
        setDelay (tankDelayB1, 1.0f, b1Ms);
        setDelay (tankDelayA2, 1.0f, a2Ms);
        setDelay (tankDelayB2, 1.0f, b2Ms);
        // Mapping Size 50 after construction mirrors the constructor's mapping of the defaults, as
        // the comment above states.
        mapSize (50.0f);
        preDelay.set_delay_ms (0.0f);
    }

    void mapSize (float size)
    {
        // h runs from 0.7 at Size 1, through 3.4 at Size 50, to 6.1 at Size 99.
        const float h = ((size - 1.0f) / 98.0f * 2.25f + 0.25f) * 2.4f + 0.1f;
        modDiffuserA.set_length_ms (h * 22.58f * 0.2f);
        setDiffuser (tankDiffuserA, h, diffuserAMs);
        modDiffuserB.set_length_ms (h * 30.51f * 0.2f);
        setDiffuser (tankDiffuserB, h, diffuserBMs);
        // The tank delays use 0.8 h, so 2.72 at Size 50 and 149.6 × 2.72 = 406.912 ms for the
        // first loop.
        const float hp = h * 0.8f;
        setDelay (tankDelayA1, hp, a1Ms);
        setDelay (tankDelayB1, hp, b1Ms);
        setDelay (tankDelayA2, hp, a2Ms);
        setDelay (tankDelayB2, hp, b2Ms);
    }

    void setRate (float rate)
    {
        // The process-wide rate is set first, then each block is told the new rate so it
        // re-derives its lengths from the ms it stored.
        zelsp_set_sample_rate (rate);
        for (zelsp_block* b : std::initializer_list<zelsp_block*> { &tankDiffuserA, &tankDiffuserB, &modDiffuserA, &modDiffuserB,
                                                                    &tankDelayA1, &tankDelayA2, &tankDelayB1, &tankDelayB2, &preDelay })
            b->set_sample_rate (rate);
    }
};

// A diffuser tap's distance behind the write position.
int tapDelay (const zelsp_dattorro_diffuser& d, int tapIndex) { return (d.index - tapIndex + d.length) % d.length; }

// Lengths are compared sample for sample, so one rounding difference anywhere fails.
void expectSameLengths (const Reference& r, Halvane2AudioProcessor& p)
{
    EXPECT_EQ (p.preDelay->delay_samples, r.preDelay.delay_samples) << "pre-delay";

    const std::pair<const zelsp_delay_multitap*, const zelsp_delay_multitap*> delays[] = {
        { &r.tankDelayA1, p.tankDelayA1.get() }, { &r.tankDelayB1, p.tankDelayB1.get() },
        { &r.tankDelayA2, p.tankDelayA2.get() }, { &r.tankDelayB2, p.tankDelayB2.get() },
    };
    for (size_t i = 0; i < std::size (delays); ++i)
    {
        auto& [expected, actual] = delays[i];
        EXPECT_EQ (actual->delay_samples, expected->delay_samples) << "tank delay " << i;
        for (int t = 0; t < expected->tap_count; ++t)
            EXPECT_EQ (actual->tap_samples[(size_t) t], expected->tap_samples[(size_t) t]) << "tank delay " << i << " tap " << t;
    }

    const std::pair<const zelsp_dattorro_diffuser*, const zelsp_dattorro_diffuser*> diffusers[] = {
        { &r.tankDiffuserA, &p.tankDiffuserA }, { &r.tankDiffuserB, &p.tankDiffuserB },
        { &r.modDiffuserA, &p.modDiffuserA },   { &r.modDiffuserB, &p.modDiffuserB },
    };
    for (size_t i = 0; i < std::size (diffusers); ++i)
    {
        auto& [expected, actual] = diffusers[i];
        EXPECT_EQ (actual->length, expected->length) << "diffuser " << i;
        // Only the two tank diffusers have their taps compared, as distances behind the write
        // position, because raw indices depend on where that position is.
        if (i < 2)
        {
            EXPECT_EQ (tapDelay (*actual, actual->tap1_index), tapDelay (*expected, expected->tap1_index)) << "diffuser " << i;
            EXPECT_EQ (tapDelay (*actual, actual->tap2_index), tapDelay (*expected, expected->tap2_index)) << "diffuser " << i;
        }
    }
}

struct Values
{
    const char* name;
    std::function<void (Halvane2AudioProcessor&)> apply;
};

// Factory presets and direct settings, with Size and Pre-Delay set in both orders, so the outcome
// must not depend on which value arrives first.
const Values valueCases[] = {
    { "01 - Good Start", [] (Halvane2AudioProcessor& p) { p.loadFactoryPreset (0); } },
    { "02 - Small Drum Plate", [] (Halvane2AudioProcessor& p) { p.loadFactoryPreset (1); } },
    { "06 - Dark And Long 3", [] (Halvane2AudioProcessor& p) { p.loadFactoryPreset (5); } },
    { "Size 1", [] (Halvane2AudioProcessor& p) { setPlain (p, kSize, 1.0f); } },
    { "Size 99, Pre-Delay 137.3 ms", [] (Halvane2AudioProcessor& p) {
          setPlain (p, kSize, 99.0f);
          setPlain (p, kPreDelayTime, 137.3f);
      } },
    { "Pre-Delay 61.7 ms, Size 23", [] (Halvane2AudioProcessor& p) {
          setPlain (p, kPreDelayTime, 61.7f);
          setPlain (p, kSize, 23.0f);
      } },
};

// Reads back the plain values the processor stored and maps them into the reference at whatever
// rate the reference has at that moment.
void mapValuesOf (Reference& r, const Halvane2AudioProcessor& p)
{
    r.mapSize (p.getTaggedParameterPlain (kSize));
    r.preDelay.set_delay_ms (p.getTaggedParameterPlain (kPreDelayTime));
}

TEST (PreparationOrder, ValuesSetBeforeTheFirstPreparationAreMappedAtTheConstructionRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (auto& values : valueCases)
        {
            SCOPED_TRACE (juce::String (values.name) + " before preparing at " + juce::String (rate));
            Halvane2AudioProcessor p;
            // Values are applied before any preparation, while the objects still have their
            // construction rate.
            values.apply (p);
            prepare (p, rate, 512);

            Reference r;
            // Mapping before setRate reproduces the sequence under test: values mapped at the
            // construction rate, then re-derived at the prepared rate.
            mapValuesOf (r, p);
            r.setRate ((float) rate);
            expectSameLengths (r, p);
        }
}

TEST (PreparationOrder, ValuesSetBeforeARateChangeThatABlockFindsAreMappedAtTheOldRate)
{
    for (auto [from, to] : { std::pair { 48000.0, 96000.0 }, std::pair { 96000.0, 48000.0 } })
        for (auto& values : valueCases)
        {
            SCOPED_TRACE (juce::String (values.name) + " from " + juce::String (from) + " to " + juce::String (to));
            Halvane2AudioProcessor p;
            prepare (p, from, 512);
            // The first settle makes a block run at the old rate before the values arrive.
            settle (p);
            values.apply (p);
            // The rate changes without a preparation; the second settle is the block that finds
            // the change.
            p.setRateAndBufferSizeDetails (to, 512);
            settle (p);

            Reference r;
            // The reference maps at the old rate, then switches to the new one, matching the order
            // the processor saw.
            r.setRate ((float) from);
            mapValuesOf (r, p);
            r.setRate ((float) to);
            expectSameLengths (r, p);
        }
}
} // namespace
