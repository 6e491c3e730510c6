/*
 * Loads a plug-in binary through a process-wide JUCE format manager and lets the host work with
 * it. It can describe the plug-in, probe the channel layouts it accepts and set its parameters or
 * state. It renders audio through it and makes, reads, compares and writes test audio. A
 * ChannelLayout names one input and one output bus set; render applies it and returns nothing if
 * the plug-in refuses. render prepares the plug-in and releases its resources itself, so parameter
 * and state changes made before it are in force for the whole render.
 */
#include "PluginHost.h"
#include "Vst2ProgramFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvane2host
{

// On an unknown name, result is left as it was and false is returned; the name itself is kept as
// the layout's name.
bool ChannelLayout::fromName (const juce::String& name, ChannelLayout& result)
{
    if (name == "mono")
        result = { name, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() };
    else if (name == "mono-stereo")
        result = { name, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    else if (name == "stereo")
        result = { name, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    else
        return false;

    return true;
}

// Exactly one input bus and one output bus, in that order.
juce::AudioProcessor::BusesLayout ChannelLayout::toBusesLayout() const
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

namespace
{
// Deleted when JUCE shuts down, before JUCE's leak detector counts the formats it owns.
struct FormatManager final : juce::AudioPluginFormatManager, juce::DeletedAtShutdown
{
    FormatManager() { addDefaultFormats(); }
    // Clears the singleton pointer when DeletedAtShutdown deletes the object, so a later
    // getInstance does not return a dead pointer.
    ~FormatManager() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FormatManager)
};

JUCE_IMPLEMENT_SINGLETON (FormatManager)
} // namespace

juce::AudioPluginFormatManager& getFormatManager()
{
    return *FormatManager::getInstance();
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& binary, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    auto& manager = getFormatManager();

    // Each format that might hold the file is tried in turn, and the first instance created is
    // returned.
    for (auto* format : manager.getFormats())
    {
        if (! format->fileMightContainThisPluginType (binary.getFullPathName()))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, binary.getFullPathName());

        if (found.isEmpty())
            continue;

        // Only the first plug-in type found in the file is tried; a failure message left in error
        // by one format can be overwritten by the next.
        auto instance = manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);

        if (instance != nullptr)
            return instance;
    }

    // The generic message is used only when no format wrote an error of its own.
    if (error.isEmpty())
        error = "No plug-in found in " + binary.getFullPathName();

    return {};
}

juce::Array<std::pair<ChannelLayout, bool>> probeLayouts (juce::AudioPluginInstance& plugin)
{
    using Set = juce::AudioChannelSet;
    // Five sets give 25 input/output pairs, including disabled on either side.
    const std::pair<const char*, Set> sets[] = { { "disabled", Set::disabled() }, { "mono", Set::mono() },
                                                 { "stereo", Set::stereo() },     { "LCR", Set::createLCR() },
                                                 { "5.1", Set::create5point1() } };
    juce::Array<std::pair<ChannelLayout, bool>> result;

    for (auto& in : sets)
        for (auto& out : sets)
        {
            ChannelLayout candidate { juce::String (in.first) + " > " + out.first, in.second, out.second };
            bool accepted = false;

            // The two format-specific checks decide when either one returns true; only when both
            // return false is JUCE's own layout check asked.
            if (! vst3AcceptsLayout (plugin, candidate, accepted) && ! vst2AcceptsLayout (plugin, candidate, accepted))
                accepted = plugin.checkBusesLayoutSupported (candidate.toBusesLayout());

            result.add ({ candidate, accepted });
        }

    return result;
}

juce::String describePlugin (juce::AudioPluginInstance& plugin)
{
    const auto desc = plugin.getPluginDescription();
    juce::String text;
    text << "name: " << desc.name << "\n"
         << "vendor: " << desc.manufacturerName << "\n"
         << "version: " << desc.version << "\n"
         << "format: " << desc.pluginFormatName << "\n"
         << "category: " << desc.category << "\n"
         << "unique id: 0x" << juce::String::toHexString (desc.uniqueId) << "\n"
         << "accepts midi: " << (plugin.acceptsMidi() ? "yes" : "no") << "\n"
         << "produces midi: " << (plugin.producesMidi() ? "yes" : "no") << "\n"
         << "tail seconds: " << plugin.getTailLengthSeconds() << "\n"
         << "latency samples: " << plugin.getLatencySamples() << "\n"
         << "has editor: " << (plugin.hasEditor() ? "yes" : "no") << "\n";

    text << "programs: " << plugin.getNumPrograms() << "\n";
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        text << "  " << i << ": \"" << plugin.getProgramName (i) << "\"\n";

    const auto& params = plugin.getParameters();
    text << "parameters: " << params.size() << "\n";
    for (auto* p : params)
    {
        juce::String id;
        // Parameters that are not hosted parameters are listed with an empty id.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = hosted->getParameterID();

        text << "  " << p->getParameterIndex() << "  id " << id << "  \"" << p->getName (64) << "\""
             << "  default " << juce::String (p->getDefaultValue(), 6) << "  value " << juce::String (p->getValue(), 6)
             << "  text \"" << p->getCurrentValueAsText() << "\"\n";
    }

    text << "accepted layouts:";
    // Every call probes all 25 layouts again; only the accepted ones are printed.
    for (auto& [layout, accepted] : probeLayouts (plugin))
        if (accepted)
            text << " [" << layout.name << "]";
    text << "\n";

    return text;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const ChannelLayout& layout, double sampleRate, int blockSize)
{
    if (! plugin.setBusesLayout (layout.toBusesLayout()))
        return {};

    const int ins = layout.input.size(), outs = layout.output.size();
    const int numSamples = input.getNumSamples();
    // The block holds the larger channel count, because the plug-in processes in place and reads
    // its input and writes its output in the same buffer.
    const int channels = juce::jmax (ins, outs);

    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::AudioBuffer<float> output (outs, numSamples);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - start);
        // The last block may be shorter: 1000 samples at blockSize 256 give 256, 256, 256 and 232.
        // Shrinking here keeps the allocation, and the block is cleared so unused channels start
        // silent.
        block.setSize (channels, n, false, false, true);
        block.clear();

        // Input channels beyond those of the source reuse its last channel, so a mono file fed to
        // a stereo input fills both channels.
        for (int ch = 0; ch < ins; ++ch)
            block.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, n);

        // No MIDI goes in, and any MIDI the plug-in writes is dropped before the next block.
        midi.clear();
        plugin.processBlock (block, midi);

        // Only the first outs channels of the block are taken as output.
        for (int ch = 0; ch < outs; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    plugin.releaseResources();
    return output;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // Matching is exact on the hosted parameter ID; the first match wins, and parameters without
    // an ID are never found.
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == id)
                return p;

    return nullptr;
}

bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& id, float normalisedValue)
{
    auto* p = findParameter (plugin, id);

    if (p == nullptr)
        return false;

    // The value is clamped first, so 1.3 is sent as 1.0 and -0.2 as 0.0.
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    return true;
}

bool setParameterFromText (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text)
{
    auto* p = findParameter (plugin, id);
    // The text is turned into a normalised value by the parameter itself, then clamped by
    // setParameter.
    return p != nullptr && setParameter (plugin, id, p->getValueForText (text));
}

bool restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    // The format name "VST" marks a VST2 plug-in; its state is checked against the current
    // program, and refused without being applied when vst2ProgramFileFits says it does not fit.
    if (plugin.getPluginDescription().pluginFormatName == "VST"
        && ! vst2ProgramFileFits (state.getData(), state.getSize(), plugin.getCurrentProgram()))
        return false;

    plugin.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

bool applyPresetDocument (juce::AudioPluginInstance& plugin, const juce::File& presetFile)
{
    auto xml = juce::parseXML (presetFile);

    if (xml == nullptr)
        return false;

    // Each Param element's Index attribute becomes the parameter ID and its Value attribute the
    // normalised value. Unknown IDs are skipped silently, so true only means the XML parsed.
    for (auto* param : xml->getChildWithTagNameIterator ("Param"))
        setParameter (plugin, juce::String (param->getIntAttribute ("Index")), (float) param->getDoubleAttribute ("Value"));

    return true;
}

bool makeSignal (const juce::String& kind, double sampleRate, int numSamples, int numChannels,
                 juce::AudioBuffer<float>& result)
{
    result.setSize (numChannels, numSamples);
    result.clear();
    juce::Random random (0x4856); // fixed seed: renders must be repeatable

    if (kind == "silence")
        return true;

    if (kind == "impulse")
    {
        // The numSamples guard keeps a zero-length buffer from being written.
        for (int ch = 0; ch < numChannels && numSamples > 0; ++ch)
            result.setSample (ch, 0, 1.0f);
        return true;
    }

    if (kind == "noise")
    {
        // nextFloat gives [0, 1), so samples lie in [-0.5, 0.5). Channels draw from one sequence
        // sample by sample, so the channel count changes each channel's noise.
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                result.setSample (ch, i, random.nextFloat() * 1.0f - 0.5f);
        return true;
    }

    if (kind == "sine")
    {
        // A 440 Hz tone at half scale, the same on every channel.
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                result.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate));
        return true;
    }

    if (kind == "demo")
    {
        // A few plucked notes and snare-like noise bursts in the first two seconds, then silence
        // so the tail can be heard.
        const double notes[] = { 220.0, 277.18, 329.63, 440.0 };
        for (int n = 0; n < 4; ++n)
        {
            // Notes start 0.45 s apart: at 48000 Hz, at samples 0, 21600, 43200 and 64800. Each
            // lasts 0.4 s, so notes never overlap, and everything is cut at numSamples.
            const int onset = (int) (n * 0.45 * sampleRate);
            for (int i = onset; i < juce::jmin (numSamples, onset + (int) (0.4 * sampleRate)); ++i)
            {
                const double t = (i - onset) / sampleRate;
                const float v = (float) (0.4 * std::exp (-t * 9.0) * std::sin (juce::MathConstants<double>::twoPi * notes[n] * t));
                for (int ch = 0; ch < numChannels; ++ch)
                    result.addSample (ch, i, v);
            }

            // Each burst starts 0.22 s into its note and lasts 0.08 s, so it is summed over that
            // note by addSample.
            const int burst = onset + (int) (0.22 * sampleRate);
            for (int i = burst; i < juce::jmin (numSamples, burst + (int) (0.08 * sampleRate)); ++i)
            {
                const double t = (i - burst) / sampleRate;
                const float v = (float) (0.3 * std::exp (-t * 40.0)) * (random.nextFloat() * 2.0f - 1.0f);
                for (int ch = 0; ch < numChannels; ++ch)
                    result.addSample (ch, i, v);
            }
        }
        return true;
    }

    // An unknown kind returns false, but result has still been resized and cleared.
    return false;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& result, double& sampleRate)
{
    juce::WavAudioFormat wav;
    // The stream is released to the reader, which deletes it even when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    // Longer files are refused because the buffer's sample count is an int.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    result.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&result, 0, (int) reader->lengthInSamples, 0, true, true);
}

bool compareAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, AudioDifference& result)
{
    // Result is zeroed first, so a shape mismatch returns false with all fields at zero.
    result = {};
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        const auto* x = a.getReadPointer (ch);
        const auto* y = b.getReadPointer (ch);

        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            // NaN on one side only counts as the widest difference.
            const float d = std::isnan (x[i]) != std::isnan (y[i]) ? std::numeric_limits<float>::infinity()
                                                                 : std::abs (x[i] - y[i]);
            // NaN on both sides gives a NaN difference, which std::max leaves out, so it counts as
            // equal.
            result.largest = std::max (result.largest, d);
            result.peak = std::max ({ result.peak, std::abs (x[i]), std::abs (y[i]) });
        }
    }

    if (result.largest > 0.0f)
    {
        // step is the gap between peak and the next float toward zero. For a peak of 1.0 it is
        // 2^-24, about 5.96e-8, so a largest difference of 1.19e-7 is 2 steps. A zero step gives
        // infinity.
        const float step = result.peak - std::nextafter (result.peak, 0.0f);
        result.steps = step > 0.0f ? (double) result.largest / step : std::numeric_limits<double>::infinity();
    }

    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Deleted first because JUCE's file output stream appends to an existing file.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    // On failure the stream is still owned by the unique_ptr and is freed here.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

} // namespace halvane2host
