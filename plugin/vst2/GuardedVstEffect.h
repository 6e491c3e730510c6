#pragma once

// The VST 2.4 declarations of this folder, in the namespace JUCE keeps them in.
namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

// Stands in front of JUCE's VST2 dispatcher, parameter and process callbacks on an effect JUCE's
// entry point created, and forwards every call to them, except calls whose arguments JUCE would
// follow out of bounds or into trouble:
// - a frame count below 1, or missing channel pointers;
// - a block longer than the block size JUCE was prepared for, played in slices of that size;
// - channel pointers that coincide (one buffer for two outputs, or an input that is another
//   channel's output): played through buffers of the guard's own, as JUCE's client would
//   otherwise allocate a copy sized from the block size on the audio thread and write past it;
// - a block size below 1 or beyond maxBlockSize, replaced by the default or held to the maximum;
// - a content scale factor that is not a finite positive number, or outside the editor's range;
// - a program name without a terminator, and a null pointer where an answer is written or a
//   text read.
// Double-precision blocks are played through the single-precision path, so that they sound the
// same; the flags still offer single precision only. No exception leaves any of the callbacks.
// Before an editor opens it sets how the editor joins the host's window (LinuxEditorAttachment).
// Opcodes it has no rule for pass through unchanged.
class GuardedVstEffect
{
public:
    // Puts the checking callbacks on the effect and returns it; null stays null.
    static Vst2::AEffect* guard (Vst2::AEffect* effect);

    static Vst2::VstIntPtr dispatcher (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt);
    static void processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int sampleFrames);
    static void processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int sampleFrames);
    static void setParameter (Vst2::AEffect* effect, int index, float value);
    static float getParameter (Vst2::AEffect* effect, int index);

    // VST 2.4's longest program name, without the terminator (FST's kVstMaxProgNameLen counts it).
    static constexpr int maxProgramNameLength = 24;

    // Frames per block: JUCE's client's own default until a host sets one, and the most JUCE is
    // prepared for whatever a host announces (longer blocks are played in slices).
    static constexpr int defaultBlockSize = 1024;
    static constexpr int maxBlockSize = 16384;

    // The most channels a block may have; the guard's own buffers, for blocks whose channel
    // pointers coincide and for double-precision blocks, hold the plug-in's mono or stereo
    // buses at the longest slice, so that such blocks are sliced as any other.
    static constexpr int maxChannels = 8;
    static constexpr int scratchChannels = 2;

    // The content scale factors that keep the editor's default size within the 450 to 1800
    // pixels wide it supports.
    static constexpr float minContentScale = 0.5f, maxContentScale = 2.0f;
};
