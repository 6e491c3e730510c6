// Feeds arbitrary bytes to the readers of outside input (a state block, clipboard text, the
// check in front of the VST3 component) and checks that what they leave behind is a valid
// processor whose state another instance reads back whole.
#include "Halvane2AudioProcessor.h"
#include "Vst3StateCheck.h"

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

// What the processor saves, another instance must restore: the name, the editor size and every
// value (within a rounding step, since a parameter keeps its plain value and converts back). The
// other instance is set apart from the first beforehand, so that a refused state cannot pass.
void checkStateRestoresIntoAnotherInstance (Halvane2AudioProcessor& p)
{
    static auto* other = new Halvane2AudioProcessor(); // building one per input is slow
    other->setPresetName (p.getPresetName() + "?");
    other->setUiSize (p.getUiSize().width ^ 1, p.getUiSize().height ^ 1);
    for (int tag = 0; tag < kNumParameters; ++tag)
        other->setTaggedParameterNotifyingHost (tag, p.getTaggedParameterNormalised (tag) < 0.5f ? 1.0f : 0.0f);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    other->setStateInformation (state.getData(), (int) state.getSize());

    check (other->getPresetName() == p.getPresetName() && other->getUiSize().width == p.getUiSize().width && other->getUiSize().height == p.getUiSize().height);
    for (int tag = 0; tag < kNumParameters; ++tag)
        check (std::abs (other->getTaggedParameterNormalised (tag) - p.getTaggedParameterNormalised (tag)) < 1.0e-6f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20))
        return 0;

    // Reads what JUCE's VST3 loaders would read; it must stay inside the bytes itself.
    (void) Vst3StateCheck::isSafe (data, size);

    auto& p = processor();
    p.setStateInformation (data, (int) size);
    checkParametersInRange (p);

    // Clipboard text arrives as a juce::String, which can hold any bytes.
    const auto* text = reinterpret_cast<const char*> (data);
    p.presetFromText (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + size)));
    checkParametersInRange (p);

    checkStateRestoresIntoAnotherInstance (p);
    return 0;
}
