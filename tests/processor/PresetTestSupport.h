/*
 * Reads and writes a processor's kNumParameters normalised values as one array indexed by tag, and
 * loads a file's whole contents as a byte string. setNormalisedValues goes through the
 * host-notifying setter one tag at a time, in tag order.
 */
#pragma once

#include "Halvane2AudioProcessor.h"

#include <array>
#include <string>

namespace presettest
{
using Values = std::array<float, kNumParameters>;

inline Values normalisedValues (const Halvane2AudioProcessor& processor)
{
    Values values {};
    for (int tag = 0; tag < kNumParameters; ++tag)
        values[(size_t) tag] = processor.getTaggedParameterNormalised (tag);
    return values;
}

inline void setNormalisedValues (Halvane2AudioProcessor& processor, const Values& values)
{
    for (int tag = 0; tag < kNumParameters; ++tag)
        processor.setTaggedParameterNotifyingHost (tag, values[(size_t) tag]);
}

inline std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    // A file that cannot be read and an empty file both give an empty string, so the two cases
    // cannot be told apart.
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

} // namespace presettest
