#include "GuardedEditController.h"
#include "GuardedComponent.h"
#include "GuardedPlugView.h"
#include "LiveGuards.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;

namespace
{
bool is (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

// The identifier under which JUCE's controller hands out the reference-counted owner of its
// processor (the same object the component holds).
const TUID juceProcessorOwnerId = INLINE_UID (0x0101ABAB, 0xABCDEF01, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
} // namespace

GuardedEditController::GuardedEditController (Vst::IEditController* controllerToGuard, FIDString classId)
    : controller (controllerToGuard),
      controllerIdentity (interfaceOfController<FUnknown>()),
      controller2 (interfaceOfController<Vst::IEditController2>()),
      connectionPoint (interfaceOfController<Vst::IConnectionPoint>()),
      midiMapping (interfaceOfController<Vst::IMidiMapping>()),
      infoListener (interfaceOfController<Vst::ChannelContext::IInfoListener>()),
      dependent (interfaceOfController<IDependent>())
{
    unitInfo = interfaceOfController<Vst::IUnitInfo>();
    void* own = nullptr;
    if (classId != nullptr && controller->queryInterface (classId, &own) == kResultOk && own != nullptr)
    {
        juceController = own;
        controller->release();
    }
    LiveGuards<GuardedEditController>::instance().add (this);
}

GuardedEditController::~GuardedEditController()
{
    LiveGuards<GuardedEditController>::instance().remove (this);
    controller->release();
}

// The interfaces share the controller's one reference count; the guard's own reference keeps them.
template <typename Interface>
Interface* GuardedEditController::interfaceOfController()
{
    void* obj = nullptr;
    if (controller->queryInterface (Interface::iid, &obj) != kResultOk || obj == nullptr)
        return nullptr;
    auto* found = static_cast<Interface*> (obj);
    found->release();
    return found;
}

Vst::IConnectionPoint* GuardedEditController::guardedConnectionOf (Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return nullptr;
    return LiveGuards<GuardedEditController>::instance().take (
        [other] (GuardedEditController& guard) { return static_cast<Vst::IConnectionPoint*> (&guard) == other; },
        [] (GuardedEditController& guard)
        {
            if (guard.connectionPoint != nullptr)
                guard.connectionPoint->addRef();
            return guard.connectionPoint;
        });
}

IPtr<FUnknown> GuardedEditController::juceControllerAt (int64 address)
{
    if (address == 0)
        return {};
    return LiveGuards<GuardedEditController>::instance().take (
        [address] (GuardedEditController& guard) { return guard.juceController != nullptr && (int64) (intptr_t) guard.juceController == address; },
        [] (GuardedEditController& guard) { return IPtr<FUnknown> (guard.controllerIdentity); });
}

tresult PLUGIN_API GuardedEditController::queryInterface (const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    const auto answer = [this, obj] (auto* face)
    {
        addRef();
        *obj = face;
        return kResultOk;
    };

    if (is (interfaceId, FUnknown::iid) || is (interfaceId, IPluginBase::iid) || is (interfaceId, Vst::IEditController::iid))
        return answer (static_cast<Vst::IEditController*> (this));
    if (is (interfaceId, Vst::IEditController2::iid) && controller2 != nullptr)
        return answer (static_cast<Vst::IEditController2*> (this));
    if (is (interfaceId, Vst::IConnectionPoint::iid) && connectionPoint != nullptr)
        return answer (static_cast<Vst::IConnectionPoint*> (this));
    if (is (interfaceId, Vst::IMidiMapping::iid) && midiMapping != nullptr)
        return answer (static_cast<Vst::IMidiMapping*> (this));
    if (is (interfaceId, Vst::IUnitInfo::iid) && unitInfo != nullptr)
        return answer (static_cast<Vst::IUnitInfo*> (this));
    if (is (interfaceId, Vst::ChannelContext::IInfoListener::iid) && infoListener != nullptr)
        return answer (static_cast<Vst::ChannelContext::IInfoListener*> (this));
    if (is (interfaceId, IDependent::iid) && dependent != nullptr)
        return answer (static_cast<IDependent*> (this));

    // Anything else JUCE's client answers is an object of its own, never the controller itself,
    // which it also hands out under its class identifier and as the SDK's base object.
    *obj = nullptr;
    const auto result = controller->queryInterface (interfaceId, obj);
    if (result == kResultOk && *obj != nullptr)
    {
        const void* own[] = { controller, controllerIdentity, controller2, connectionPoint, midiMapping,
                              unitInfo, infoListener, dependent, juceController };
        if (std::find (std::begin (own), std::end (own), *obj) != std::end (own))
        {
            static_cast<FUnknown*> (*obj)->release();
            *obj = nullptr;
            return kNoInterface;
        }
    }
    return result;
}

uint32 PLUGIN_API GuardedEditController::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API GuardedEditController::release()
{
    const auto count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

tresult PLUGIN_API GuardedEditController::initialize (FUnknown* context) { return controller->initialize (context); }
tresult PLUGIN_API GuardedEditController::terminate() { return controller->terminate(); }
tresult PLUGIN_API GuardedEditController::setComponentState (IBStream* state) { return controller->setComponentState (state); }
tresult PLUGIN_API GuardedEditController::setState (IBStream* state) { return controller->setState (state); }
tresult PLUGIN_API GuardedEditController::getState (IBStream* state) { return controller->getState (state); }
int32 PLUGIN_API GuardedEditController::getParameterCount() { return controller->getParameterCount(); }

tresult PLUGIN_API GuardedEditController::getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= controller->getParameterCount())
        return kInvalidArgument;
    return controller->getParameterInfo (paramIndex, info);
}

tresult PLUGIN_API GuardedEditController::getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string)
{
    return controller->getParamStringByValue (id, valueNormalized, string);
}

tresult PLUGIN_API GuardedEditController::getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized)
{
    return controller->getParamValueByString (id, string, valueNormalized);
}

Vst::ParamValue PLUGIN_API GuardedEditController::normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    return controller->normalizedParamToPlain (id, valueNormalized);
}

Vst::ParamValue PLUGIN_API GuardedEditController::plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue)
{
    return controller->plainParamToNormalized (id, plainValue);
}

Vst::ParamValue PLUGIN_API GuardedEditController::getParamNormalized (Vst::ParamID id) { return controller->getParamNormalized (id); }

tresult PLUGIN_API GuardedEditController::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    // JUCE's parameters keep a NaN and hand it back to the host, while the processor's keep
    // their value; an infinity is a value at an end.
    if (std::isnan (value))
        return kInvalidArgument;
    return controller->setParamNormalized (id, std::clamp (value, 0.0, 1.0));
}

tresult PLUGIN_API GuardedEditController::setComponentHandler (Vst::IComponentHandler* handler)
{
    return controller->setComponentHandler (handler);
}

IPlugView* PLUGIN_API GuardedEditController::createView (FIDString name)
{
    // The processor's owner first: the view is made for the processor installed now.
    void* processorOwner = nullptr;
    if (controller->queryInterface (juceProcessorOwnerId, &processorOwner) != kResultOk)
        processorOwner = nullptr;

    auto* view = controller->createView (name);
    if (view == nullptr)
    {
        if (processorOwner != nullptr)
            static_cast<FUnknown*> (processorOwner)->release();
        return nullptr;
    }
    return new GuardedPlugView (view, static_cast<FUnknown*> (processorOwner));
}

tresult PLUGIN_API GuardedEditController::setKnobMode (Vst::KnobMode mode)
{
    return controller2 != nullptr ? controller2->setKnobMode (mode) : kNotImplemented;
}

tresult PLUGIN_API GuardedEditController::openHelp (TBool onlyCheck)
{
    return controller2 != nullptr ? controller2->openHelp (onlyCheck) : kNotImplemented;
}

tresult PLUGIN_API GuardedEditController::openAboutBox (TBool onlyCheck)
{
    return controller2 != nullptr ? controller2->openAboutBox (onlyCheck) : kNotImplemented;
}

// JUCE's controller finds the processor by asking the other side, so a guarded component is
// unwrapped to JUCE's (GuardSupport::JuceConnection).
tresult PLUGIN_API GuardedEditController::connect (Vst::IConnectionPoint* other)
{
    if (connectionPoint == nullptr)
        return kNotImplemented;
    return connection.connect (*connectionPoint, other, GuardedComponent::guardedConnectionOf);
}

tresult PLUGIN_API GuardedEditController::disconnect (Vst::IConnectionPoint* other)
{
    if (connectionPoint == nullptr)
        return kNotImplemented;
    return connection.disconnect (*connectionPoint, other);
}

tresult PLUGIN_API GuardedEditController::notify (Vst::IMessage* message)
{
    if (connectionPoint == nullptr)
        return kNotImplemented;

    // The SDK's controller reads the attributes of a text message without asking for them.
    if (message != nullptr && message->getAttributes() == nullptr)
        return kResultFalse;
    return connectionPoint->notify (message);
}

tresult PLUGIN_API GuardedEditController::getMidiControllerAssignment (int32 busIndex, int16 channel, Vst::CtrlNumber midiControllerNumber,
                                                                       Vst::ParamID& id)
{
    return midiMapping != nullptr ? midiMapping->getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id) : kNotImplemented;
}

tresult PLUGIN_API GuardedEditController::setChannelContextInfos (Vst::IAttributeList* list)
{
    return infoListener != nullptr ? infoListener->setChannelContextInfos (list) : kNotImplemented;
}

void PLUGIN_API GuardedEditController::update (FUnknown* changedUnknown, int32 message)
{
    if (dependent != nullptr)
        dependent->update (changedUnknown, message);
}
