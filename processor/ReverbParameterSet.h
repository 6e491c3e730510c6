#pragma once

#include <juce_core/juce_core.h>

// Tags of the reverb's parameters: the index in the processor's parameter list, the parameter ID
// (as decimal text) and the "Index" in preset documents.
enum ReverbParameterTag
{
    kPreDelayTime = 0,
    kReverbTime,
    kSize,
    kLowContour,
    kHighContour,
    kRolloff,
    kDiffusion,
    kInputLevel,
    kOutputMix,
    kInputMute,
    kReverbStop,
    kNumParameters
};

// One label per integer value from 0.
extern const juce::StringArray kOffOnLabels;
extern const juce::StringArray kLowMedHighLabels;
extern const juce::StringArray kLowContourLabels;
extern const juce::StringArray kHighContourLabels;
