// The plate-reverb engine: construction settings, per-sample processing, preparation for a
// sample rate and the mapping of parameter values onto the engine.
//
// Threads: hosts set parameters on any thread (the audio thread for automation, a controller
// thread, the message thread for presets and state) while the audio thread runs the engine, and
// the DSP objects are not safe to share. So parameterChanged only marks its tag in
// pendingParameters (one atomic fetch_or, no lock, no allocation); the audio thread takes the
// marks at the start of the next block and maps each marked parameter from its atomic value.
// prepareToPlay, which hosts never run beside processBlock, takes them too, and so does the
// constructor, before any other thread can reach the processor.
#include "Halvane2AudioProcessor.h"

#include "zelsp_numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Switch tables, indexed by the switch's plain value truncated toward zero.
constexpr float kLowContourGainDb[] = { -6.0f, 0.0f, 6.0f };
constexpr float kHighContourGainDb[] = { -12.0f, -6.0f, 0.0f };
constexpr float kRolloffDampingAt44100[] = { 0.5f, 0.2f, 0.0005f };
constexpr float kDiffusionCoefficient[] = { 0.56f, 0.7f, 0.8f };

// A muted gain is scaled by this rather than zeroed, so the smoothers never reach denormals.
constexpr float kMuted = 1e-12f;

// Lengths of the bypass path's copy of the input, in samples: the host's largest block within
// these, so that the copy stays small whatever maximum a host announces (up to 64 KB).
constexpr int kShortestBypassSlice = 512;
constexpr int kLongestBypassSlice = 8192;

// The switch value truncated toward zero. Only setTaggedParameterPlain could store a value outside
// 0..2 (or a NaN, which fails both comparisons); the nearest end keeps the tables in bounds.
int switchIndex (float plainValue)
{
    return plainValue >= 2.0f ? 2 : (plainValue >= 1.0f ? 1 : 0);
}

// Index into the equal-power curve for x in 0..1, truncated; anything else clamps to the ends.
int curveIndex (float x)
{
    const float i = x * 511.0f;
    return i >= 511.0f ? 511 : (i > 0.0f ? (int) i : 0);
}

// The band limit, the shelves, the dampers and the tank diffusers are laid out for 44.1 kHz, where
// the tank's loop only just loses what its modulated diffusers gain near Nyquist. Below that rate
// they keep their place relative to the rate, as at 44.1 kHz. With corners fixed in Hz a low
// shelf's gain near Nyquist rises (X.5: 1.03 at 44.1 kHz, 1.15 at 8 kHz) and the tail grows at 8
// to 12 kHz; a band limit nearer Nyquist feeds the slowest-dying part of the tank, and one at
// Nyquist or above is an unstable biquad. At 44.1 kHz and above the factor is 1.
constexpr float kLayoutRate = 44100.0f;

float belowLayoutRate (float rate)
{
    return std::min (1.0f, rate / kLayoutRate);
}

// A diffuser's ring at construction, in samples, at every rate; above kHighestTestedLayoutRate
// the modulated diffusers' ring grows with the rate (see holdModulatedDiffusersToTheirLayout).
constexpr int kDiffuserCapacity = 4000;
constexpr float kHighestTestedLayoutRate = 192000.0f;

constexpr float kInputLowPassHz = 12000.0f;
constexpr float kShelfCornerHz = 1000.0f;

// The tank's lengths at construction, in ms; Size scales these same bases.
struct TankDiffuserLayout
{
    float lengthMs, tap1Ms, tap2Ms;
};
constexpr float kModDiffuserALengthMs = 22.58f;
constexpr float kModDiffuserBLengthMs = 30.51f;
constexpr TankDiffuserLayout kTankDiffuserA { 60.48f, 6.28f, 41.3f };
constexpr TankDiffuserLayout kTankDiffuserB { 89.2f, 11.3f, 64.3f };

// Loop length first, then the taps in tap order.
constexpr float kTankDelayA1Ms[] = { 149.6f, 11.9f, 66.9f, 121.9f };
constexpr float kTankDelayB1Ms[] = { 141.7f, 8.94f, 70.9f, 99.9f };
constexpr float kTankDelayA2Ms[] = { 125.0f, 35.8f, 89.8f };
constexpr float kTankDelayB2Ms[] = { 106.28f, 4.07f, 67.1f };

template <size_t n>
void setDelayAndTaps (zelsp_delay_multitap& delay, float factor, const float (&ms)[n])
{
    delay.set_delay_ms (factor * ms[0]);
    for (size_t tap = 1; tap < n; ++tap)
        delay.set_tap_ms ((int) tap - 1, factor * ms[tap]);
}
} // namespace

//==============================================================================
void Halvane2AudioProcessor::buildEngine()
{
    preDelay = std::make_unique<zelsp_delay> (8820); // 200 ms at 44.1 kHz

    const struct { zelsp_dattorro_diffuser& diffuser; float coefficient, lengthMs; } inputDiffusers[] = {
        { inputDiffuser1, 0.75f, 4.77f },
        { inputDiffuser2, 0.75f, 3.595f },
        { inputDiffuser3, 0.625f, 12.735f },
        { inputDiffuser4, 0.625f, 9.307f },
    };
    for (auto& d : inputDiffusers)
    {
        d.diffuser.set_coefficient (d.coefficient);
        d.diffuser.set_length_ms (d.lengthMs);
    }

    modDiffuserA.set_coefficient (-0.7f);
    modDiffuserA.set_length_ms (kModDiffuserALengthMs);
    tankDiffuserA.set_coefficient (0.625f);
    tankDiffuserA.set_length_ms (kTankDiffuserA.lengthMs);
    tankDiffuserA.set_tap1_ms (kTankDiffuserA.tap1Ms);
    tankDiffuserA.set_tap2_ms (kTankDiffuserA.tap2Ms);
    modDiffuserB.set_coefficient (-0.7f);
    modDiffuserB.set_length_ms (kModDiffuserBLengthMs);
    tankDiffuserB.set_coefficient (0.625f);
    tankDiffuserB.set_length_ms (kTankDiffuserB.lengthMs);
    tankDiffuserB.set_tap1_ms (kTankDiffuserB.tap1Ms);
    tankDiffuserB.set_tap2_ms (kTankDiffuserB.tap2Ms);

    tankDelayA1 = std::make_unique<zelsp_delay_multitap> (3);
    setDelayAndTaps (*tankDelayA1, 1.0f, kTankDelayA1Ms);
    tankDelayB1 = std::make_unique<zelsp_delay_multitap> (3);
    setDelayAndTaps (*tankDelayB1, 1.0f, kTankDelayB1Ms);
    tankDelayA2 = std::make_unique<zelsp_delay_multitap> (2);
    setDelayAndTaps (*tankDelayA2, 1.0f, kTankDelayA2Ms);
    tankDelayB2 = std::make_unique<zelsp_delay_multitap> (2);
    setDelayAndTaps (*tankDelayB2, 1.0f, kTankDelayB2Ms);

    modDiffuserA.set_lfo_rate (1.0f);
    modDiffuserA.set_mod_depth (20);
    modDiffuserB.set_lfo_rate (1.48f);
    modDiffuserB.set_mod_depth (15);

    tankFeedbackA = tankFeedbackB = 0.0f;
    for (auto* shelf : tankShelves())
    {
        shelf->set_frequency (kShelfCornerHz);
        shelf->set_gain (0.0f);
    }

    for (auto* s : { &drySmoother, &wetSmoother, &inputSmoother })
    {
        zelsp_smoother_init (s);
        zelsp_smoother_set (s, ZELSP_SMOOTHER_ATTACK, 0.005f);
        zelsp_smoother_set (s, ZELSP_SMOOTHER_RELEASE, 0.005f);
    }

    dryMixGain = wetMixGain = 0.708099f;
    inputLowPass.set_frequency (kInputLowPassHz);
    bypassScratch.setSize (2, kShortestBypassSlice); // for hosts that process before they prepare
    decayGain = 0.5f;
    peakLevelLeft = 0.0f;
    peakLevelRight = 0.0f;
}

//==============================================================================
// The engine's objects in declaration order, in the two groups that preparation and release
// treat apart (the smoothers come between them).
std::array<zelsp_block*, 15> Halvane2AudioProcessor::diffusersDampersAndDelays()
{
    return { &inputDiffuser1, &inputDiffuser2, &inputDiffuser3, &inputDiffuser4, &tankDiffuserA,    &tankDiffuserB,
             &modDiffuserA,   &modDiffuserB,   &damperA,        &damperB,        tankDelayA1.get(), tankDelayA2.get(),
             tankDelayB1.get(), tankDelayB2.get(), preDelay.get() };
}

std::array<zelsp_block*, 5> Halvane2AudioProcessor::inputAndShelfFilters()
{
    return { &inputLowPass, &lowShelfA, &lowShelfB, &highShelfA, &highShelfB };
}

std::array<zelsp_filter_hollin_shelf*, 4> Halvane2AudioProcessor::tankShelves()
{
    return { &highShelfA, &highShelfB, &lowShelfA, &lowShelfB };
}

namespace
{
// Held while an instance writes the process-wide rate and computes what reads it back (the LFO
// increments and the smoother coefficients), so that an instance preparing on another thread at
// the same moment cannot slip its rate in between.
std::mutex sharedRateMutex;

// The rates the engine sizes its buffers and computes its coefficients with: what real hosts use.
// A rate outside is taken as the nearest end, since every delay buffer scales with the rate and
// with each step from the previous one (0.001 Hz, then 48 kHz, would take gigabytes).
constexpr double kLowestEngineRate = 8000.0;
constexpr double kHighestEngineRate = 768000.0;
} // namespace

void Halvane2AudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    bypassScratch.setSize (2, juce::jlimit (kShortestBypassSlice, kLongestBypassSlice, maximumExpectedSamplesPerBlock), false,
                           false, true);

    // Values set before preparation are mapped at the rate the objects still have, as if mapped
    // when set; the new rate then re-derives lengths and taps from their milliseconds.
    applyPendingParameterChanges();

    // NaN compares unequal too, and so re-prepares.
    if (! (sampleRate == preparedSampleRate))
    {
        const std::lock_guard<std::mutex> lock (sharedRateMutex);
        updateSampleRate();
    }
}

void Halvane2AudioProcessor::updateSampleRate()
{
    const double rate = getSampleRate();
    preparedSampleRate = rate;

    // A host that has not set a rate yet reports 0; preparing for it would shrink every buffer
    // and make the next real rate scale them by infinity.
    if (! (rate > 0.0 && std::isfinite (rate)))
        return;

    const float r = (float) juce::jlimit (kLowestEngineRate, kHighestEngineRate, rate);
    zelsp_set_sample_rate (r);
    bypassCrossfade.setSampleRate (r);

    holdModulatedDiffusersToTheirLayout (r);
    for (auto* block : diffusersDampersAndDelays())
        block->set_sample_rate (r);

    for (auto* s : { &drySmoother, &wetSmoother, &inputSmoother })
        zelsp_smoother_update (s);

    const float scale = belowLayoutRate (r);
    inputLowPass.set_frequency (kInputLowPassHz * scale);
    for (auto* shelf : tankShelves())
        shelf->set_frequency (kShelfCornerHz * scale);
    for (auto* block : inputAndShelfFilters())
        block->set_sample_rate (r);

    applyRolloff();
    holdTankDiffusersToTheirLayout();
}

void Halvane2AudioProcessor::holdModulatedDiffusersToTheirLayout (float rate)
{
    // A modulated diffuser feeds back its previous sample's output, so near Nyquist it gains up
    // to (1 + g) / (1 - g) (9 at Diffusion High) and the tank lives only because the swept delay
    // keeps moving that gain about faster than the diffuser's comb (length / (1 - g) samples)
    // can build it. Its 4000 samples hold 21 ms at 192 kHz but 5 ms at 768 kHz, where Size's
    // lengths (3 to 37 ms) are refused, the short length kept builds the comb in a few ms and the
    // tail grows from 384 kHz. Above 192 kHz the ring holds what it holds at 44.1 kHz (91 ms), so
    // every length is taken as there; up to 192 kHz it keeps its 4000 samples.
    const int capacity = rate > kHighestTestedLayoutRate ? (int) std::ceil (kDiffuserCapacity * (double) rate / kLayoutRate)
                                                         : kDiffuserCapacity;
    for (auto* m : { &modDiffuserA, &modDiffuserB })
        m->set_capacity (capacity); // no-op when unchanged; clears the ring otherwise
}

void Halvane2AudioProcessor::holdTankDiffusersToTheirLayout()
{
    // A diffuser holds 4000 samples at every rate: 91 ms at 44.1 kHz, where the tank diffusers
    // refuse Size's lengths above the smallest Sizes and keep the ones they were built with, but
    // 500 ms at 8 kHz, where they would take them and the tail, going round a tank up to 1.5
    // times as long, die slower. Below 44.1 kHz a length that 44.1 kHz refuses gives the built
    // one; the request stays stored, as a refused one does, for the next rate.
    const float rate = tankDiffuserA.sample_rate;
    if (rate >= kLayoutRate)
        return;

    const struct { zelsp_dattorro_diffuser& diffuser; float builtMs; } tank[] = {
        { tankDiffuserA, kTankDiffuserA.lengthMs }, { tankDiffuserB, kTankDiffuserB.lengthMs }
    };
    for (auto& t : tank)
    {
        auto& d = t.diffuser;
        const float requested = d.length_ms;
        if ((int) ((double) (requested * (kLayoutRate * 0.001f)) + 0.5) <= d.capacity)
            continue; // fits at 44.1 kHz too: the diffuser has taken or refused it as it does there
        d.set_length_ms (t.builtMs);
        d.length_ms = requested;
        d.set_tap1_ms (d.tap1_ms);
        d.set_tap2_ms (d.tap2_ms);
    }
}

void Halvane2AudioProcessor::releaseResources()
{
    // The next start is a new stream: a bypass switched meanwhile holds from its first sample.
    bypassCrossfade.jumpAtNextBlock();

    for (auto* block : diffusersDampersAndDelays())
        block->reset();

    // The next block fades the three gains in from 0.
    for (auto* s : { &drySmoother, &wetSmoother, &inputSmoother })
        zelsp_smoother_reset (s);

    for (auto* block : inputAndShelfFilters())
        block->reset();
}

//==============================================================================
float Halvane2AudioProcessor::runInputChain (float input)
{
    float u = inputLowPass.process (input);
    u = preDelay->zelsp_delay::process (u); // the exact class: the call can inline
    u = inputDiffuser1.process (u);
    u = inputDiffuser2.process (u);
    u = inputDiffuser3.process (u);
    return inputDiffuser4.process (u);
}

template <const Halvane2AudioProcessor::TankHalfRoutes& routes>
float Halvane2AudioProcessor::runTankHalf (const TankHalf& half, float x, float& left, float& right)
{
    float taps[3];
    const auto route = [&] (size_t index, float tap) {
        (routes[index].toLeft ? left : right) += routes[index].gain * tap;
    };

    x = half.lowShelf.process (x);
    x = half.highShelf.process (x);
    x = half.modDiffuser.process (x);
    x = half.delay1.zelsp_delay_multitap::process_taps (x, taps); // exact class, as above
    route (0, taps[0]);
    route (1, taps[1]);
    route (2, taps[2]);
    x = half.damper.process (x);
    x *= decayGain;
    x = half.diffuser.process_taps (x, taps);
    route (3, taps[0]);
    route (4, taps[1]);
    const float out = half.delay2.zelsp_delay_multitap::process_taps (x, taps);
    route (5, taps[0]);
    route (6, taps[1]);
    return out;
}

void Halvane2AudioProcessor::runTank (float u, TankState& state, float& left, float& right)
{
    // Alternating +-1e-12 keeps the tank out of denormals when the input is silent.
    const float y = u + state.offset;
    state.offset = -state.offset;

    const float a = state.feedbackA + y;
    const float b = state.feedbackB + y;
    // Local sums stay in registers; the caller's may not.
    float wetLeft = 0.0f, wetRight = 0.0f;

    const TankHalf halfA { lowShelfA, highShelfA, modDiffuserA, *tankDelayA1, damperA, tankDiffuserA, *tankDelayA2 };
    const TankHalf halfB { lowShelfB, highShelfB, modDiffuserB, *tankDelayB1, damperB, tankDiffuserB, *tankDelayB2 };
    const float aOut = runTankHalf<tankRoutesA> (halfA, a, wetLeft, wetRight);
    const float bOut = runTankHalf<tankRoutesB> (halfB, b, wetLeft, wetRight);
    left = wetLeft;
    right = wetRight;

    state.feedbackA = decayGain * bOut;
    state.feedbackB = decayGain * aOut;
}

namespace
{
void raisePeak (std::atomic<float>& peak, float level)
{
    // Strict comparison: a NaN never raises the peak.
    if (level > peak.load (std::memory_order_relaxed))
        peak.store (level, std::memory_order_relaxed);
}

// What enters the input chain. A non-finite sample (from a misbehaving plug-in upstream) would
// circulate in the tank for ever; the reverb takes it as silence while the dry path passes it on.
// Finite samples are bounded at 1e9 (about +180 dBFS, far beyond any audio), where the chain's
// and the tank's gains (a few hundred at most) stay far from float overflow.
constexpr float kInputLimit = 1.0e9f;

float boundedInput (float x)
{
    return std::isfinite (x) ? std::clamp (x, -kInputLimit, kInputLimit) : 0.0f;
}
} // namespace

template <int numChannels>
void Halvane2AudioProcessor::processSamples (float* left, float* right, int numSamples, TankState& state)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float L = left[i];
        const float R = numChannels == 2 ? right[i] : 0.0f;
        const float g = zelsp_follower_tick (&inputSmoother);
        const float mono = numChannels == 2 ? (R + L) * g * 0.5f : L * g;
        const float u = runInputChain (boundedInput (mono));

        float wetLeft, wetRight;
        runTank (u, state, wetLeft, wetRight);

        raisePeak (peakLevelLeft, std::abs (g * L));
        if (numChannels == 2)
            raisePeak (peakLevelRight, std::abs (g * R));

        const float wet = zelsp_smoother_tick (&wetSmoother);
        const float dry = zelsp_smoother_tick (&drySmoother);

        if (numChannels == 2)
        {
            left[i] = L * (dry * g) + wet * wetLeft;
            right[i] = R * (dry * g) + wet * wetRight;
        }
        else
        {
            left[i] = (wetRight + wetLeft) * wet + (dry * g) * L;
        }
    }
}

//==============================================================================
// The fused path: the same operations on the same objects, sample for sample, but grouped into
// runs of up to kRun samples that each unit processes in one pass. A run never exceeds the
// shortest loop length in the tank, so every delay's main output for the run is already in its
// buffer before the run starts: the two halves' feedback, the dampers' inputs and the delays'
// reads become straight copies, and the wraps are handled once per run.
namespace
{
constexpr int kRun = 256;

std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// n samples of a ring of `length` slots from slot `from` (from < length, n <= length).
void readRing (const float* ring, int length, int from, float* out, int n)
{
    const int first = std::min (n, length - from);
    std::copy (ring + from, ring + from + first, out);
    std::copy (ring, ring + (n - first), out + first);
}

void writeRing (float* ring, int length, int from, const float* in, int n)
{
    const int first = std::min (n, length - from);
    std::copy (in, in + first, ring + from);
    std::copy (in + first, in + n, ring);
}

int advanceBy (int index, int n, int length)
{
    index += n;
    return index >= length ? index - length : index;
}

// What tap `tapIndex` of a ring whose write slot is `index` reads over a run of n samples, given
// what the run writes (in): slots not yet written this run are read from the ring first, the
// rest are the run's own samples `lag` steps back. Call before and after writing the run.
int lagOf (int index, int tapIndex, int length)
{
    const int lag = index - tapIndex;
    return lag < 0 ? lag + length : lag;
}
void readTapBeforeWrite (const float* ring, int length, int index, int tapIndex, float* out, int n)
{
    const int lag = lagOf (index, tapIndex, length);
    readRing (ring, length, tapIndex, out, lag == 0 ? n : std::min (lag, n));
}
void readTapAfterWrite (const float* written, int length, int index, int tapIndex, float* out, int n)
{
    const int lag = lagOf (index, tapIndex, length);
    if (lag != 0 && lag < n)
        std::copy (written, written + (n - lag), out + lag);
}

// zelsp_delay_multitap::process_taps over a run (n <= loop length), main output read beforehand.
template <int numTaps>
void runMultitapTaps (zelsp_delay_multitap& d, const float* in, float (&taps)[3][kRun], int n)
{
    float* ring = d.buffer.get();
    const int length = d.delay_samples, index = d.read_index;
    for (int t = 0; t < numTaps; ++t)
        readTapBeforeWrite (ring, length, index, d.tap_index[(size_t) t], taps[t], n);
    writeRing (ring, length, index, in, n);
    for (int t = 0; t < numTaps; ++t)
    {
        readTapAfterWrite (in, length, index, d.tap_index[(size_t) t], taps[t], n);
        d.tap_index[(size_t) t] = advanceBy (d.tap_index[(size_t) t], n, length);
    }
    d.read_index = advanceBy (index, n, length);
}

// zelsp_dattorro_diffuser::process over n samples in place, in passes that stay inside the ring.
void runDiffuser (zelsp_dattorro_diffuser& d, float* x, int n)
{
    float* ring = d.buffer.get();
    const float g = d.coefficient;
    const int length = d.length;
    int index = d.index;
    while (n > 0)
    {
        const int m = std::min (n, length - index);
        float* __restrict slot = ring + index;
        float* __restrict io = x;
        for (int k = 0; k < m; ++k)
        {
            const float delayed = slot[k];
            const float v = zelsp_flush_denormal (io[k] - delayed * g);
            slot[k] = v;
            io[k] = v * g + delayed;
        }
        x += m;
        n -= m;
        index = advanceBy (index, m, length);
    }
    d.index = index;
}

// zelsp_dattorro_diffuser::process_taps over a run (n <= length): in to out, taps 1 and 2.
void runDiffuserTaps (zelsp_dattorro_diffuser& d, const float* in, float* out, float (&taps)[3][kRun], int n)
{
    float* ring = d.buffer.get();
    const float g = d.coefficient;
    const int length = d.length, index = d.index;
    float delayed[kRun], v[kRun];
    readRing (ring, length, index, delayed, n);
    readTapBeforeWrite (ring, length, index, d.tap1_index, taps[0], n);
    readTapBeforeWrite (ring, length, index, d.tap2_index, taps[1], n);
    for (int k = 0; k < n; ++k)
    {
        v[k] = zelsp_flush_denormal (in[k] - delayed[k] * g);
        out[k] = v[k] * g + delayed[k];
    }
    writeRing (ring, length, index, v, n);
    readTapAfterWrite (v, length, index, d.tap1_index, taps[0], n);
    readTapAfterWrite (v, length, index, d.tap2_index, taps[1], n);
    d.tap1_index = advanceBy (d.tap1_index, n, length);
    d.tap2_index = advanceBy (d.tap2_index, n, length);
    d.index = advanceBy (index, n, length);
}

// sum[k] = sum[k] + gain * tap[k]; `first` starts the sum from 0 as the per-sample path does.
void route (float* sum, const float* tap, float gain, int n, bool first)
{
    for (int k = 0; k < n; ++k)
        sum[k] = (first ? 0.0f : sum[k]) + gain * tap[k];
}

// Successive ticks of a smoother. A tick that leaves the state bit for bit unchanged has reached
// the fixed point for this block (targets only change between blocks), so the rest repeat it.
template <typename Tick>
void smootherRun (zelsp_smoother& s, float* out, int n, Tick tick)
{
    for (int k = 0; k < n; ++k)
    {
        const std::uint32_t before = bitsOf (s.state);
        out[k] = tick (&s);
        if (bitsOf (out[k]) == before)
        {
            std::fill (out + k + 1, out + n, out[k]);
            return;
        }
    }
}

// The per-sample units of the fused path with their fields in locals for one run, so that the
// compiler keeps them in registers across the ring writes; each repeats its class's arithmetic
// operation for operation and stores its state back at the end of the run.
struct ShelfRun
{
    zelsp_filter_hollin& f;
    const float b0 = f.b0, b1 = f.b1, a1 = f.a1;
    float x1 = f.x1, y1 = f.y1;

    float process (float x)
    {
        const float y = (b1 * x1 + b0 * x) + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
    void store() { f.x1 = x1, f.y1 = y1; }
};

struct DamperRun
{
    zelsp_filter_dattorro_damper& f;
    const float damping = f.damping, undamped = 1.0f - f.damping;
    float y1 = f.y1;

    float process (float x)
    {
        const float y = undamped * x + damping * y1;
        y1 = y;
        return y;
    }
    void store() { f.y1 = y1; }
};

struct BiquadRun
{
    zelsp_filter_rbj& f;
    const float b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
    float x1 = f.x1, x2 = f.x2, y1 = f.y1, y2 = f.y2, offset = f.denormal_offset;

    float process (float x)
    {
        const float y = ((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1 + offset;
        y1 = y;
        offset = -offset;
        return y;
    }
    void store() { f.x1 = x1, f.x2 = x2, f.y1 = y1, f.y2 = y2, f.denormal_offset = offset; }
};

struct DelayRun
{
    zelsp_delay& d;
    float* const ring = d.buffer.get();
    const int capacity = d.capacity;
    int write = d.write_index, read = d.read_index;

    float process (float x)
    {
        ring[write] = x;
        write = zelsp_advance (write, capacity);
        const float y = ring[read];
        read = zelsp_advance (read, capacity);
        return y;
    }
    void store() { d.write_index = write, d.read_index = read; }
};

// zelsp_dattorro_diffuser_modulated::process: the LFO tick, the fractional delay it sets and the
// allpass-interpolated read of the inner delay.
struct ModulatedDiffuserRun
{
    zelsp_dattorro_diffuser_modulated& m;
    zelsp_delay_allpass& d = *m.modulated_delay;
    zelsp_lfo& lfo = m.lfo;
    const float coefficient = m.coefficient, depth = m.mod_depth, length = (float) m.length, increment = lfo.increment;
    float* const ring = d.buffer.get();
    const int capacity = d.capacity, lastIndex = d.last_index;
    float delayOutput = m.delay_output, phase = lfo.phase, lfoOutput = lfo.output, weight = d.weight, allpassState = d.allpass_state;
    int write = d.write_index, read = d.read_index, whole = d.delay_samples;

    float process (float x)
    {
        const float v = zelsp_flush_denormal (x - coefficient * delayOutput);

        float p = phase + increment;
        if (p >= 512.0f)
            p -= 512.0f;
        else if (p < 0.0f)
            p += 512.0f;
        if (p >= 0.0f && p < 512.0f)
        {
            phase = p;
            const int i = (int) p;
            const float f = p - (float) i;
            const double older = (double) lfo.table[i] * (double) (1.0f - f);
            const float newer = f * lfo.table[(i + 1) & (ZELSP_LFO_TABLE_SIZE - 1)];
            lfoOutput = (float) (older + (double) newer);
        }
        else
        {
            // A phase that one wrap cannot fix: the LFO's own tick folds it.
            lfo.phase = phase;
            zelsp_lfo_tick (&lfo);
            phase = lfo.phase;
            lfoOutput = lfo.output;
        }

        float delay = lfoOutput * depth + length;
        if (! (delay >= 0.0f))
            delay = 0.0f;
        else if (delay > 16777216.0f)
            delay = 16777216.0f;
        if (delay < 1.0f)
            delay = delay + 1.0f;
        whole = (int) delay;
        weight = 1.0f - (delay - (float) whole);
        read = zelsp_wrap_index ((int) ((float) write - (float) (whole + 1)), capacity);

        const float newer = ring[read];
        const float older = ring[read == 0 ? lastIndex : read - 1];
        const float y = (newer - allpassState) * weight + older;
        read = read + 1 > lastIndex ? 0 : read + 1;
        allpassState = y;
        ring[write] = v;
        write = zelsp_advance (write, capacity);
        delayOutput = y;
        return v * coefficient + y;
    }
    void store()
    {
        lfo.phase = phase, lfo.output = lfoOutput;
        d.delay_samples = whole, d.weight = weight, d.read_index = read, d.write_index = write, d.allpass_state = allpassState;
        m.delay_output = delayOutput;
    }
};

bool ringIndexInside (int index, int length)
{
    return index >= 0 && index < length;
}

bool diffuserInside (const zelsp_dattorro_diffuser& d, bool withTaps)
{
    return d.length >= 1 && d.length <= d.capacity && ringIndexInside (d.index, d.length)
           && (! withTaps || (ringIndexInside (d.tap1_index, d.length) && ringIndexInside (d.tap2_index, d.length)));
}

bool multitapInside (const zelsp_delay_multitap& d)
{
    if (! (d.delay_samples >= 1 && d.delay_samples <= d.capacity && ringIndexInside (d.read_index, d.delay_samples)))
        return false;
    for (int t = 0; t < d.tap_count; ++t)
        if (! ringIndexInside (d.tap_index[(size_t) t], d.delay_samples))
            return false;
    return true;
}
} // namespace

bool Halvane2AudioProcessor::fusedPathApplies() const
{
    for (auto* d : { &inputDiffuser1, &inputDiffuser2, &inputDiffuser3, &inputDiffuser4 })
        if (! diffuserInside (*d, false))
            return false;
    return diffuserInside (tankDiffuserA, true) && diffuserInside (tankDiffuserB, true) && multitapInside (*tankDelayA1)
           && multitapInside (*tankDelayA2) && multitapInside (*tankDelayB1) && multitapInside (*tankDelayB2)
           && tankDelayA1->tap_count == 3 && tankDelayB1->tap_count == 3 && tankDelayA2->tap_count == 2
           && tankDelayB2->tap_count == 2;
}

template <int numChannels>
void Halvane2AudioProcessor::processFused (float* left, float* right, int numSamples, TankState& state)
{
    auto& a1 = *tankDelayA1;
    auto& a2 = *tankDelayA2;
    auto& b1 = *tankDelayB1;
    auto& b2 = *tankDelayB2;
    const int longestRun = std::min ({ kRun, a1.delay_samples, a2.delay_samples, b1.delay_samples, b2.delay_samples,
                                       tankDiffuserA.length, tankDiffuserB.length });

    float gain[kRun], chain[kRun], inA[kRun], inB[kRun], mainA1[kRun], mainB1[kRun], mainA2[kRun], mainB2[kRun];
    float frontA[kRun], frontB[kRun], wetLeft[kRun], wetRight[kRun], wet[kRun], dry[kRun];
    float taps[3][kRun];

    for (int start = 0; start < numSamples;)
    {
        const int n = std::min (longestRun, numSamples - start);
        float* L = left + start;
        float* R = numChannels == 2 ? right + start : nullptr;

        // Input gain and mono sum, band limit and pre-delay, one sample at a time.
        smootherRun (inputSmoother, gain, n, zelsp_follower_tick);
        BiquadRun first { inputLowPass.section2 }, second { inputLowPass.section1 };
        DelayRun pre { *preDelay };
        for (int k = 0; k < n; ++k)
        {
            const float mono = numChannels == 2 ? (R[k] + L[k]) * gain[k] * 0.5f : L[k] * gain[k];
            chain[k] = pre.process (second.process (first.process (boundedInput (mono))));
        }
        first.store(), second.store(), pre.store();
        for (auto* d : { &inputDiffuser1, &inputDiffuser2, &inputDiffuser3, &inputDiffuser4 })
            runDiffuser (*d, chain, n);

        // Every main output of this run is already in the rings.
        readRing (a1.buffer.get(), a1.delay_samples, a1.read_index, mainA1, n);
        readRing (b1.buffer.get(), b1.delay_samples, b1.read_index, mainB1, n);
        readRing (a2.buffer.get(), a2.delay_samples, a2.read_index, mainA2, n);
        readRing (b2.buffer.get(), b2.delay_samples, b2.read_index, mainB2, n);

        float offset = state.offset;
        for (int k = 0; k < n; ++k)
        {
            const float y = chain[k] + offset;
            offset = -offset;
            inA[k] = (k == 0 ? state.feedbackA : decayGain * mainB2[k - 1]) + y;
            inB[k] = (k == 0 ? state.feedbackB : decayGain * mainA2[k - 1]) + y;
        }
        state.offset = offset;
        state.feedbackA = decayGain * mainB2[n - 1];
        state.feedbackB = decayGain * mainA2[n - 1];

        // The units of both halves with a state of their own, sample by sample; the dampers take
        // the first delays' outputs and feed the tank diffusers (inA and inB are reused for that).
        {
            ShelfRun lowA { lowShelfA }, highA { highShelfA }, lowB { lowShelfB }, highB { highShelfB };
            ModulatedDiffuserRun modA { modDiffuserA }, modB { modDiffuserB };
            DamperRun dampA { damperA }, dampB { damperB };
            const float decay = decayGain;
            for (int k = 0; k < n; ++k)
            {
                frontA[k] = modA.process (highA.process (lowA.process (inA[k])));
                frontB[k] = modB.process (highB.process (lowB.process (inB[k])));
                inA[k] = dampA.process (mainA1[k]) * decay;
                inB[k] = dampB.process (mainB1[k]) * decay;
            }
            lowA.store(), highA.store(), lowB.store(), highB.store();
            modA.store(), modB.store(), dampA.store(), dampB.store();
        }

        // The delays and diffusers in the order the units run, each tap into its wet sum.
        runMultitapTaps<3> (a1, frontA, taps, n);
        route (wetRight, taps[0], 0.6f, n, true);
        route (wetLeft, taps[1], -0.6f, n, true);
        route (wetRight, taps[2], 0.6f, n, false);
        runDiffuserTaps (tankDiffuserA, inA, frontA, taps, n);
        route (wetLeft, taps[0], -0.6f, n, false);
        route (wetRight, taps[1], -0.6f, n, false);
        runMultitapTaps<2> (a2, frontA, taps, n);
        route (wetLeft, taps[0], -0.6f, n, false);
        route (wetRight, taps[1], 0.6f, n, false);

        runMultitapTaps<3> (b1, frontB, taps, n);
        route (wetLeft, taps[0], 0.6f, n, false);
        route (wetRight, taps[1], -0.6f, n, false);
        route (wetLeft, taps[2], 0.6f, n, false);
        runDiffuserTaps (tankDiffuserB, inB, frontB, taps, n);
        route (wetRight, taps[0], -0.6f, n, false);
        route (wetLeft, taps[1], -0.6f, n, false);
        runMultitapTaps<2> (b2, frontB, taps, n);
        route (wetRight, taps[0], -0.6f, n, false);
        route (wetLeft, taps[1], 0.6f, n, false);

        // Peaks, output gains and the mix.
        float peakLeft = peakLevelLeft.load (std::memory_order_relaxed);
        float peakRight = peakLevelRight.load (std::memory_order_relaxed);
        const float peakLeftBefore = peakLeft, peakRightBefore = peakRight;
        for (int k = 0; k < n; ++k)
        {
            const float l = std::abs (gain[k] * L[k]);
            if (l > peakLeft)
                peakLeft = l;
            if (numChannels == 2)
            {
                const float r = std::abs (gain[k] * R[k]);
                if (r > peakRight)
                    peakRight = r;
            }
        }
        if (bitsOf (peakLeft) != bitsOf (peakLeftBefore))
            peakLevelLeft.store (peakLeft, std::memory_order_relaxed);
        if (numChannels == 2 && bitsOf (peakRight) != bitsOf (peakRightBefore))
            peakLevelRight.store (peakRight, std::memory_order_relaxed);

        smootherRun (wetSmoother, wet, n, zelsp_smoother_tick);
        smootherRun (drySmoother, dry, n, zelsp_smoother_tick);
        for (int k = 0; k < n; ++k)
        {
            if (numChannels == 2)
            {
                L[k] = L[k] * (dry[k] * gain[k]) + wet[k] * wetLeft[k];
                R[k] = R[k] * (dry[k] * gain[k]) + wet[k] * wetRight[k];
            }
            else
            {
                L[k] = (wetRight[k] + wetLeft[k]) * wet[k] + (dry[k] * gain[k]) * L[k];
            }
        }
        start += n;
    }
}

void Halvane2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Not bypassed and no ramp under way: the engine alone, exactly as without a bypass at all.
    if (bypassCrossfade.beginBlock (false, buffer.getNumSamples()))
        runBlockCrossfaded (buffer);
    else
        runBlock (buffer, false);
}

void Halvane2AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassCrossfade.beginBlock (true, buffer.getNumSamples());
    runBlockCrossfaded (buffer);
}

void Halvane2AudioProcessor::runBlockCrossfaded (juce::AudioBuffer<float>& buffer)
{
    // The engine keeps running on the input while bypassed, so that un-bypassing sounds as if it
    // had never been bypassed: no tail from before the bypass, and a fair A/B comparison.
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int numChannels = getTotalNumOutputChannels() == 1 || buffer.getNumChannels() == 1 ? 1 : std::min (buffer.getNumChannels(), 2);

    if (numSamples == 0 || numChannels == 0)
    {
        runBlock (buffer, false); // what an empty block does: take the pending parameter values
        return;
    }

    // The input a mono-to-stereo layout hands on is the mono signal on both sides, as in the dry path.
    if (numChannels == 2 && getTotalNumInputChannels() == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    const int slice = bypassScratch.getNumSamples();
    for (int start = 0; start < numSamples; start += slice)
    {
        const int n = std::min (slice, numSamples - start);
        for (int ch = 0; ch < numChannels; ++ch)
            bypassScratch.copyFrom (ch, 0, buffer, ch, start, n);

        juce::AudioBuffer<float> wet (bypassScratch.getArrayOfWritePointers(), numChannels, n);
        runBlock (wet, false);

        float* io[2] = { buffer.getWritePointer (0, start), numChannels == 2 ? buffer.getWritePointer (1, start) : nullptr };
        bypassCrossfade.mix (io, wet.getArrayOfReadPointers(), numChannels, n);
    }
}

void Halvane2AudioProcessor::processBlockReference (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Halvane2AudioProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool reference)
{
    // As in prepareToPlay: the pending values first, at the rate they were set for.
    {
        juce::ScopedNoDenormals noDenormals;
        applyPendingParameterChanges();
    }

    if (! (getSampleRate() == preparedSampleRate))
    {
        // The audio thread never waits: while another instance prepares, the block runs at the
        // rate this one was prepared for, and the next block tries again.
        const std::unique_lock<std::mutex> lock (sharedRateMutex, std::try_to_lock);
        if (lock.owns_lock())
            updateSampleRate();
    }

    juce::ScopedNoDenormals noDenormals;

    TankState state { tankFeedbackA, tankFeedbackB, 1e-12f };
    const int numSamples = buffer.getNumSamples();
    const bool fused = ! reference && fusedPathApplies();

    if (getTotalNumOutputChannels() == 1 || buffer.getNumChannels() == 1)
    {
        if (fused)
            processFused<1> (buffer.getWritePointer (0), nullptr, numSamples, state);
        else
            processSamples<1> (buffer.getWritePointer (0), nullptr, numSamples, state);
    }
    else if (buffer.getNumChannels() >= 2)
    {
        if (getTotalNumInputChannels() == 1 && numSamples > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

        if (fused)
            processFused<2> (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, state);
        else
            processSamples<2> (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, state);
    }

    // A non-finite value anywhere in the loop reaches these within one trip round the tank, and
    // would then stay for ever; a sum of them is non-finite when any one is.
    const float probe = state.feedbackA + state.feedbackB + damperA.y1 + damperB.y1 + modDiffuserA.delay_output
                      + modDiffuserB.delay_output + inputLowPass.section1.y1 + inputLowPass.section2.y1;

    if (! std::isfinite (probe))
    {
        clearSignalState();
        state.feedbackA = state.feedbackB = 0.0f;

        // And no non-finite sample of this block reaches the host.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
        }
    }

    tankFeedbackA = zelsp_flush_denormal (state.feedbackA);
    tankFeedbackB = zelsp_flush_denormal (state.feedbackB);
}

void Halvane2AudioProcessor::clearSignalState()
{
    // More than releaseResources: the diffusers', dampers' and band-limiting filter's memories
    // too, which a reset leaves alone.
    for (auto* block : diffusersDampersAndDelays())
        block->reset();
    for (auto* block : inputAndShelfFilters())
        block->reset();

    for (auto* d : { &inputDiffuser1, &inputDiffuser2, &inputDiffuser3, &inputDiffuser4, &tankDiffuserA, &tankDiffuserB,
                     static_cast<zelsp_dattorro_diffuser*> (&modDiffuserA), static_cast<zelsp_dattorro_diffuser*> (&modDiffuserB) })
        std::fill_n (d->buffer.get(), d->capacity, 0.0f);

    for (auto* m : { &modDiffuserA, &modDiffuserB })
    {
        m->modulated_delay->reset();
        m->modulated_delay->allpass_state = 0.0f;
        m->delay_output = 0.0f;
    }

    damperA.y1 = damperB.y1 = 0.0f;
    inputLowPass.section1.reset();
    inputLowPass.section2.reset();
    tankFeedbackA = tankFeedbackB = 0.0f;
}

//==============================================================================
void Halvane2AudioProcessor::parameterChanged (int tag)
{
    if ((unsigned int) tag < (unsigned int) kNumParameters)
        pendingParameters.fetch_or (1u << tag, std::memory_order_acq_rel);
}

void Halvane2AudioProcessor::applyPendingParameterChanges()
{
    const auto pending = pendingParameters.exchange (0, std::memory_order_acq_rel);

    for (int tag = 0; tag < kNumParameters; ++tag)
        if ((pending & (1u << tag)) != 0)
            applyParameter (tag);
}

float Halvane2AudioProcessor::muteFactor (int tag) const
{
    return getTaggedParameterNormalised (tag) > 0.5f ? kMuted : 1.0f;
}

void Halvane2AudioProcessor::applyRolloff()
{
    // The dampers' own rate, not the process-wide one that another instance may have set since.
    // Below 44.1 kHz the table's value stands, as for the other tank filters; scaled there it
    // would reach 1 (an unstable damper) for "Low" at 22.05 kHz and "Med" at 8.82 kHz.
    const float d = kRolloffDampingAt44100[switchIndex (getTaggedParameterPlain (kRolloff))] * kLayoutRate
                  / std::max (kLayoutRate, damperA.sample_rate);
    damperA.damping = damperB.damping = d;
}

void Halvane2AudioProcessor::applyParameter (int tag)
{
    const float e = getTaggedParameterNormalised (tag);
    const float f = getTaggedParameterPlain (tag);

    switch (tag)
    {
        case kPreDelayTime:
            preDelay->set_delay_ms (f);
            break;

        case kReverbTime:
        {
            decayGain = (f - 0.1f) / 9.7999992f * 0.57f;
            const float k = std::min (0.5f, std::max (0.25f, decayGain + 0.15f));
            tankDiffuserA.set_coefficient (k);
            tankDiffuserB.set_coefficient (k);
            break;
        }

        case kSize:
        {
            const float s = (f - 1.0f) / 98.0f * 2.25f + 0.25f;
            const float h = s * 2.4f + 0.1f;

            modDiffuserA.set_length_ms (h * kModDiffuserALengthMs * 0.2f);
            tankDiffuserA.set_length_ms ((h * kTankDiffuserA.lengthMs) * 2.0f);
            tankDiffuserA.set_tap1_ms ((h * kTankDiffuserA.tap1Ms) * 2.0f);
            tankDiffuserA.set_tap2_ms ((h * kTankDiffuserA.tap2Ms) * 2.0f);
            modDiffuserB.set_length_ms (h * kModDiffuserBLengthMs * 0.2f);
            tankDiffuserB.set_length_ms ((h * kTankDiffuserB.lengthMs) * 2.0f);
            tankDiffuserB.set_tap1_ms ((h * kTankDiffuserB.tap1Ms) * 2.0f);
            tankDiffuserB.set_tap2_ms ((h * kTankDiffuserB.tap2Ms) * 2.0f);

            holdTankDiffusersToTheirLayout();

            const float hp = h * 0.8f;
            setDelayAndTaps (*tankDelayA1, hp, kTankDelayA1Ms);
            setDelayAndTaps (*tankDelayB1, hp, kTankDelayB1Ms);
            setDelayAndTaps (*tankDelayA2, hp, kTankDelayA2Ms);
            setDelayAndTaps (*tankDelayB2, hp, kTankDelayB2Ms);
            break;
        }

        case kLowContour:
            lowShelfA.set_gain (kLowContourGainDb[switchIndex (f)]);
            lowShelfB.set_gain (kLowContourGainDb[switchIndex (f)]);
            break;

        case kHighContour:
            highShelfA.set_gain (kHighContourGainDb[switchIndex (f)]);
            highShelfB.set_gain (kHighContourGainDb[switchIndex (f)]);
            break;

        case kRolloff:
            applyRolloff();
            break;

        case kDiffusion:
            modDiffuserA.set_coefficient (kDiffusionCoefficient[switchIndex (f)]);
            modDiffuserB.set_coefficient (kDiffusionCoefficient[switchIndex (f)]);
            break;

        case kInputLevel:
            inputSmoother.target = getTaggedParameterValueForDsp (kInputLevel) * muteFactor (kInputMute);
            break;

        case kOutputMix:
            dryMixGain = zelsp_equal_power_curve[curveIndex (e)];
            wetMixGain = zelsp_equal_power_curve[curveIndex (1.0f - e)];
            drySmoother.target = muteFactor (kInputMute) * dryMixGain;
            wetSmoother.target = muteFactor (kReverbStop) * wetMixGain;
            break;

        case kInputMute:
        {
            const float m = muteFactor (kInputMute);
            inputSmoother.target = getTaggedParameterValueForDsp (kInputLevel) * m;
            drySmoother.target = m * dryMixGain;
            break;
        }

        case kReverbStop:
            wetSmoother.target = muteFactor (kReverbStop) * wetMixGain;
            break;

        default:
            break;
    }
}
