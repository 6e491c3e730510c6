#pragma once

#include <cstddef>

namespace halvane2host
{
// Whether a VST2 program or bank file ('CcnK': FxCk, FxBk, FBCh, FPCh) holds every byte its
// counts promise. JUCE's VST2 hosting reads as many parameters and programs as the file says, and
// each header whole, whatever the file's size; files it would refuse anyway pass.
// currentProgram: the plug-in's current program, which JUCE reads from a bank last.
bool vst2ProgramFileFits (const void* data, std::size_t size, int currentProgram);
} // namespace halvane2host
