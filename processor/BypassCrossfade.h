#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The host's bypass switch as a short linear crossfade between the reverb's output and the input,
// so that a switch in either direction never steps from one to the other. Linear rather than equal
// power: the reverb's output carries the input in its dry part, and the two are correlated.
//
// Threads: everything runs on the audio thread (or where the engine is prepared, never beside a
// block), except jumpAtNextBlock, which any thread may call.
class BypassCrossfade
{
public:
    // 10 ms: each sample moves 1/441 of the way at 44.1 kHz, so a switch between a loud tail and
    // the input steps less than the signal itself does; short enough to feel immediate.
    static constexpr double kRampSeconds = 0.010;

    BypassCrossfade();

    // The ramp's length in samples follows the rate; a ramp under way ends at once.
    void setSampleRate (double rate);

    // The next block that holds samples takes its side at once, without a ramp: the first block,
    // and the first after a release or a restored state, has no earlier output to fade from.
    void jumpAtNextBlock() noexcept { jumpPending.store (true, std::memory_order_relaxed); }

    // Starts a block on one side of the switch. False when the block is the reverb's output alone
    // (not bypassed, no ramp under way): then mix is not needed and must not be called.
    bool beginBlock (bool bypassed, int numSamples) noexcept;

    // io holds the input and receives the result; wet holds the reverb's output for the same samples.
    void mix (float* const* io, const float* const* wet, int numChannels, int numSamples) noexcept;

private:
    // 0: the reverb's output, 1: the input.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> towardsInput { 0.0f };
    std::atomic<bool> jumpPending { true };
};
