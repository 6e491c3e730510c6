// Feeds arbitrary bytes to the two readers of outside input, as a state block and as clipboard
// text, and checks that what they leave behind is still a valid processor.
#include "Halvane2AudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
Halvane2AudioProcessor& processor()
{
    static auto* instance = new Halvane2AudioProcessor(); // lives for the whole run
    return *instance;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}

void checkParametersInRange (const Halvane2AudioProcessor& p)
{
    for (int tag = 0; tag < kNumParameters; ++tag)
    {
        const float value = p.getTaggedParameterNormalised (tag);
        check (value >= 0.0f && value <= 1.0f); // also false for NaN
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20))
        return 0;

    auto& p = processor();
    p.setStateInformation (data, (int) size);
    checkParametersInRange (p);

    // Text reaches the processor as a juce::String, which holds valid UTF-8.
    const auto* text = reinterpret_cast<const char*> (data);
    if (juce::CharPointer_UTF8::isValidString (text, (int) size))
    {
        p.presetFromText (juce::String::fromUTF8 (text, (int) size));
        checkParametersInRange (p);
    }

    // Whatever was read must survive the processor's own state round trip. Values may move by
    // a rounding step, since a parameter keeps its plain value and converts back and forth.
    const auto name = p.presetName;
    const int width = p.uiWidth, height = p.uiHeight;
    float before[kNumParameters];
    for (int tag = 0; tag < kNumParameters; ++tag)
        before[tag] = p.getTaggedParameterNormalised (tag);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());

    check (p.presetName == name && p.uiWidth == width && p.uiHeight == height);
    for (int tag = 0; tag < kNumParameters; ++tag)
        check (std::abs (p.getTaggedParameterNormalised (tag) - before[tag]) < 1.0e-6f);
    return 0;
}
