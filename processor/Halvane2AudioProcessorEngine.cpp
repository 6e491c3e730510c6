#include "Halvane2AudioProcessor.h"

void Halvane2AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // NaN compares unequal too, and so re-prepares.
    if (! (sampleRate == preparedSampleRate))
        updateSampleRate();
}

void Halvane2AudioProcessor::updateSampleRate() { preparedSampleRate = getSampleRate(); }

void Halvane2AudioProcessor::releaseResources() {}

void Halvane2AudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (! (getSampleRate() == preparedSampleRate))
        updateSampleRate();
}

void Halvane2AudioProcessor::parameterChanged (int) {}
