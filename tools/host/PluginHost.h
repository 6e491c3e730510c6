#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Hosting of built plug-in binaries through JUCE's plug-in formats, shared by the command-line
// host and the end-to-end tests.
namespace halvane2host
{

// Channel layouts a host can ask for, by name: "mono" (1 in, 1 out), "mono-stereo" (1 in, 2 out),
// "stereo" (2 in, 2 out).
struct ChannelLayout
{
    juce::String name;
    juce::AudioChannelSet input, output;

    static bool fromName (const juce::String& name, ChannelLayout& result);
    juce::AudioProcessor::BusesLayout toBusesLayout() const;
};

juce::AudioPluginFormatManager& getFormatManager();

// Loads the first plug-in found in a binary (a .vst3 bundle or a VST2 shared object).
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& binary, double sampleRate,
                                                       int blockSize, juce::String& error);

// Every candidate layout paired with whether the plug-in accepts it.
juce::Array<std::pair<ChannelLayout, bool>> probeLayouts (juce::AudioPluginInstance& plugin);

// For a VST3 plug-in: sets the speaker arrangement on the plug-in itself and reports whether it
// accepted it. Returns false for other formats.
bool vst3AcceptsLayout (juce::AudioPluginInstance& plugin, const ChannelLayout& layout, bool& accepted);
// The same for a VST2 plug-in, through its speaker arrangement opcode. Returns false for other
// formats and for plug-ins that do not answer it.
bool vst2AcceptsLayout (juce::AudioPluginInstance& plugin, const ChannelLayout& layout, bool& accepted);

// Identity, parameters, programs and accepted layouts as readable text.
juce::String describePlugin (juce::AudioPluginInstance& plugin);

// Processes input (one or two channels) in blocks of blockSize and returns the output channels.
// Returns an empty buffer when the plug-in refuses the layout.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const ChannelLayout& layout, double sampleRate, int blockSize);

// Sets the parameter whose ID is id to a normalised value, as a host does for automation.
bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& id, float normalisedValue);
// Reads a typed text the way a host turns it into a value, then sets the parameter.
bool setParameterFromText (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text);
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id);

// Hands a saved state to the plug-in as a host restoring a project does. A VST2 program or bank
// file whose counts its size does not hold is refused (false) before JUCE's hosting reads it.
bool restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// Applies a preset document's Param elements (Index, normalised Value) as host parameter changes.
bool applyPresetDocument (juce::AudioPluginInstance& plugin, const juce::File& presetFile);

// Test signals, deterministic: "impulse", "noise", "sine", "silence", "demo".
bool makeSignal (const juce::String& kind, double sampleRate, int numSamples, int numChannels,
                 juce::AudioBuffer<float>& result);

// How far apart two renders are: the largest absolute sample difference, and that difference in
// float steps at the louder render's peak (the spacing of floats just below the peak).
struct AudioDifference
{
    float largest = 0.0f, peak = 0.0f;
    double steps = 0.0;
};

// Returns false when the two differ in channel count or length.
bool compareAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, AudioDifference& result);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& result, double& sampleRate);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace halvane2host
