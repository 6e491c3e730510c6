/*
 * Defines the four label lists the header declares, each indexed by a parameter's integer value.
 */
#include "ReverbParameterSet.h"

const juce::StringArray kOffOnLabels { "Off", "On" };
const juce::StringArray kLowMedHighLabels { "Low", "Med", "High" };
const juce::StringArray kLowContourLabels { "X.5", "X1", "X1.5" };
const juce::StringArray kHighContourLabels { "X.25", "X.5", "X1" };
