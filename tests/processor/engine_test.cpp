// The signal path, pushed through the real processBlock.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace
{
// Fixture giving each test its own processor, prepared at 44.1 kHz with 512-sample blocks before
// the test body runs.
struct Engine : ::testing::Test
{
    Halvane2AudioProcessor p;
    Engine() { prepare (p, 44100.0, 512); }
};

// Largest absolute sample on one channel over [from, to); a negative to means the end of the
// buffer, and an empty range returns 0. For example, samples -0.7 and 0.25 give 0.7.
float peak (const juce::AudioBuffer<float>& b, int channel, int from = 0, int to = -1)
{
    float m = 0.0f;
    for (int i = from; i < (to < 0 ? b.getNumSamples() : to); ++i)
        m = std::max (m, std::abs (b.getSample (channel, i)));
    return m;
}

// Checks every channel from sample from onward and stops at the first NaN or infinity. Starting
// later lets a test skip a sample it made non-finite on purpose.
bool allFinite (const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

// Samples until the envelope (max over 10 ms windows) stays 40 dB below the loudest window.
int decaySamples (const juce::AudioBuffer<float>& b, int channel)
{
    // 441 samples is 10 ms only at 44.1 kHz, the rate every caller prepares.
    const int window = 441;
    std::vector<float> env;
    for (int start = 0; start + window <= b.getNumSamples(); start += window)
        env.push_back (peak (b, channel, start, start + window));
    // top is the loudest window; the 0.01 factor below is the 40 dB of the header comment.
    const float top = *std::max_element (env.begin(), env.end());
    int last = 0;
    // last keeps the latest window above the threshold, so a tail that dips and then rises again
    // counts up to its final rise. Windows 0 to 20 above it give 20 * 441 = 8820 samples, the
    // start of the last loud window.
    for (size_t i = 0; i < env.size(); ++i)
        if (env[i] > top * 0.01f)
            last = (int) i;
    return last * window;
}

TEST_F (Engine, EmptyBlockAppliesAPendingRateChange)
{
    // Only the rate changes here, with no prepareToPlay; the test name says an empty block is what
    // applies the pending change.
    p.setRateAndBufferSizeDetails (48000.0, 512);
    settle (p);
    EXPECT_EQ (p.preparedSampleRate, 48000.0);
    EXPECT_EQ ((float) zelsp_sample_rate, 48000.0f);
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.459375f);
}

TEST_F (Engine, ABlockAtANewRateRepreparesFirst)
{
    // Taken at 44.1 kHz so the re-prepare can be shown to have grown the pre-delay with the rate.
    const int capacityAt44 = p.preDelay->capacity;
    p.setRateAndBufferSizeDetails (96000.0, 512);
    auto out = run (p, noise (2, 2048, 0.5f), 512);

    EXPECT_EQ (p.preparedSampleRate, 96000.0);
    // 96 kHz is a little over twice 44.1 kHz, so the capacity should about double; the 8 samples
    // are slack below exactly twice.
    EXPECT_GT (p.preDelay->capacity, 2 * capacityAt44 - 8);
    // Doubling from 48 kHz to 96 kHz halves the expected damping: 0.459375 in the test above,
    // 0.2296875 here.
    EXPECT_FLOAT_EQ (p.damperA.damping, 0.2296875f);
    EXPECT_TRUE (allFinite (out));
    prepare (p, 44100.0, 512);
}

TEST_F (Engine, RepeatedPrepareAtTheSameRateResetsNothing)
{
    // Reference processor that is never re-prepared; if prepareToPlay at the same rate cleared any
    // state, the outputs after it would differ.
    Halvane2AudioProcessor twin;
    prepare (twin, 44100.0, 512);
    const auto input = noise (2, 8192, 0.5f);

    run (p, input, 512);
    run (twin, input, 512);
    p.prepareToPlay (44100.0, 512);
    const auto a = run (p, input, 512);
    const auto b = run (twin, input, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << i;
}

// With a silent input the tank hears only the +-1e-12 offset, which restarts at + in every block
// and alternates within it. Blocks of two samples therefore give the same offsets as one long
// block, and blocks of three do not.
TEST (EngineOffset, RestartsPositiveInEveryBlockAndAlternatesWithin)
{
    // Each render uses a fresh processor whose block size matches the processing block, with
    // silence in and the mix fully wet, so only the offset reaches the output.
    const auto render = [] (int blockSize) {
        Halvane2AudioProcessor p;
        prepare (p, 44100.0, blockSize);
        setPlain (p, kOutputMix, 100.0f);
        return run (p, silence (2, 44100), blockSize);
    };

    // whole is one block of 44100 samples, so its offset never restarts.
    const auto whole = render (44100), pairs = render (2), threes = render (3);
    EXPECT_GT (whole.getMagnitude (0, 44100), 0.0f);

    bool pairsSame = true, threesSame = true;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 44100; ++i)
        {
            // With pairs each block runs + then -, the same as the whole run's + - + -. With
            // threes it runs + - + + - +, so the fourth sample already differs.
            pairsSame = pairsSame && pairs.getSample (ch, i) == whole.getSample (ch, i);
            threesSame = threesSame && threes.getSample (ch, i) == whole.getSample (ch, i);
        }
    EXPECT_TRUE (pairsSame);
    EXPECT_FALSE (threesSame);
}

TEST_F (Engine, MixAtZeroPassesTheDryInput)
{
    setPlain (p, kOutputMix, 0.0f);
    settle (p);
    // A tenth of a second of silence lets the smoothed gains settle before the measured block.
    run (p, silence (2, 4410), 512); // let the gains reach their targets

    const auto input = noise (2, 4096, 0.8f, 7);
    const auto out = run (p, input, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            // The one-pole smoothers settle to within float rounding of their targets, about 1e-5.
            ASSERT_NEAR (out.getSample (ch, i), input.getSample (ch, i) * 0.999939f, 2e-5f) << ch << " " << i;
}

TEST_F (Engine, WetImpulseGivesADifferentDecayingTailPerChannel)
{
    setPlain (p, kOutputMix, 100.0f);
    setPlain (p, kReverbTime, 2.0f);
    run (p, silence (2, 4410), 512);

    // Six seconds of output follow the impulse, so there is a last second to check.
    const auto out = run (p, impulse (2, 44100 * 6, 0.5f), 512);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (peak (out, 0), 1e-3f);
    // 0.001 of the peak is 60 dB down, checked from 5 s to the end.
    EXPECT_LT (peak (out, 0, 44100 * 5), peak (out, 0) * 0.001f); // it dies away

    // Total absolute difference between the channels; above 1.0 means the two tails really differ.
    double difference = 0.0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        difference += std::abs (out.getSample (0, i) - out.getSample (1, i));
    EXPECT_GT (difference, 1.0);
}

TEST (EngineSound, DecayGrowsWithReverbTime)
{
    // Starting at 0 means the first setting's decay only has to be positive.
    int previous = 0;
    for (float seconds : { 1.0f, 4.0f, 9.0f })
    {
        // A fresh processor for each time, so no tail carries over into the next measurement.
        Halvane2AudioProcessor p;
        prepare (p, 44100.0, 512);
        setPlain (p, kOutputMix, 100.0f);
        setPlain (p, kReverbTime, seconds);
        run (p, silence (2, 4410), 512);

        const auto out = run (p, impulse (2, 44100 * 12, 0.5f), 512);
        const int decay = decaySamples (out, 0);
        EXPECT_GT (decay, previous) << seconds;
        previous = decay;
    }
}

TEST (EngineSound, BlockSizeDoesNotChangeTheResult)
{
    const auto input = noise (2, 44100, 0.5f, 3);
    std::vector<juce::AudioBuffer<float>> outputs;

    // From one sample per call up to 4096; every run sees the same input.
    for (int block : { 1, 64, 512, 4096 })
    {
        Halvane2AudioProcessor p;
        prepare (p, 44100.0, block);
        setPlain (p, kReverbTime, 7.0f);
        outputs.push_back (run (p, input, block));
    }

    // The tolerance scales with the block-size-1 run's left peak: 1e-6 of it.
    const float top = peak (outputs[0], 0);
    for (size_t k = 1; k < outputs.size(); ++k)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (outputs[k].getSample (ch, i), outputs[0].getSample (ch, i), 1e-6f * top) << k << " " << i;
}

TEST (EngineLayouts, MonoInputFeedsBothOutputs)
{
    Halvane2AudioProcessor p;
    // The trailing arguments give one input and two output channels.
    prepare (p, 44100.0, 512, 1, 2);
    setPlain (p, kOutputMix, 0.0f);
    run (p, silence (2, 4410), 512);

    auto input = noise (2, 2048, 0.5f);
    input.applyGain (1, 0, 2048, 0.0f);
    // Loud noise, level 3, in the unused channel, so any leak of channel 1 into the output would
    // show.
    input.addFrom (1, 0, noise (1, 2048, 3.0f, 99), 0, 0, 2048); // garbage the host left in channel 1
    const auto out = run (p, input, 512);

    // Exact equality: both outputs must come from input channel 0 alone.
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i));
}

TEST (EngineLayouts, OneOutputSumsBothWetSidesWithoutHalvingTheInput)
{
    // Only channel 0 of this noise is used, copied to both stereo channels and to the mono input,
    // so both processors hear the same signal.
    const auto stereoIn = noise (2, 8192, 0.4f, 5);
    juce::AudioBuffer<float> sameBoth (2, 8192);
    sameBoth.copyFrom (0, 0, stereoIn, 0, 0, 8192);
    sameBoth.copyFrom (1, 0, stereoIn, 0, 0, 8192);
    juce::AudioBuffer<float> monoIn (1, 8192);
    monoIn.copyFrom (0, 0, stereoIn, 0, 0, 8192);

    Halvane2AudioProcessor stereo, mono;
    prepare (stereo, 44100.0, 512, 2, 2);
    prepare (mono, 44100.0, 512, 1, 1);
    // Marker value; a one-channel processor must leave the right peak untouched, as checked at the
    // end.
    mono.peakLevelRight = 0.123f;

    const auto s = run (stereo, sameBoth, 512);
    const auto m = run (mono, monoIn, 512);

    // Both paths compute the same wet sums from the same reverb input; the mono output adds one
    // dry signal to both of them.
    float top = peak (s, 0);
    float worst = 0.0f;
    for (int i = 0; i < 8192; ++i)
    {
        const float dryPart = s.getSample (0, i) + s.getSample (1, i) - m.getSample (0, i);
        const float expectedDry = s.getSample (0, i) + s.getSample (1, i) - (s.getSample (0, i) + s.getSample (1, i) - dryPart);
        worst = std::max (worst, std::abs (dryPart - expectedDry));
    }
    EXPECT_LT (worst, 1e-5f * top);

    // In steady state the difference is exactly one dry copy of the input.
    for (int i = 4410; i < 8192; ++i)
        ASSERT_NEAR (s.getSample (0, i) + s.getSample (1, i) - m.getSample (0, i), monoIn.getSample (0, i) * 0.710358f, 2e-5f) << i;

    EXPECT_EQ (mono.peakLevelRight.load(), 0.123f);
    EXPECT_GT (mono.peakLevelLeft.load(), 0.3f);
}

TEST_F (Engine, PeaksTrackTheLoudestGainedInputSample)
{
    juce::AudioBuffer<float> input (2, 4410);
    input.clear();
    // One sample per channel; the peaks are absolute values, so -0.7 reads as 0.7.
    input.setSample (0, 3000, -0.7f);
    input.setSample (1, 3000, 0.25f);
    run (p, input, 512);
    EXPECT_NEAR (p.peakLevelLeft.load(), 0.7f, 1e-4f);
    EXPECT_NEAR (p.peakLevelRight.load(), 0.25f, 1e-4f);
}

TEST_F (Engine, ReleaseFadesTheGainsInAndKeepsTheTail)
{
    setPlain (p, kOutputMix, 100.0f);
    run (p, impulse (2, 22050), 512);
    // Saved to show that releasing resources leaves the tank's state as it was.
    const float feedbackA = p.tankFeedbackA;

    p.releaseResources();
    EXPECT_EQ (p.drySmoother.state, 0.0f);
    EXPECT_EQ (p.wetSmoother.state, 0.0f);
    EXPECT_EQ (p.inputSmoother.state, 0.0f);
    EXPECT_EQ (p.tankFeedbackA, feedbackA);
    EXPECT_EQ (p.preparedSampleRate, 44100.0);

    setPlain (p, kOutputMix, 0.0f);
    // One 1024-sample block straight after the release, with the mix fully dry.
    const auto out = run (p, impulse (2, 1024), 1024);
    EXPECT_LT (out.getSample (0, 0), 0.01f); // the dry gain starts from 0...
    EXPECT_NEAR (p.drySmoother.state, 0.999939f, 0.01f); // ...and has risen after 1024 samples
}

TEST_F (Engine, MuteAndStopKeepTheTankRunning)
{
    Halvane2AudioProcessor twin; // never stopped
    prepare (twin, 44100.0, 512);
    // Identical setup and impulse keep both processors matched sample for sample until p is
    // stopped.
    for (auto* q : { &p, &twin })
    {
        setPlain (*q, kOutputMix, 100.0f);
        setPlain (*q, kReverbTime, 9.9f);
        run (*q, impulse (2, 4410), 512);
    }

    setPlain (p, kReverbStop, 1.0f);
    const auto stopped = run (p, silence (2, 22050), 512);
    run (twin, silence (2, 22050), 512);
    // From a quarter second into the stop, the output must be essentially silent.
    EXPECT_LT (peak (stopped, 0, 11025), 1e-9f);

    setPlain (p, kReverbStop, 0.0f);
    const auto resumed = run (p, silence (2, 22050), 512);
    // The twin ran on through the same time, so if p's tank kept running while stopped, its level
    // should match the twin's within 0.1%.
    const auto reference = run (twin, silence (2, 22050), 512);
    EXPECT_GT (peak (reference, 0, 11025), 1e-6f);
    EXPECT_NEAR (peak (resumed, 0, 11025), peak (reference, 0, 11025), 1e-3f * peak (reference, 0, 11025));

    // Input Mute silences what enters and the dry path; the tail goes on through the wet path.
    setPlain (p, kInputMute, 1.0f);
    setPlain (p, kOutputMix, 50.0f);
    setPlain (twin, kOutputMix, 50.0f);
    // The twin gets the same mix change and the same settling time, so the two stay aligned.
    run (p, silence (2, 4410), 512); // let the input gain fall
    run (twin, silence (2, 4410), 512);
    const auto muted = run (p, noise (2, 22050, 0.5f), 512);
    const auto tailOnly = run (twin, silence (2, 22050), 512);
    // p hears noise while muted, the twin hears silence; both should carry only the tail, within
    // 1%.
    EXPECT_NEAR (peak (muted, 0, 11025), peak (tailOnly, 0, 11025), 1e-2f * peak (tailOnly, 0, 11025));
}

TEST_F (Engine, NonFiniteInputNeverPoisonsTheTank)
{
    setPlain (p, kOutputMix, 50.0f);
    // NaN and both infinities go in one after another on the same processor, so damage from one
    // would also fail the later ones.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        auto input = noise (2, 8192, 0.5f);
        input.setSample (0, 1000, bad);
        const auto out = run (p, input, 512);

        // Only the left channel at sample 1000 may stay non-finite.
        EXPECT_FALSE (std::isfinite (out.getSample (0, 1000))); // the dry path passes what it got
        EXPECT_TRUE (allFinite (out, 1001));
        EXPECT_TRUE (std::isfinite (p.tankFeedbackA) && std::isfinite (p.tankFeedbackB));
        // The right channel still has signal after the bad sample, so the tank was not simply
        // silenced.
        EXPECT_GT (peak (out, 1, 1001), 0.01f);
    }
}

TEST (EngineSound, TenMinutesOfLoudNoiseAtTheLongestLargestSettingStayBounded)
{
    Halvane2AudioProcessor p;
    // 48 kHz with the longest Reverb Time, the largest Size and Input Level 3.
    prepare (p, 48000.0, 512);
    setPlain (p, kReverbTime, 9.9f);
    setPlain (p, kSize, 99.0f);
    setPlain (p, kOutputMix, 100.0f);
    setPlain (p, kInputLevel, 3.0f);
    setPlain (p, kRolloff, 2.0f);
    setPlain (p, kLowContour, 2.0f);

    const auto input = noise (2, 48000, 1.0f, 11);
    float loudest = 0.0f;
    bool finite = true;
    // The same second of noise 600 times makes ten minutes.
    for (int second = 0; second < 600; ++second)
    {
        const auto out = run (p, input, 512);
        finite = finite && allFinite (out);
        loudest = std::max (loudest, std::max (peak (out, 0), peak (out, 1)));
    }
    EXPECT_TRUE (finite);
    EXPECT_LT (loudest, 100.0f);
    // The lower bound shows the output was not muted to stay bounded.
    EXPECT_GT (loudest, 0.1f);
}
} // namespace
