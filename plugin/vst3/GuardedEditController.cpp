/*
 * Stands in front of JUCE's VST3 edit controller, passes each call on inside noExceptionOut so
 * that an exception of JUCE's code comes back as `failed`, 0 or a given fallback, and checks a few
 * arguments before JUCE sees them. Every optional interface is looked up once at construction and
 * stays null where JUCE's controller lacks it; each call through it answers kNotImplemented then.
 * Live guards are listed in LiveGuards so that the component guard can turn a number in a message
 * into a held controller through juceControllerAt. Views come back wrapped in GuardedPlugView, and
 * connections unwrap a guarded component on the other side to JUCE's own.
 */
#include "GuardedEditController.h"
#include "GuardedComponent.h"
#include "GuardedPlugView.h"
#include "SharedJuceObjects.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;

using GuardSupport::interfaceOf;
using GuardSupport::noExceptionOut;

namespace
{
// What every tresult call reports when JUCE's code throws.
constexpr tresult failed = kInternalError;
} // namespace

// Holds one reference to JUCE's controller, released once in the destructor. juceController is
// only looked up when a class identifier is given; left null, it keeps juceControllerAt from ever
// matching this guard.
GuardedEditController::GuardedEditController (Vst::IEditController* controllerToGuard, FIDString classId)
    : controller (controllerToGuard),
      controllerIdentity (interfaceOf<FUnknown> (*controller)),
      controller2 (interfaceOf<Vst::IEditController2> (*controller)),
      connectionPoint (interfaceOf<Vst::IConnectionPoint> (*controller)),
      midiMapping (interfaceOf<Vst::IMidiMapping> (*controller)),
      infoListener (interfaceOf<Vst::ChannelContext::IInfoListener> (*controller)),
      dependent (interfaceOf<IDependent> (*controller)),
      juceController (classId != nullptr ? interfaceOf<FUnknown> (*controller, classId) : nullptr)
{
    // The pointer that gates the IUnitInfo entry in answerInterface.
    unitInfo = interfaceOf<Vst::IUnitInfo> (*controller);
    // Listed from here on, so juceControllerAt can find this guard.
    LiveGuards<GuardedEditController>::instance().add (this);
}

GuardedEditController::~GuardedEditController()
{
    // Taken off the list before the release below, so juceControllerAt cannot hand out a
    // controller whose guard is ending.
    LiveGuards<GuardedEditController>::instance().remove (this);
    // Released once whatever it throws: the guard's reference is gone either way.
    noExceptionOut (0u, [this] { return controller->release(); });
}

// Matches a number against the address of each live guard's JUCE controller, and answers a new
// reference to that guard's controller identity, so the controller stays alive while the caller
// uses it. The first callback chooses the guard, the second makes the reference.
IPtr<FUnknown> GuardedEditController::juceControllerAt (int64 address)
{
    // Zero answers empty without a walk through the guards.
    if (address == 0)
        return {};
    return LiveGuards<GuardedEditController>::instance().take (
        [address] (GuardedEditController& guard) { return guard.juceController != nullptr && (int64) (intptr_t) guard.juceController == address; },
        [] (GuardedEditController& guard) { return IPtr<FUnknown> (guard.controllerIdentity); });
}

// The controller's interfaces, each where JUCE's controller has it, all under one identity; and
// the processor's owner, an object of JUCE's own. JUCE's controller itself, which JUCE's client
// also hands out under its class identifier and as the SDK's base object, is never answered.
tresult PLUGIN_API GuardedEditController::queryInterface (const TUID interfaceId, void** obj)
{
    // An exception, or any other failure, leaves *obj null, whatever answer may already have
    // written to it.
    const auto answered = noExceptionOut (failed, [&]() -> tresult { return answerInterface (interfaceId, obj); });
    if (answered != kResultOk && obj != nullptr)
        *obj = nullptr;
    return answered;
}

tresult GuardedEditController::answerInterface (const TUID interfaceId, void** obj)
{
    // FUnknown and IPluginBase resolve through the IEditController base, so every base interface
    // answers the same pointer and the guard keeps one identity.
    auto* self = static_cast<Vst::IEditController*> (this);
    const auto answered = GuardSupport::answer (*this,
                                                { { FUnknown::iid, self },
                                                  { IPluginBase::iid, self },
                                                  { Vst::IEditController::iid, self },
                                                  { Vst::IEditController2::iid, controller2 != nullptr ? static_cast<Vst::IEditController2*> (this) : nullptr },
                                                  { Vst::IConnectionPoint::iid, connectionPoint != nullptr ? static_cast<Vst::IConnectionPoint*> (this) : nullptr },
                                                  { Vst::IMidiMapping::iid, midiMapping != nullptr ? static_cast<Vst::IMidiMapping*> (this) : nullptr },
                                                  { Vst::IUnitInfo::iid, unitInfo != nullptr ? static_cast<Vst::IUnitInfo*> (this) : nullptr },
                                                  { Vst::ChannelContext::IInfoListener::iid,
                                                    infoListener != nullptr ? static_cast<Vst::ChannelContext::IInfoListener*> (this) : nullptr },
                                                  { IDependent::iid, dependent != nullptr ? static_cast<IDependent*> (this) : nullptr } },
                                                interfaceId, obj);
    // Only the processor owner's identifier goes on to JUCE's controller; any other identifier
    // left unanswered stays refused, so JUCE's controller itself never escapes.
    if (answered == kResultOk || obj == nullptr || ! GuardSupport::sameId (interfaceId, GuardSupport::juceProcessorOwnerId()))
        return answered;
    // JUCE's controller sets *obj itself on this path.
    return controller->queryInterface (interfaceId, obj);
}

uint32 PLUGIN_API GuardedEditController::addRef() { return references.add(); }
// The guard may hold the last reference to JUCE's component (its connection's).
uint32 PLUGIN_API GuardedEditController::release()
{
    // The guard is deleted inside SharedJuceObjects::end, which also ends what JUCE's instances
    // share once the last of them goes.
    return references.release (this, [] (GuardedEditController* last) { SharedJuceObjects::end ([last] { delete last; return true; }); });
}

tresult PLUGIN_API GuardedEditController::initialize (FUnknown* context)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->initialize (context); });
}

tresult PLUGIN_API GuardedEditController::terminate()
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->terminate(); });
}

tresult PLUGIN_API GuardedEditController::setComponentState (IBStream* state)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->setComponentState (state); });
}

tresult PLUGIN_API GuardedEditController::setState (IBStream* state)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->setState (state); });
}

tresult PLUGIN_API GuardedEditController::getState (IBStream* state)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->getState (state); });
}

int32 PLUGIN_API GuardedEditController::getParameterCount()
{
    return noExceptionOut ((int32) 0, [&]() -> int32 { return controller->getParameterCount(); });
}

tresult PLUGIN_API GuardedEditController::getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        // The count is asked afresh on each call: with 3 parameters, an index of 3 or -1 is
        // refused with kInvalidArgument before JUCE's controller reads its list.
        if (paramIndex < 0 || paramIndex >= controller->getParameterCount())
            return kInvalidArgument;
        return controller->getParameterInfo (paramIndex, info);
    });
}

tresult PLUGIN_API GuardedEditController::getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->getParamStringByValue (id, valueNormalized, string); });
}

tresult PLUGIN_API GuardedEditController::getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->getParamValueByString (id, string, valueNormalized); });
}

// A conversion that fails answers the value it was given: the identity is what a host that reads
// normalized values as plain ones would see anyway.
Vst::ParamValue PLUGIN_API GuardedEditController::normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    // The fallback passed to noExceptionOut is the input value itself.
    return noExceptionOut (valueNormalized, [&]() -> Vst::ParamValue { return controller->normalizedParamToPlain (id, valueNormalized); });
}

Vst::ParamValue PLUGIN_API GuardedEditController::plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue)
{
    return noExceptionOut (plainValue, [&]() -> Vst::ParamValue { return controller->plainParamToNormalized (id, plainValue); });
}

Vst::ParamValue PLUGIN_API GuardedEditController::getParamNormalized (Vst::ParamID id)
{
    // A parameter whose value cannot be read reports 0.0.
    return noExceptionOut ((Vst::ParamValue) 0.0, [&]() -> Vst::ParamValue { return controller->getParamNormalized (id); });
}

tresult PLUGIN_API GuardedEditController::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    // JUCE's parameters keep a NaN and hand it back to the host, while the processor's keep
    // their value; an infinity is a value at an end.
    if (std::isnan (value))
        return kInvalidArgument;
    // Values outside the normalized range are clamped: 1.5 becomes 1.0, negative infinity 0.0.
    return noExceptionOut (failed, [&]() -> tresult { return controller->setParamNormalized (id, std::clamp (value, 0.0, 1.0)); });
}

tresult PLUGIN_API GuardedEditController::setComponentHandler (Vst::IComponentHandler* handler)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller->setComponentHandler (handler); });
}

IPlugView* PLUGIN_API GuardedEditController::createView (FIDString name)
{
    return noExceptionOut ((IPlugView*) nullptr, [&]() -> IPlugView*
    {
        // The processor's owner first: the view is made for the processor installed now.
        IPtr<FUnknown> processorOwner;
        // The owner reference is asked for first; a failed query leaves processorOwner null, and
        // the view guard is given null.
        void* found = nullptr;
        if (controller->queryInterface (GuardSupport::juceProcessorOwnerId(), &found) == kResultOk && found != nullptr)
            processorOwner = owned (static_cast<FUnknown*> (found));

        // owned adopts the reference createView hands back, so the view is released if anything
        // below throws.
        auto view = owned (controller->createView (name));
        if (view == nullptr)
            return nullptr;

        // The guard takes both references only once it is made; until then they are released here.
        auto* guard = new GuardedPlugView (view.get(), processorOwner.get());
        // take gives up both references without releasing them, as the view guard now holds them.
        view.take();
        processorOwner.take();
        return guard;
    });
}

tresult PLUGIN_API GuardedEditController::setKnobMode (Vst::KnobMode mode)
{
    // A controller without IEditController2 answers kNotImplemented, as do the two calls below.
    return noExceptionOut (failed, [&]() -> tresult { return controller2 != nullptr ? controller2->setKnobMode (mode) : kNotImplemented; });
}

tresult PLUGIN_API GuardedEditController::openHelp (TBool onlyCheck)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller2 != nullptr ? controller2->openHelp (onlyCheck) : kNotImplemented; });
}

tresult PLUGIN_API GuardedEditController::openAboutBox (TBool onlyCheck)
{
    return noExceptionOut (failed, [&]() -> tresult { return controller2 != nullptr ? controller2->openAboutBox (onlyCheck) : kNotImplemented; });
}

// JUCE's controller finds the processor by asking the other side, so a guarded component is
// unwrapped to JUCE's (GuardSupport::JuceConnection).
tresult PLUGIN_API GuardedEditController::connect (Vst::IConnectionPoint* other)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        if (connectionPoint == nullptr)
            return kNotImplemented;
        // juceConnectionBehind<GuardedComponent> lets the connection find JUCE's connection point
        // behind a guarded component.
        return connection.connect (*connectionPoint, other, GuardSupport::juceConnectionBehind<GuardedComponent>);
    });
}

tresult PLUGIN_API GuardedEditController::disconnect (Vst::IConnectionPoint* other)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        if (connectionPoint == nullptr)
            return kNotImplemented;
        // The connection may hold the last reference to JUCE's component, whose guard is gone.
        tresult result = failed;
        // result keeps `failed` if the callback is not run.
        SharedJuceObjects::end ([&] {
            result = connection.disconnect (*connectionPoint, other);
            // Here the callback answers false, where release answers true after deleting the
            // guard.
            return false;
        });
        return result;
    });
}

tresult PLUGIN_API GuardedEditController::notify (Vst::IMessage* message)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        // Without JUCE's connection point there is nothing to pass a message to.
        if (connectionPoint == nullptr)
            return kNotImplemented;

        // The SDK's controller reads the attributes of a text message without asking for them.
        if (message != nullptr && message->getAttributes() == nullptr)
            return kResultFalse;
        // A null message goes on unchanged, and its answer is JUCE's.
        return connectionPoint->notify (message);
    });
}

tresult PLUGIN_API GuardedEditController::getMidiControllerAssignment (int32 busIndex, int16 channel, Vst::CtrlNumber midiControllerNumber,
                                                                       Vst::ParamID& id)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        // Without a MIDI mapping, the assignment out parameter is left as the host passed it.
        return midiMapping != nullptr ? midiMapping->getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id) : kNotImplemented;
    });
}

tresult PLUGIN_API GuardedEditController::setChannelContextInfos (Vst::IAttributeList* list)
{
    // The attribute list is passed on unchecked.
    return noExceptionOut (failed, [&]() -> tresult { return infoListener != nullptr ? infoListener->setChannelContextInfos (list) : kNotImplemented; });
}

void PLUGIN_API GuardedEditController::update (FUnknown* changedUnknown, int32 message)
{
    // update answers nothing, so the 0 only gives noExceptionOut a type; an exception is dropped
    // there.
    noExceptionOut (0, [&]
    {
        if (dependent != nullptr)
            dependent->update (changedUnknown, message);
        return 0;
    });
}
