// processBlock's fused path against the plain per-sample reference path over the same objects:
// the same samples and the same object state, bit for bit, over every factory preset, the three
// layouts, three rates and block sizes from 1 to 4096, with automation mid-run.
#include "EngineTestSupport.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace enginetest;

namespace
{
// Copies the float's bytes rather than converting it, so comparisons see the exact bit pattern: -0
// and +0 differ, and two NaNs match only when their bits match.
std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// Every scalar the engine carries from one sample to the next, as raw bits (so -0 and NaN
// compare exactly). Names are only gathered when a difference has to be told.
class EngineSnapshot
{
public:
    // Clears both vectors and refills them in a fixed order, so snapshots of two processors line
    // up field by field; with withNames false only the values are kept, which is the cheap check
    // run after every block.
    void take (Halvane2AudioProcessor& p, bool withNames)
    {
        values.clear();
        names.clear();
        naming = withNames;

        // Every diffuser gives its indices, length and coefficient here; the two modulated ones
        // come up again below for their LFO and inner delay.
        const std::pair<const char*, zelsp_dattorro_diffuser*> diffusers[] = {
            { "inputDiffuser1", &p.inputDiffuser1 }, { "inputDiffuser2", &p.inputDiffuser2 }, { "inputDiffuser3", &p.inputDiffuser3 },
            { "inputDiffuser4", &p.inputDiffuser4 }, { "tankDiffuserA", &p.tankDiffuserA },   { "tankDiffuserB", &p.tankDiffuserB },
            { "modDiffuserA", &p.modDiffuserA },     { "modDiffuserB", &p.modDiffuserB },
        };
        for (auto& [name, d] : diffusers)
        {
            add (name, "index", d->index);
            add (name, "tap1_index", d->tap1_index);
            add (name, "tap2_index", d->tap2_index);
            add (name, "length", d->length);
            add (name, "coefficient", d->coefficient);
        }
        for (auto& [name, m] : { std::pair { "modDiffuserA", &p.modDiffuserA }, std::pair { "modDiffuserB", &p.modDiffuserB } })
        {
            add (name, "lfo.phase", m->lfo.phase);
            add (name, "lfo.output", m->lfo.output);
            add (name, "delay_output", m->delay_output);
            // Dereferenced without a check, so take needs processors whose modulated diffusers
            // hold their inner delay.
            const auto& d = *m->modulated_delay;
            add (name, "inner read_index", d.read_index);
            add (name, "inner write_index", d.write_index);
            add (name, "inner delay_samples", d.delay_samples);
            add (name, "inner weight", d.weight);
            add (name, "inner allpass_state", d.allpass_state);
            add (name, "inner last_output", d.last_output);
        }
        for (auto& [name, d] : { std::pair { "damperA", &p.damperA }, std::pair { "damperB", &p.damperB } })
        {
            add (name, "y1", d->y1);
            add (name, "damping", d->damping);
        }
        const std::pair<const char*, zelsp_delay_multitap*> delays[] = {
            { "tankDelayA1", p.tankDelayA1.get() },
            { "tankDelayA2", p.tankDelayA2.get() },
            { "tankDelayB1", p.tankDelayB1.get() },
            { "tankDelayB2", p.tankDelayB2.get() },
        };
        for (auto& [name, d] : delays)
        {
            add (name, "read_index", d->read_index);
            add (name, "write_index", d->write_index);
            add (name, "delay_samples", d->delay_samples);
            // Only the first tap_count tap indices are added, so the vector's length depends on
            // each delay's tap count; vector equality then also requires the counts to match.
            for (int k = 0; k < d->tap_count; ++k)
                add (name, "tap_index", d->tap_index[(size_t) k]);
        }
        add ("preDelay", "read_index", p.preDelay->read_index);
        add ("preDelay", "write_index", p.preDelay->write_index);
        for (auto& [name, s] : { std::pair { "drySmoother", &p.drySmoother }, std::pair { "wetSmoother", &p.wetSmoother },
                                 std::pair { "inputSmoother", &p.inputSmoother } })
        {
            add (name, "state", s->state);
            add (name, "target", s->target);
        }
        for (auto& [name, s] : { std::pair { "inputLowPass.section1", &p.inputLowPass.section1 },
                                 std::pair { "inputLowPass.section2", &p.inputLowPass.section2 } })
        {
            add (name, "x1", s->x1);
            add (name, "x2", s->x2);
            add (name, "y1", s->y1);
            add (name, "y2", s->y2);
            add (name, "denormal_offset", s->denormal_offset);
        }
        const std::pair<const char*, zelsp_filter_hollin*> shelves[] = {
            { "lowShelfA", &p.lowShelfA },
            { "lowShelfB", &p.lowShelfB },
            { "highShelfA", &p.highShelfA },
            { "highShelfB", &p.highShelfB },
        };
        for (auto& [name, s] : shelves)
        {
            add (name, "x1", s->x1);
            add (name, "y1", s->y1);
        }
        add ("engine", "decayGain", p.decayGain);
        add ("engine", "tankFeedbackA", p.tankFeedbackA);
        add ("engine", "tankFeedbackB", p.tankFeedbackB);
        // The peak levels are atomics; load() reads their current value, so the meter state counts
        // as engine state too.
        add ("engine", "peakLevelLeft", p.peakLevelLeft.load());
        add ("engine", "peakLevelRight", p.peakLevelRight.load());
    }

    // The first difference as text, or empty.
    static std::string firstDifference (const EngineSnapshot& a, const EngineSnapshot& b)
    {
        // Walks a's values by index and reads a's names, so a must have been taken with names and
        // b must hold at least as many values; the test calls it only after retaking both with
        // withNames true.
        for (size_t i = 0; i < a.values.size(); ++i)
            if (a.values[i] != b.values[i])
                return a.names[i] + ": " + std::to_string (a.values[i]) + " vs " + std::to_string (b.values[i]);
        return {};
    }

    // Compares values only, never names, so a named and an unnamed snapshot still compare by
    // content.
    bool operator== (const EngineSnapshot& other) const { return values == other.values; }

private:
    void add (const char* object, const char* field, float v) { push (object, field, bitsOf (v)); }
    // Ints are cast to unsigned 32 bits, which keeps negative values distinct and comparable with
    // the float bit patterns in one vector.
    void add (const char* object, const char* field, int v) { push (object, field, (std::uint32_t) v); }
    void push (const char* object, const char* field, std::uint32_t v)
    {
        values.push_back (v);
        if (naming)
            names.push_back (std::string (object) + "." + field);
    }

    // One raw word per field, in the order take adds them.
    std::vector<std::uint32_t> values;
    // Filled only while naming is true, so its indices match those of values.
    std::vector<std::string> names;
    bool naming = false;
};

// Whole sample buffers of every delay line and diffuser: the first object that differs, or empty.
std::string firstBufferDifference (Halvane2AudioProcessor& a, Halvane2AudioProcessor& b)
{
    // memcmp keeps this bit-exact like the snapshot: equal NaN bits match, -0 and +0 do not.
    const auto same = [] (const float* x, const float* y, int n) { return std::memcmp (x, y, sizeof (float) * (size_t) n) == 0; };
    // Pointers to members let one table serve both processors. Each buffer's length is taken from
    // a alone, so both processors must have been prepared the same way.
    const std::pair<const char*, zelsp_dattorro_diffuser Halvane2AudioProcessor::*> diffusers[] = {
        { "inputDiffuser1", &Halvane2AudioProcessor::inputDiffuser1 }, { "inputDiffuser2", &Halvane2AudioProcessor::inputDiffuser2 },
        { "inputDiffuser3", &Halvane2AudioProcessor::inputDiffuser3 }, { "inputDiffuser4", &Halvane2AudioProcessor::inputDiffuser4 },
        { "tankDiffuserA", &Halvane2AudioProcessor::tankDiffuserA },   { "tankDiffuserB", &Halvane2AudioProcessor::tankDiffuserB },
    };
    for (auto& [name, member] : diffusers)
        if (! same ((a.*member).buffer.get(), (b.*member).buffer.get(), (a.*member).capacity))
            return name;
    for (auto& [name, member] : { std::pair { "modDiffuserA", &Halvane2AudioProcessor::modDiffuserA },
                                  std::pair { "modDiffuserB", &Halvane2AudioProcessor::modDiffuserB } })
    {
        const auto& da = *(a.*member).modulated_delay;
        const auto& db = *(b.*member).modulated_delay;
        if (! same (da.buffer.get(), db.buffer.get(), da.capacity))
            return name;
    }
    // The delays are held through smart pointers, so a capture-free lambda per delay returns the
    // raw pointer instead of a pointer to member.
    const std::pair<const char*, zelsp_delay* (*) (Halvane2AudioProcessor&)> delays[] = {
        { "tankDelayA1", [] (Halvane2AudioProcessor& p) -> zelsp_delay* { return p.tankDelayA1.get(); } },
        { "tankDelayA2", [] (Halvane2AudioProcessor& p) -> zelsp_delay* { return p.tankDelayA2.get(); } },
        { "tankDelayB1", [] (Halvane2AudioProcessor& p) -> zelsp_delay* { return p.tankDelayB1.get(); } },
        { "tankDelayB2", [] (Halvane2AudioProcessor& p) -> zelsp_delay* { return p.tankDelayB2.get(); } },
        { "preDelay", [] (Halvane2AudioProcessor& p) -> zelsp_delay* { return p.preDelay.get(); } },
    };
    // Stops at the first differing object and returns its name.
    for (auto& [name, get] : delays)
        if (! same (get (a)->buffer.get(), get (b)->buffer.get(), get (a)->capacity))
            return name;
    return {};
}

// bufferChannels is the width of the test buffer: the mono-to-stereo layout gets two channels of
// noise although the processor has one input.
struct Layout
{
    const char* name;
    int ins, outs, bufferChannels;
};
constexpr Layout kLayouts[] = { { "mono", 1, 1, 1 }, { "mono to stereo", 1, 2, 2 }, { "stereo", 2, 2, 2 } };
// 8 kHz makes the shortest rings shorter than a run, so runs split at the wraps.
constexpr double kRates[] = { 8000.0, 44100.0, 48000.0, 96000.0 };
// Blocks of 1 exercise the per-sample case and 511 fits no power of two, so block ends fall at odd
// offsets; e.g. 0.8 s at 44.1 kHz is 35280 samples, leaving a short last block for 64, 511 and
// 4096.
constexpr int kBlockSizes[] = { 1, 64, 511, 4096 };

// Automation while the signal runs, at two block boundaries: lengths, gains, switches and mutes
// all move, so every setting the fused path hoists out of its loops changes under it.
struct Move
{
    int tag;
    float plain;
};
// The first moves push length, time, pre-delay and mix towards their long, loud ends and mute the
// input.
const std::vector<Move> kFirstMoves { { kSize, 99.0f },  { kReverbTime, 9.9f }, { kPreDelayTime, 200.0f }, { kOutputMix, 80.0f },
                                      { kInputMute, 1.0f }, { kDiffusion, 2.0f }, { kRolloff, 1.0f },       { kLowContour, 0.0f },
                                      { kHighContour, 0.0f }, { kInputLevel, 3.0f } };
// The second moves swing the same settings back the other way, lift the mute and turn on
// kReverbStop, so most settings change twice in a run.
const std::vector<Move> kSecondMoves { { kSize, 1.0f },       { kReverbTime, 0.1f }, { kPreDelayTime, 3.0f }, { kInputMute, 0.0f },
                                       { kReverbStop, 1.0f },   { kOutputMix, 0.0f },  { kRolloff, 2.0f },     { kHighContour, 1.0f },
                                       { kInputLevel, -60.0f } };

// Parameterised by factory preset index; the instantiation below makes one test per preset.
struct EnginePaths : ::testing::TestWithParam<int>
{
};

TEST_P (EnginePaths, FusedBlocksMatchThePerSampleReferenceBitForBit)
{
    const int preset = GetParam();
    // Reused across all runs, since take clears them each time.
    EngineSnapshot fusedState, referenceState;

    for (const auto& layout : kLayouts)
        for (const double rate : kRates)
            for (const int blockSize : kBlockSizes)
            {
                SCOPED_TRACE (juce::String (kFactoryPresetResources[preset]) + ", " + layout.name + ", " + juce::String (rate)
                              + " Hz, blocks of " + juce::String (blockSize));

                // Two fresh processors for each combination, so nothing carries over from an
                // earlier rate or layout.
                Halvane2AudioProcessor fused, reference;
                for (auto* p : { &fused, &reference })
                {
                    p->loadFactoryPreset (preset); // the way a host restores a session, before preparing
                    prepare (*p, rate, blockSize, layout.ins, layout.outs);
                }

                // 0.8 s of audio: at 48 kHz that is 38400 samples, and the two move points fall at
                // 15360 and 26880.
                const int total = (int) (rate * 0.8);
                // The seed differs per preset; the reference buffer starts as an identical copy
                // and each buffer is processed in place.
                auto fusedOut = noise (layout.bufferChannels, total, 0.5f, 7 + preset);
                auto referenceOut = fusedOut;
                const int firstMoves = total * 2 / 5, secondMoves = total * 7 / 10;
                juce::MidiBuffer midi;
                // Each set of moves is applied once, before the first block starting at or after
                // its point. At 8 kHz with blocks of 4096, total is 6400: the first point (2560)
                // is reached at start 4096, while the second (4480) falls after the last block
                // start.
                bool movedFirst = false, movedSecond = false;

                for (int start = 0; start < total; start += blockSize)
                {
                    // Applies each move to both processors before the block, so both see the same
                    // automation at the same sample.
                    const auto move = [&] (const std::vector<Move>& moves) {
                        for (const auto& m : moves)
                            for (auto* p : { &fused, &reference })
                                setPlain (*p, m.tag, m.plain);
                    };
                    if (! movedFirst && start >= firstMoves)
                        move (kFirstMoves), movedFirst = true;
                    if (! movedSecond && start >= secondMoves)
                        move (kSecondMoves), movedSecond = true;

                    const int n = std::min (blockSize, total - start);
                    // Non-owning views into the whole buffers at this block's offset, so each
                    // processor writes its output in place and the full run is compared
                    // afterwards.
                    juce::AudioBuffer<float> a (fusedOut.getArrayOfWritePointers(), layout.bufferChannels, start, n);
                    juce::AudioBuffer<float> b (referenceOut.getArrayOfWritePointers(), layout.bufferChannels, start, n);
                    // The fused path and the per-sample reference get the same empty MIDI buffer
                    // and the same samples.
                    fused.processBlock (a, midi);
                    reference.processBlockReference (b, midi);

                    // Checked after every block, so a mismatch is reported at the block where it
                    // first appears; names are built only once a difference is found.
                    fusedState.take (fused, false);
                    referenceState.take (reference, false);
                    if (! (fusedState == referenceState))
                    {
                        fusedState.take (fused, true);
                        referenceState.take (reference, true);
                        // FAIL returns from the test body, so the remaining combinations of this
                        // preset are not run after a state mismatch.
                        FAIL() << "state differs after the block at " << start << ": "
                               << EngineSnapshot::firstDifference (fusedState, referenceState);
                    }
                }

                // Compared by bits rather than with ==, so -0 against 0, or two NaNs, count
                // exactly as in the snapshot.
                for (int ch = 0; ch < layout.bufferChannels; ++ch)
                    for (int i = 0; i < total; ++i)
                        if (bitsOf (fusedOut.getSample (ch, i)) != bitsOf (referenceOut.getSample (ch, i)))
                            FAIL() << "channel " << ch << " sample " << i << ": " << fusedOut.getSample (ch, i) << " vs "
                                   << referenceOut.getSample (ch, i);

                // Buffers are compared once at the end: samples stored but not yet read back would
                // not show in the output or the scalar state.
                EXPECT_EQ (firstBufferDifference (fused, reference), "");
            }
}

// Range excludes its upper bound, so presets 0 to kNumFactoryPresets - 1 each get a test.
INSTANTIATE_TEST_SUITE_P (EveryFactoryPreset, EnginePaths, ::testing::Range (0, kNumFactoryPresets));

// The reference path is only a yardstick if it is the engine: the same signal through it sounds.
TEST (EnginePaths, TheReferencePathProducesTheReverb)
{
    Halvane2AudioProcessor p;
    prepare (p, 48000.0, 512);
    // One second at 48 kHz, processed below as a single block of 48000 samples, although the
    // processor was prepared for 512.
    auto buffer = silence (2, 48000);
    buffer.setSample (0, 2400, 1.0f); // once the input gain has risen from 0
    buffer.setSample (1, 2400, 1.0f);
    juce::MidiBuffer midi;
    p.processBlockReference (buffer, midi);
    // The window runs from 7200 to 16800, i.e. 0.1 s to 0.3 s after the impulse at 2400.
    EXPECT_GT (buffer.getMagnitude (0, 7200, 9600), 1e-2f);
    // Identical impulses on both channels give different samples at 30000, so the two sides of the
    // reverb differ.
    EXPECT_NE (buffer.getSample (0, 30000), buffer.getSample (1, 30000));
}
} // namespace
