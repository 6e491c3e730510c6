// Every factory preset, fed loud noise and then silence, stays finite and bounded and rings out.
#include "EngineTestSupport.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST (FactoryPresetSound, NoiseStaysFiniteAndBoundedAndTheTailDecays)
{
    const auto input = noise (2, 48000, 1.0f, 21);

    for (int preset = 0; preset < kNumFactoryPresets; ++preset)
    {
        Halvane2AudioProcessor p;
        prepare (p, 48000.0, 512);
        p.loadFactoryPreset (preset);
        ASSERT_NE (p.getPresetName(), "Default") << preset;

        float loudest = 0.0f;
        bool finite = true;
        for (int second = 0; second < 20; ++second)
        {
            const auto out = run (p, input, 512);
            finite = finite && out.findMinMax (0, 0, out.getNumSamples()).getLength() < 1e6f
                     && std::isfinite (out.getMagnitude (0, out.getNumSamples()));
            loudest = std::max (loudest, out.getMagnitude (0, out.getNumSamples()));
        }
        EXPECT_TRUE (finite) << p.getPresetName();
        EXPECT_LT (loudest, 20.0f) << p.getPresetName();
        EXPECT_GT (loudest, 0.1f) << p.getPresetName();

        // The longest factory Reverb Time is 9.9 s; a minute of silence leaves nearly nothing.
        juce::AudioBuffer<float> out;
        for (int second = 0; second < 60; ++second)
            out = run (p, silence (2, 48000), 512);
        EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 1e-3f * loudest) << p.getPresetName();
    }
}
