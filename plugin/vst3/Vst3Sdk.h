#pragma once

// The VST3 SDK interfaces as JUCE ships them. JUCE's VST3 client compiles the SDK's definitions
// (interface identifiers, MemoryStream) into the same library.
#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
