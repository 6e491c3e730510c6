#include "Halvane2AudioProcessor.h"

void Halvane2AudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void Halvane2AudioProcessor::setStateInformation (const void*, int) {}
