/*
 * Sets up the processor's identity, its buses and the layouts it accepts, and its parameters. The
 * constructor builds the engine first, then registers the eleven tagged parameters, marks every
 * tag pending and maps them all at once, so the engine holds the defaults before any host call.
 * MIDI is neither taken nor made. Only one program exists: its index is always 0, and setting or
 * renaming it does nothing.
 */
#include "Halvane2AudioProcessor.h"
#include "Halvane2AudioProcessorEditor.h"

juce::AudioProcessor::BusesProperties Halvane2AudioProcessor::makeBuses()
{
    return juce::AudioProcessor::BusesProperties()
        .withInput ("In", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Out", juce::AudioChannelSet::stereo(), true);
}

Halvane2AudioProcessor::Halvane2AudioProcessor()
    : zel::PluginProcessor (makeBuses())
{
    presetFileTag = "Halvane2PresetFile";
    preparedSampleRate = 100.0; // matches no host rate, so the first preparation always runs
    presetName = "Default";
    // buildEngine creates the delays that applyParameter dereferences and sets the construction
    // lengths that Size rescales, so it has to run before the values are mapped at the end of the
    // constructor.
    buildEngine();

    addTaggedParameter (new zel::FloatParameter (this, kPreDelayTime, "Pre-Delay Time", 0.0f, 200.0f, 0.0f));
    addTaggedParameter (new zel::FloatParameter (this, kReverbTime, "Reverb Time", 0.1f, 9.9f, 5.0f));
    addTaggedParameter (new zel::FloatParameter (this, kSize, "Size", 1.0f, 99.0f, 50.0f));
    // Switches and toggles read their values as the engine does (tables by truncation, mutes above
    // half), so the host's text and the panel show what plays.
    using Reading = zel::IntegerParameter::Reading;
    addTaggedParameter (new zel::IntegerParameter (this, kLowContour, "Low Contour", 2, 1, kLowContourLabels, Reading::truncated));
    addTaggedParameter (new zel::IntegerParameter (this, kHighContour, "High Contour", 2, 2, kHighContourLabels, Reading::truncated));
    addTaggedParameter (new zel::IntegerParameter (this, kRolloff, "Rolloff", 2, 0, kLowMedHighLabels, Reading::truncated));
    addTaggedParameter (new zel::IntegerParameter (this, kDiffusion, "Diffusion", 2, 0, kLowMedHighLabels, Reading::truncated));
    addTaggedParameter (new zel::GainParameter (this, kInputLevel, "Input Level", -60.0f, 3.0f, 0.0f));
    addTaggedParameter (new zel::PercentParameter (this, kOutputMix, "Output Mix", 0.0f, 100.0f, 50.0f));
    addTaggedParameter (new zel::IntegerParameter (this, kInputMute, "Input Mute", 1, 0, kOffOnLabels, Reading::aboveHalf));
    addTaggedParameter (new zel::IntegerParameter (this, kReverbStop, "Reverb Stop", 1, 0, kOffOnLabels, Reading::aboveHalf));

    // Each call only sets that tag's bit in pendingParameters, so all the mapping happens in the
    // single pass below; for example, Size's default of 50 gives h = (49 / 98 * 2.25 + 0.25) * 2.4
    // + 0.1 = 3.4 for the tank lengths.
    for (int tag = 0; tag < kNumParameters; ++tag)
        parameterChanged (tag);

    // No other thread knows the processor yet, so the engine can take the defaults at once.
    applyPendingParameterChanges();
}

Halvane2AudioProcessor::~Halvane2AudioProcessor()
{
    detachEditor(); // before the engine and the preset name go
}

const juce::String Halvane2AudioProcessor::getName() const { return "Halvane2"; }

double Halvane2AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool Halvane2AudioProcessor::acceptsMidi() const { return false; }
bool Halvane2AudioProcessor::producesMidi() const { return false; }
bool Halvane2AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* Halvane2AudioProcessor::createEditor()
{
    return new Halvane2AudioProcessorEditor (*this);
}

bool Halvane2AudioProcessor::hasEditor() const { return true; }
int Halvane2AudioProcessor::getNumPrograms() { return 1; }
int Halvane2AudioProcessor::getCurrentProgram() { return 0; }
void Halvane2AudioProcessor::setCurrentProgram (int) {}
const juce::String Halvane2AudioProcessor::getProgramName (int) { return {}; }
void Halvane2AudioProcessor::changeProgramName (int, const juce::String&) {}

bool Halvane2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // getMainInputChannelSet is empty for a missing or disabled bus.
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // A mono input may feed a mono or a stereo output; with a stereo output, processing copies the
    // single input channel to the right side before the engine runs.
    if (in == juce::AudioChannelSet::mono())
        return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();

    // Any other pair is refused unless both sides are stereo, which includes a stereo input with a
    // mono output and a missing bus on either side.
    return in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo();
}

// The factory JUCE's wrappers call for each new plug-in instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Halvane2AudioProcessor(); }
