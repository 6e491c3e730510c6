#pragma once

// The VST 2.4 declarations of this folder, in the namespace JUCE keeps them in.
namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

// Stands in front of JUCE's VST2 dispatcher and process callbacks on an effect JUCE's entry
// point created, and forwards every call to them, except calls whose arguments JUCE would
// follow out of bounds: a frame count below 1, missing channel pointers, a program name without
// a terminator, and a null pointer where an answer is written or a text read. Before an editor
// opens it sets how the editor joins the host's window (LinuxEditorAttachment). Opcodes it has no
// rule for pass through unchanged.
class GuardedVstEffect
{
public:
    // Puts the checking callbacks on the effect and returns it; null stays null.
    static Vst2::AEffect* guard (Vst2::AEffect* effect);

    static Vst2::VstIntPtr dispatcher (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);
    static void processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int sampleFrames);
    static void processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int sampleFrames);

    // VST 2.4's longest program name, without the terminator (FST's kVstMaxProgNameLen counts it).
    static constexpr int maxProgramNameLength = 24;
};
