#pragma once

#include "BypassCrossfade.h"
#include "PluginProcessor.h"
#include "ReverbParameterSet.h"

#include "zelsp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The plug-in's audio processor: identity, buses, the eleven tagged parameters, the plate-reverb
// engine and the fields the editor and the presets browser reach directly.
class Halvane2AudioProcessor : public zel::PluginProcessor
{
public:
    Halvane2AudioProcessor();
    ~Halvane2AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    // The host's bypass (JUCE's VST3 bypass parameter, VST2 effSetBypass): the input, reached and
    // left through a crossfade, while the engine goes on running on the input unheard.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void parameterChanged (int tag) override;

    // Called with the process-wide rate lock held (prepareToPlay and processBlock take it).
    void updateSampleRate();
    // The same block through the plain per-sample path over the same objects: the yardstick that
    // processBlock's fused path must match bit for bit (tests and benchmarks use it).
    void processBlockReference (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    // Presets and state (the preset document, its one-line text and the state block).
    // A preset the user chose is an edit of theirs: each value reaches the host inside a change
    // gesture. A state the host restores is not: the values are set and told to the host without
    // one, since a host in Touch or Latch mode takes a gesture for the user touching the control.
    enum class ValueSource { user, host };
    void applyPresetXml (const juce::XmlElement& element, ValueSource source = ValueSource::user);
    bool savePresetFile (const juce::File& file);
    void presetToText (juce::String& text);
    void presetFromText (const juce::String& text);
    void presetFromFile (const juce::File& file);
    void setPresetName (const juce::String& newName);
    juce::String getPresetName() const;
    juce::String getFactoryPresetName (int index);
    void loadFactoryPreset (int index);

    // The editor's size as the state stores it.
    struct UiSize
    {
        int width, height;
    };
    UiSize getUiSize() const;
    void setUiSize (int width, int height);

    juce::String presetFileTag; // set once, in the constructor
    std::atomic<bool> ignoreMixOnPresetLoad { false };
    double preparedSampleRate;

    // The plate-reverb engine, in the order it is built and prepared.
    zelsp_dattorro_diffuser inputDiffuser1, inputDiffuser2, inputDiffuser3, inputDiffuser4;
    zelsp_dattorro_diffuser tankDiffuserA, tankDiffuserB;
    zelsp_dattorro_diffuser_modulated modDiffuserA, modDiffuserB;
    zelsp_filter_dattorro_damper damperA, damperB;
    std::unique_ptr<zelsp_delay_multitap> tankDelayA1, tankDelayA2, tankDelayB1, tankDelayB2;
    std::unique_ptr<zelsp_delay> preDelay;
    zelsp_smoother drySmoother, wetSmoother, inputSmoother;
    zelsp_filter_butterworth_fourth_order_low_pass inputLowPass;
    zelsp_filter_hollin_low_shelf lowShelfA, lowShelfB;
    zelsp_filter_hollin_high_shelf highShelfA, highShelfB;
    float decayGain = 0.5f;
    float tankFeedbackA = 0.0f, tankFeedbackB = 0.0f;
    float dryMixGain = 0.708099f, wetMixGain = 0.708099f;

    // Largest absolute input sample after the input gain since the editor last took it.
    std::atomic<float> peakLevelLeft { 0.0f };
    std::atomic<float> peakLevelRight { 0.0f };

private:
    static BusesProperties makeBuses();

    // One parameter value a preset sets, told to the host once the state lock is released.
    struct PresetValue
    {
        int tag;
        float normalisedValue;
    };
    std::vector<PresetValue> applyPresetXmlLocked (const juce::XmlElement& element);
    void announcePresetValues (const std::vector<PresetValue>& values, ValueSource source);
    std::unique_ptr<juce::XmlElement> createPresetElementLocked() const;

    // The state besides the parameter values. Hosts save and restore state on threads of their
    // own while the editor loads presets on the message thread; the lock makes each saved or
    // restored state whole (name, values and size together). Never taken on the audio thread.
    mutable juce::CriticalSection stateLock;
    juce::String presetName;
    int uiWidth = 900;
    int uiHeight = 300;

    void buildEngine();
    void applyParameter (int tag);
    void applyRolloff();
    void holdModulatedDiffusersToTheirLayout (float rate);
    void holdTankDiffusersToTheirLayout();
    void applyPendingParameterChanges();
    // Clears every sample and filter memory of the engine (for a tank found non-finite).
    void clearSignalState();
    float muteFactor (int tag) const;
    struct TankState
    {
        float feedbackA, feedbackB, offset;
    };
    // Where a tank half's seven taps go, in the order the units run (the first delay's taps 0 to
    // 2, the diffuser's taps 1 and 2, the second delay's taps 0 and 1): 0.6 with a sign, into the
    // left or the right wet sum.
    struct TapRoute
    {
        bool toLeft;
        float gain;
    };
    using TankHalfRoutes = std::array<TapRoute, 7>;
    static constexpr TankHalfRoutes tankRoutesA {
        { { false, 0.6f }, { true, -0.6f }, { false, 0.6f }, { true, -0.6f }, { false, -0.6f }, { true, -0.6f }, { false, 0.6f } }
    };
    static constexpr TankHalfRoutes tankRoutesB {
        { { true, 0.6f }, { false, -0.6f }, { true, 0.6f }, { false, -0.6f }, { true, -0.6f }, { false, -0.6f }, { true, 0.6f } }
    };

    // One half of the figure-of-eight tank, in the order its units run.
    struct TankHalf
    {
        zelsp_filter_hollin_low_shelf& lowShelf;
        zelsp_filter_hollin_high_shelf& highShelf;
        zelsp_dattorro_diffuser_modulated& modDiffuser;
        zelsp_delay_multitap& delay1;
        zelsp_filter_dattorro_damper& damper;
        zelsp_dattorro_diffuser& diffuser;
        zelsp_delay_multitap& delay2;
    };
    float runInputChain (float input);
    // The routes are a template argument so that every sign and destination is known when compiled.
    template <const TankHalfRoutes& routes>
    float runTankHalf (const TankHalf& half, float input, float& wetLeft, float& wetRight);
    void runTank (float input, TankState& state, float& wetLeft, float& wetRight);
    // One output channel (right unused) or two.
    template <int numChannels>
    void processSamples (float* left, float* right, int numSamples, TankState& state);
    // The same samples through per-run passes over the same objects (see the engine source);
    // false when the objects are in a state that only the per-sample path handles.
    template <int numChannels>
    void processFused (float* left, float* right, int numSamples, TankState& state);
    bool fusedPathApplies() const;
    void runBlock (juce::AudioBuffer<float>& buffer, bool reference);
    // The engine on a copy of the input, then the crossfade between the two.
    void runBlockCrossfaded (juce::AudioBuffer<float>& buffer);
    std::array<zelsp_block*, 15> diffusersDampersAndDelays();
    std::array<zelsp_block*, 5> inputAndShelfFilters();
    std::array<zelsp_filter_hollin_shelf*, 4> tankShelves();

    // One bit per tag whose new value the engine has not taken yet (see parameterChanged).
    std::atomic<std::uint32_t> pendingParameters { 0 };

    BypassCrossfade bypassCrossfade;
    // The engine's copy of the input while a crossfade or the bypass runs: sized in prepareToPlay,
    // a longer block goes through in slices of this length.
    juce::AudioBuffer<float> bypassScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halvane2AudioProcessor)
};
