#pragma once

#include "ForwardedUnitInfo.h"
#include "GuardSupport.h"
#include "Vst3Sdk.h"

#include <atomic>

// Stands in front of JUCE's VST3 audio component and answers for every interface it has, so that
// a host never reaches JUCE's object by another way. Calls go on to JUCE's object, except where a
// host can hand over what JUCE's client does not check:
// - a state is read once, checked (Vst3StateCheck) and passed on as exactly the bytes checked, or
//   refused; JUCE's loaders trust the offsets in a state and crash on a few hostile bytes;
// - a block longer than the maximum the host announced is processed in slices of that maximum,
//   as JUCE's client copies every block into buffers of that size; JUCE's client is set up for
//   at most kMaxSamplesPerBlock, whatever the host announces;
// - a block with a negative length, a bus list missing where its count says there are buses, or a
//   bus of fewer than no channels is refused, with nothing processed;
// - results that JUCE's client reports as success where nothing, or only part, was done;
// - an exception of JUCE's code, which ends in the guard as kInternalError (or 0 for a count).
class GuardedComponent : public Steinberg::Vst::IComponent,
                         public Steinberg::Vst::IAudioProcessor,
                         public ForwardedUnitInfo,
                         public Steinberg::Vst::IConnectionPoint,
                         public Steinberg::Vst::IProcessContextRequirements
{
public:
    // Takes over one reference to JUCE's component.
    explicit GuardedComponent (Steinberg::Vst::IComponent* componentToGuard);
    virtual ~GuardedComponent();

    // JUCE's connection point behind this guard (GuardSupport::juceConnectionBehind).
    Steinberg::Vst::IConnectionPoint* juceConnectionPoint() const { return connectionPoint; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase, IComponent
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arrangement) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;


    // IConnectionPoint
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    // IProcessContextRequirements
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

    // Frames a block: the most JUCE's client is set up for (its buffers take the channels times
    // this many samples), as in the VST2 build.
    static constexpr Steinberg::int32 kMaxSamplesPerBlock = 16384;

private:
    Steinberg::tresult processInSlices (Steinberg::Vst::ProcessData& data, Steinberg::int32 maxSamples);

    GuardSupport::ReferenceCount references;
    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IAudioProcessor* audioProcessor;
    Steinberg::Vst::IConnectionPoint* connectionPoint;
    Steinberg::Vst::IProcessContextRequirements* contextRequirements;

    // What JUCE's client sized its buffers for: its own default until the host sets one up.
    std::atomic<Steinberg::int32> maxSamplesPerBlock { 1024 };
    std::atomic<Steinberg::int32> sampleSize { Steinberg::Vst::kSample32 };
    GuardSupport::JuceConnection connection;

    JUCE_DECLARE_NON_COPYABLE (GuardedComponent)
};
