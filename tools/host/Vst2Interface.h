#pragma once

// The VST 2.4 declarations the VST2 build is compiled with (plugin/vst2), in the namespace JUCE
// keeps them in, for code that talks to a hosted VST2 effect directly.
namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2
