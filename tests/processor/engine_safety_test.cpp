// What no input, state or sample rate may do to the engine: overflow it, leave it non-finite, make it
// unstable, or let another instance's rate change its sound.
#include "EngineTestSupport.h"
#include "SameSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <unistd.h>
#include <vector>

using namespace enginetest;

namespace
{
using halvane2test::sameSamples;
// Written straight into engine state by the poisoning cases below.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Every channel and sample; false at the first NaN or infinity.
bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

// Looks only at the feedback values and the dampers' last outputs; the loop's buffers are judged
// through the output.
bool tankFinite (const Halvane2AudioProcessor& p)
{
    return std::isfinite (p.tankFeedbackA) && std::isfinite (p.tankFeedbackB) && std::isfinite (p.damperA.y1)
        && std::isfinite (p.damperB.y1);
}

// Each half period lasts period / 2 samples, so period must be at least 2: with period 100,
// samples 0 to 49 are +height and 50 to 99 are -height.
juce::AudioBuffer<float> square (int channels, int samples, float height, int period)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, (i / (period / 2)) % 2 == 0 ? height : -height);
    return b;
}

TEST (EngineSafety, HugeFiniteInputCannotOverflowTheTank)
{
    // The largest finite float, so any gain above one on it would overflow to infinity.
    const float biggest = std::numeric_limits<float>::max();
    // Inputs near the float limit, some with input gain above 0 dB and one switching sign every 4
    // samples, so the engine must bound them before they reach the feedback.
    const struct { const char* name; int channels; float inputLevelDb; juce::AudioBuffer<float> input; } cases[] = {
        { "mono square 3e38", 1, 0.0f, square (1, 4096, 3.0e38f, 100) },
        { "mono square 3e38 at -6 dB", 1, -6.0f, square (1, 4096, 3.0e38f, 100) },
        { "mono square of the largest float, short period", 1, -1.0f, square (1, 4096, biggest, 8) },
        { "stereo square 1.5e38", 2, 0.0f, square (2, 4096, 1.5e38f, 100) },
        { "stereo noise at 1e30", 2, 3.0f, noise (2, 4096, 1.0e30f) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Halvane2AudioProcessor p;
        // The layout follows the case's channel count, so the mono inputs take the mono path.
        prepare (p, 48000.0, 512, c.channels, c.channels);
        setPlain (p, kInputLevel, c.inputLevelDb);
        // The longest reverb time keeps the most energy in the loop, the hardest case for
        // overflow.
        setPlain (p, kReverbTime, 9.9f);
        run (p, c.input, 512);
        EXPECT_TRUE (tankFinite (p));
        // Bounded, not cleared: the loud input still rings on.
        EXPECT_GT (run (p, silence (c.channels, 512), 512).getMagnitude (0, 512), 1.0f);

        // Afterwards ordinary audio comes out finite, the reverb still sounding.
        const auto after = run (p, noise (c.channels, 48000, 0.5f, 3), 512);
        EXPECT_TRUE (allFinite (after));
        EXPECT_GT (after.getMagnitude (0, 24000, 24000), 0.01f);
    }
}

// Whatever made it so, a tank found non-finite at the end of a block is cleared: that block and
// the next ones reach the host finite, and the reverb keeps working.
TEST (EngineSafety, ANonFiniteTankIsClearedAtTheEndOfTheBlock)
{
    using Poison = void (*) (Halvane2AudioProcessor&);
    // Each case writes a non-finite value into one place: a feedback scalar, a damper, a whole
    // diffuser buffer, a modulated delay's inner state or the input filter.
    const struct { const char* where; Poison poison; } cases[] = {
        { "feedback A", [] (Halvane2AudioProcessor& p) { p.tankFeedbackA = nan; } },
        { "feedback B", [] (Halvane2AudioProcessor& p) { p.tankFeedbackB = inf; } },
        { "damper A", [] (Halvane2AudioProcessor& p) { p.damperA.y1 = nan; } },
        { "tank diffuser B buffer", [] (Halvane2AudioProcessor& p) { std::fill_n (p.tankDiffuserB.buffer.get(), p.tankDiffuserB.capacity, nan); } },
        { "modulated diffuser A", [] (Halvane2AudioProcessor& p) { p.modDiffuserA.modulated_delay->allpass_state = -inf; } },
        { "input diffuser 1 buffer", [] (Halvane2AudioProcessor& p) { std::fill_n (p.inputDiffuser1.buffer.get(), p.inputDiffuser1.capacity, nan); } },
        { "input low-pass", [] (Halvane2AudioProcessor& p) { p.inputLowPass.section2.y1 = nan; } },
    };

    const auto input = noise (2, 512, 0.5f, 5);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        Halvane2AudioProcessor p;
        prepare (p, 48000.0, 512);
        // 4096 samples of noise first, so the tank holds signal when the poison goes in.
        run (p, noise (2, 4096, 0.5f), 512);
        c.poison (p);

        // Within one trip round the loop (under a second at the default Size) it is found.
        bool cleared = false;
        // Up to 100 blocks of 512, about 1.07 s at 48 kHz; the loop ends after the first block
        // that leaves the tank, the output and the two upstream states finite.
        for (int block = 0; block < 100 && ! cleared; ++block)
        {
            const auto out = run (p, input, 512);
            cleared = tankFinite (p) && allFinite (out) && std::isfinite (p.modDiffuserA.delay_output)
                   && std::isfinite (p.inputLowPass.section1.y1);
        }
        ASSERT_TRUE (cleared);

        // Two more seconds, and the right channel must still sound in the second of them.
        const auto after = run (p, noise (2, 96000, 0.5f, 7), 512);
        EXPECT_TRUE (allFinite (after));
        EXPECT_TRUE (tankFinite (p));
        EXPECT_GT (after.getMagnitude (1, 48000, 48000), 0.01f);
    }
}

TEST (EngineSafety, EveryRateFrom8To384KilohertzStaysStable)
{
    struct Setting { const char* name; std::vector<std::pair<int, float>> plain; };
    const Setting settings[] = {
        { "defaults", {} },
        { "long, large, bright, loud", { { kReverbTime, 9.9f }, { kSize, 99.0f }, { kRolloff, 2.0f }, { kLowContour, 2.0f },
                                          { kHighContour, 2.0f }, { kInputLevel, 3.0f }, { kOutputMix, 100.0f } } },
        { "small, dense, dark", { { kSize, 1.0f }, { kDiffusion, 2.0f }, { kRolloff, 1.0f }, { kReverbTime, 9.9f },
                                   { kOutputMix, 100.0f }, { kPreDelayTime, 200.0f } } },
    };

    // Thirteen rates, from below the common ones to 384 kHz.
    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                         176400.0, 192000.0, 384000.0 })
    {
        for (auto& s : settings)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + s.name);
            Halvane2AudioProcessor p;
            prepare (p, rate, 512);
            for (auto [tag, plain] : s.plain)
                setPlain (p, tag, plain);

            // The band-limiting cut-off stays below Nyquist, and is untouched where 12 kHz already is.
            EXPECT_LT (p.inputLowPass.get_frequency(), 0.5f * (float) rate);
            // At 44.1 kHz and above the cut-off is exactly 12 kHz; below, e.g. at 22.05 kHz with
            // its Nyquist of 11025 Hz, only the check above applies.
            if (rate >= 44100.0)
            {
                EXPECT_EQ (p.inputLowPass.get_frequency(), 12000.0f);
            }

            // One second of full-scale noise, fed three times, so each setting gets three seconds
            // to build up.
            const auto input = noise (2, (int) rate, 1.0f, 9);
            float loudest = 0.0f;
            bool finite = true;
            for (int second = 0; second < 3; ++second)
            {
                const auto out = run (p, input, 512);
                finite = finite && allFinite (out);
                loudest = std::max (loudest, out.getMagnitude (0, out.getNumSamples()));
            }
            EXPECT_TRUE (finite);
            // Below 20 means nothing ran away; above 0.05 means the engine still sounds.
            EXPECT_LT (loudest, 20.0f);
            EXPECT_GT (loudest, 0.05f);
        }
    }
}

// Reads the Linux /proc/self/statm file, whose second field is the resident page count, and
// multiplies by the page size; if the read fails both stay 0 and the result is 0.
juce::int64 residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    juce::int64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (juce::int64) ::sysconf (_SC_PAGESIZE);
}

// The sample memory the engine's objects hold.
juce::int64 engineSampleBytes (const Halvane2AudioProcessor& p)
{
    // Capacities are in samples; the total is turned into bytes at the end.
    juce::int64 samples = p.preDelay->capacity;
    for (auto* d : { p.tankDelayA1.get(), p.tankDelayA2.get(), p.tankDelayB1.get(), p.tankDelayB2.get() })
        samples += d->capacity;
    for (auto* d : { &p.inputDiffuser1, &p.inputDiffuser2, &p.inputDiffuser3, &p.inputDiffuser4, &p.tankDiffuserA, &p.tankDiffuserB })
        samples += d->capacity;
    for (auto* m : { &p.modDiffuserA, &p.modDiffuserB })
        samples += m->capacity + m->modulated_delay->capacity;
    return samples * (juce::int64) sizeof (float);
}

// Rates no host uses, alone or in sequence, through prepareToPlay or found by a block: the engine
// runs at the nearest end of 8 to 768 kHz, holds what an instance there holds, and sounds as one
// that was sent the nearest ends instead.
TEST (EngineSafety, RatesOutsideWhatHostsUseAreHeldToTheNearestEnd)
{
    struct Sequence
    {
        const char* what;
        std::vector<double> rates;
        // The rate every engine object and the shared rate must hold after the whole sequence.
        float engineRate;
    };
    std::vector<double> ends;
    // Twenty rates alternating between the two ends, finishing on 768 kHz.
    for (int i = 0; i < 10; ++i)
        ends.insert (ends.end(), { 8000.0, 768000.0 });
    const Sequence sequences[] = {
        { "0.001 Hz, then 48 kHz", { 0.001, 48000.0 }, 48000.0f },
        { "1e-40 Hz, then 48 kHz", { 1e-40, 48000.0 }, 48000.0f },
        { "1 GHz", { 1.0e9 }, 768000.0f },
        { "1 THz", { 1.0e12 }, 768000.0f },
        { "4 kHz", { 4000.0 }, 8000.0f },
        { "1 MHz, then 1 Hz", { 1.0e6, 1.0 }, 8000.0f },
        { "the two ends 10 times", ends, 768000.0f },
    };
    // An engine at 768 kHz holds about 26 MB.
    constexpr juce::int64 bound = 40 << 20;

    const auto input = noise (2, 4096, 0.5f, 21);
    for (bool byBlock : { false, true })
        for (const auto& s : sequences)
        {
            SCOPED_TRACE (juce::String (s.what) + (byBlock ? ", found by a block" : ", prepared"));
            const auto before = residentBytes();
            // By block, only the rate is set and an empty block lets the engine take it up;
            // otherwise the host's full prepare.
            const auto drive = [byBlock] (Halvane2AudioProcessor& p, double rate) {
                if (byBlock)
                {
                    p.setRateAndBufferSizeDetails (rate, 512);
                    settle (p);
                }
                else
                {
                    prepare (p, rate, 512);
                }
            };
            Halvane2AudioProcessor p;
            for (double rate : s.rates)
                drive (p, rate);

            // Reads the sample rate stored in each kind of object through its zelsp_block view.
            for (const zelsp_block* b : { (const zelsp_block*) &p.damperA, (const zelsp_block*) p.tankDelayA1.get(),
                                          (const zelsp_block*) p.preDelay.get(), (const zelsp_block*) &p.inputLowPass.section1 })
                EXPECT_EQ (b->sample_rate, s.engineRate);
            // The process-wide rate is clamped as well.
            EXPECT_EQ ((float) zelsp_sample_rate, s.engineRate);
            EXPECT_LT (engineSampleBytes (p), bound);
            // Bounds the growth of the whole process, so a sequence of rates cannot pile up
            // allocations beyond one engine's worth.
            EXPECT_LT (residentBytes() - before, bound);

            Halvane2AudioProcessor atTheEnds;
            // The same sequence with each rate clamped first, e.g. 1e-40 Hz becomes 8000 and 1e12
            // Hz becomes 768000; both instances must then give the same samples.
            for (double rate : s.rates)
                drive (atTheEnds, juce::jlimit (8000.0, 768000.0, rate));
            EXPECT_TRUE (sameSamples (run (p, input, 512), run (atTheEnds, input, 512)));
        }
}

// The process-wide rate is shared, and the last prepared instance wrote it; each instance's sound
// must still follow its own rate alone.
TEST (EngineSafety, TwoInstancesAtTwoRatesEachSoundAsIfAlone)
{
    struct Instance
    {
        double rate;
        std::unique_ptr<Halvane2AudioProcessor> p = std::make_unique<Halvane2AudioProcessor>();
    };
    const auto settings = [] (Halvane2AudioProcessor& p) {
        // Set in every instance the same way, so any difference in sound can come only from the
        // rate.
        setPlain (p, kRolloff, 0.0f); // "Low": the damping depends on the rate
        setPlain (p, kReverbTime, 7.0f);
        setPlain (p, kOutputMix, 80.0f);
    };
    constexpr int block = 256, blocks = 300;
    const auto input = noise (2, block, 0.5f, 13);

    // Processes a fresh copy of the same block each call, so each output depends only on the
    // instance's state.
    const auto render = [&] (Instance& a, int blockIndex) {
        juce::AudioBuffer<float> out (input);
        juce::MidiBuffer midi;
        if (blockIndex == 0)
            settings (*a.p); // taken by the first block, after both are prepared
        a.p->processBlock (out, midi);
        return out;
    };

    const double rates[] = { 44100.0, 192000.0 };
    // Each rate's outputs with the instance alone, block by block, as the yardstick.
    std::vector<juce::AudioBuffer<float>> alone[2];
    for (int i = 0; i < 2; ++i)
    {
        Instance a { rates[i] };
        prepare (*a.p, a.rate, block);
        for (int b = 0; b < blocks; ++b)
            alone[i].push_back (render (a, b));
    }

    // Both orders of preparation, processing in turns.
    for (int first : { 0, 1 })
    {
        SCOPED_TRACE ("prepared first: " + juce::String (rates[first]));
        // Preparing in both orders changes which rate was written last to the shared rate.
        Instance both[2] = { { rates[0] }, { rates[1] } };
        prepare (*both[first].p, both[first].rate, block);
        prepare (*both[1 - first].p, both[1 - first].rate, block);

        for (int b = 0; b < blocks; ++b)
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE (sameSamples (render (both[i], b), alone[i][(size_t) b]))
                    << rates[i] << " Hz, block " << b;

        // The damping is 0.5 at 44.1 kHz and scales by 44100 / rate, so at 192 kHz it is 0.5 ×
        // 44100 / 192000 ≈ 0.115: each instance kept its own.
        EXPECT_FLOAT_EQ (both[0].p->damperA.damping, 0.5f);
        EXPECT_FLOAT_EQ (both[1].p->damperA.damping, 0.5f * 44100.0f / 192000.0f);
    }
}
} // namespace
