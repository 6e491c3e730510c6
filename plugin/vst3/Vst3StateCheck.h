#pragma once

#include <cstddef>

// JUCE's VST3 client reads a component state through loaders of its own before the processor
// sees it: the VST2-compatible wrapping ("VstW", "CcnK"), a whole .vstpreset ("VST3") and a
// trailer of private data ("JUCEPrivateData"). They trust the offsets and counts in the bytes, so
// a few bytes can make them read anywhere. This check walks the same structure and says whether
// every read those loaders make stays inside the bytes and every count is bounded by them.
namespace Vst3StateCheck
{
// The largest state the component takes: the processor reads at most 1 MiB of XML.
constexpr std::size_t kMaxBytes = (1 << 20) + (64 << 10);

bool isSafe (const void* data, std::size_t numBytes);
} // namespace Vst3StateCheck
