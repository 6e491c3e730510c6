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

namespace
{
// Switch tables, indexed by the switch's plain value truncated toward zero.
constexpr float kLowContourGainDb[] = { -6.0f, 0.0f, 6.0f };
constexpr float kHighContourGainDb[] = { -12.0f, -6.0f, 0.0f };
constexpr float kRolloffDampingAt44100[] = { 0.5f, 0.2f, 0.0005f };
constexpr float kDiffusionCoefficient[] = { 0.56f, 0.7f, 0.8f };

// A muted gain is scaled by this rather than zeroed, so the smoothers never reach denormals.
constexpr float kMuted = 1e-12f;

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

// Band-limiting cut-off: 12 kHz, or 0.45 of the rate where that lies below 12 kHz (below about
// 26.7 kHz). At or above Nyquist the biquad's alpha turns negative and the filter unstable.
float inputLowPassCutoff (float rate)
{
    return std::min (12000.0f, 0.45f * rate);
}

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
    for (auto* shelf : std::initializer_list<zelsp_filter_hollin_shelf*> { &highShelfA, &highShelfB, &lowShelfA, &lowShelfB })
    {
        shelf->set_frequency (1000.0f);
        shelf->set_gain (0.0f);
    }

    for (auto* s : { &drySmoother, &wetSmoother, &inputSmoother })
    {
        zelsp_smoother_init (s);
        zelsp_smoother_set (s, ZELSP_SMOOTHER_ATTACK, 0.005f);
        zelsp_smoother_set (s, ZELSP_SMOOTHER_RELEASE, 0.005f);
    }

    dryMixGain = wetMixGain = 0.708099f;
    inputLowPass.set_frequency (12000.0f);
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

void Halvane2AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Values set before preparation are mapped at the rate the objects still have, as if mapped
    // when set; the new rate then re-derives lengths and taps from their milliseconds.
    applyPendingParameterChanges();

    // NaN compares unequal too, and so re-prepares.
    if (! (sampleRate == preparedSampleRate))
        updateSampleRate();
}

void Halvane2AudioProcessor::updateSampleRate()
{
    const double rate = getSampleRate();
    preparedSampleRate = rate;

    // A host that has not set a rate yet reports 0; preparing for it would shrink every buffer
    // and make the next real rate scale them by infinity.
    if (! (rate > 0.0 && std::isfinite (rate)))
        return;

    const float r = (float) rate;
    zelsp_set_sample_rate (r);

    for (auto* block : diffusersDampersAndDelays())
        block->set_sample_rate (r);

    for (auto* s : { &drySmoother, &wetSmoother, &inputSmoother })
        zelsp_smoother_update (s);

    inputLowPass.set_frequency (inputLowPassCutoff (r));
    for (auto* block : inputAndShelfFilters())
        block->set_sample_rate (r);

    applyRolloff();
}

void Halvane2AudioProcessor::releaseResources()
{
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

void Halvane2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void Halvane2AudioProcessor::processBlockReference (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Halvane2AudioProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool reference)
{
    juce::ignoreUnused (reference);

    // As in prepareToPlay: the pending values first, at the rate they were set for.
    {
        juce::ScopedNoDenormals noDenormals;
        applyPendingParameterChanges();
    }

    if (! (getSampleRate() == preparedSampleRate))
        updateSampleRate();

    juce::ScopedNoDenormals noDenormals;

    TankState state { tankFeedbackA, tankFeedbackB, 1e-12f };
    const int numSamples = buffer.getNumSamples();

    if (getTotalNumOutputChannels() == 1 || buffer.getNumChannels() == 1)
    {
        processSamples<1> (buffer.getWritePointer (0), nullptr, numSamples, state);
    }
    else if (buffer.getNumChannels() >= 2)
    {
        if (getTotalNumInputChannels() == 1 && numSamples > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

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
    const float d = kRolloffDampingAt44100[switchIndex (getTaggedParameterPlain (kRolloff))] * 44100.0f / damperA.sample_rate;

    // At 22050 Hz and below "Low" would make the damper unstable; keep the previous damping.
    if (d < 1.0f)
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
