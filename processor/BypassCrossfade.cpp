#include "BypassCrossfade.h"

BypassCrossfade::BypassCrossfade()
{
    setSampleRate (44100.0); // the rate the engine is laid out for until it is prepared
}

void BypassCrossfade::setSampleRate (double rate)
{
    towardsInput.reset (rate, kRampSeconds);
}

bool BypassCrossfade::beginBlock (bool bypassed, int numSamples) noexcept
{
    const float side = bypassed ? 1.0f : 0.0f;

    // An empty block (a host flushing parameters) is no output to fade from: the jump waits.
    if (numSamples > 0 && jumpPending.load (std::memory_order_relaxed) && jumpPending.exchange (false, std::memory_order_relaxed))
        towardsInput.setCurrentAndTargetValue (side);
    else
        towardsInput.setTargetValue (side); // from where a ramp under way has got to

    return bypassed || towardsInput.isSmoothing();
}

void BypassCrossfade::mix (float* const* io, const float* const* wet, int numChannels, int numSamples) noexcept
{
    int i = 0;
    for (; i < numSamples && towardsInput.isSmoothing(); ++i)
    {
        // The ramp's last value is its target exactly, so it ends on the input or the output bit for bit.
        const float b = towardsInput.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            io[ch][i] = wet[ch][i] * (1.0f - b) + io[ch][i] * b;
    }

    // Once the ramp is over, the reverb's output as it is, or the input left as it came.
    if (i < numSamples && towardsInput.getTargetValue() == 0.0f)
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (io[ch] + i, wet[ch] + i, numSamples - i);
}
