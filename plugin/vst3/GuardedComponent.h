#pragma once

#include "Vst3Sdk.h"

#include <atomic>

// Stands in front of JUCE's VST3 audio component and forwards every call to it, except that a
// state the host hands over is read once, checked (Vst3StateCheck) and passed on as exactly the
// bytes checked, or refused. JUCE's own loaders trust the offsets in a state and crash on a few
// hostile bytes before the processor's reader runs.
class GuardedComponent : public Steinberg::Vst::IComponent
{
public:
    // Takes over one reference to the component.
    explicit GuardedComponent (Steinberg::Vst::IComponent* componentToGuard);
    virtual ~GuardedComponent();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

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

private:
    std::atomic<Steinberg::uint32> refCount { 1 };
    Steinberg::Vst::IComponent* component;

    JUCE_DECLARE_NON_COPYABLE (GuardedComponent)
};
