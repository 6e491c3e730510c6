#pragma once

#include "ForwardedUnitInfo.h"
#include "GuardSupport.h"
#include "Vst3Sdk.h"

#include <atomic>

// Stands in front of JUCE's VST3 edit controller and answers for every interface it has, as
// GuardedComponent does for the component. Calls go on to JUCE's object, except parameter indexes
// outside its list (JUCE's list throws across the interface) and values that are not numbers.
class GuardedEditController : public Steinberg::Vst::IEditController,
                              public Steinberg::Vst::IEditController2,
                              public Steinberg::Vst::IConnectionPoint,
                              public Steinberg::Vst::IMidiMapping,
                              public ForwardedUnitInfo,
                              public Steinberg::Vst::ChannelContext::IInfoListener,
                              public Steinberg::IDependent
{
public:
    // Takes over one reference to JUCE's controller, created for this class identifier.
    GuardedEditController (Steinberg::Vst::IEditController* controllerToGuard, Steinberg::FIDString classId);
    virtual ~GuardedEditController();

    // JUCE's connection point behind this guard (GuardSupport::juceConnectionBehind).
    Steinberg::Vst::IConnectionPoint* juceConnectionPoint() const { return connectionPoint; }

    // The JUCE controller of a live guard at the address JUCE's client sends in its messages, with
    // a reference that keeps it while the caller uses it; nullptr for any other number.
    static Steinberg::IPtr<Steinberg::FUnknown> juceControllerAt (Steinberg::int64 address);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase, IEditController
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                         Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

    // IEditController2
    Steinberg::tresult PLUGIN_API setKnobMode (Steinberg::Vst::KnobMode mode) override;
    Steinberg::tresult PLUGIN_API openHelp (Steinberg::TBool onlyCheck) override;
    Steinberg::tresult PLUGIN_API openAboutBox (Steinberg::TBool onlyCheck) override;

    // IConnectionPoint
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment (Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                               Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                               Steinberg::Vst::ParamID& id) override;


    // IInfoListener
    Steinberg::tresult PLUGIN_API setChannelContextInfos (Steinberg::Vst::IAttributeList* list) override;

    // IDependent
    void PLUGIN_API update (Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

private:
    Steinberg::tresult answerInterface (const Steinberg::TUID interfaceId, void** obj);

    GuardSupport::ReferenceCount references;
    Steinberg::Vst::IEditController* controller;
    Steinberg::FUnknown* controllerIdentity;
    Steinberg::Vst::IEditController2* controller2;
    Steinberg::Vst::IConnectionPoint* connectionPoint;
    Steinberg::Vst::IMidiMapping* midiMapping;
    Steinberg::Vst::ChannelContext::IInfoListener* infoListener;
    Steinberg::IDependent* dependent;
    // The object itself, as JUCE's client answers for its class identifier and names it in messages.
    Steinberg::FUnknown* juceController;
    GuardSupport::JuceConnection connection;

    JUCE_DECLARE_NON_COPYABLE (GuardedEditController)
};
