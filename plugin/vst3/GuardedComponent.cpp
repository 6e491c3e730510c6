#include "GuardedComponent.h"
#include "Vst3StateCheck.h"

#include <vector>

using namespace Steinberg;

GuardedComponent::GuardedComponent (Vst::IComponent* componentToGuard) : component (componentToGuard) {}

GuardedComponent::~GuardedComponent()
{
    component->release();
}

tresult PLUGIN_API GuardedComponent::queryInterface (const TUID interfaceId, void** obj)
{
    if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceId, IPluginBase::iid)
        || FUnknownPrivate::iidEqual (interfaceId, Vst::IComponent::iid))
    {
        addRef();
        *obj = static_cast<Vst::IComponent*> (this);
        return kResultOk;
    }

    // Every other interface (audio processor, connection point, unit info) is the component's own.
    return component->queryInterface (interfaceId, obj);
}

uint32 PLUGIN_API GuardedComponent::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API GuardedComponent::release()
{
    const auto count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

tresult PLUGIN_API GuardedComponent::initialize (FUnknown* context) { return component->initialize (context); }
tresult PLUGIN_API GuardedComponent::terminate() { return component->terminate(); }
tresult PLUGIN_API GuardedComponent::getControllerClassId (TUID classId) { return component->getControllerClassId (classId); }
tresult PLUGIN_API GuardedComponent::setIoMode (Vst::IoMode mode) { return component->setIoMode (mode); }

int32 PLUGIN_API GuardedComponent::getBusCount (Vst::MediaType type, Vst::BusDirection dir)
{
    return component->getBusCount (type, dir);
}

tresult PLUGIN_API GuardedComponent::getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus)
{
    return component->getBusInfo (type, dir, index, bus);
}

tresult PLUGIN_API GuardedComponent::getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    return component->getRoutingInfo (inInfo, outInfo);
}

tresult PLUGIN_API GuardedComponent::activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    return component->activateBus (type, dir, index, state);
}

tresult PLUGIN_API GuardedComponent::setActive (TBool state) { return component->setActive (state); }
tresult PLUGIN_API GuardedComponent::getState (IBStream* state) { return component->getState (state); }

tresult PLUGIN_API GuardedComponent::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    if (state->seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return kResultFalse;

    // Read to the end: a stream's own idea of its size cannot be trusted.
    std::vector<char> bytes;
    char buffer[4096];
    for (;;)
    {
        int32 numRead = 0;
        const auto status = state->read (buffer, (int32) sizeof (buffer), &numRead);
        if (numRead <= 0 || numRead > (int32) sizeof (buffer))
            break;
        if (bytes.size() + (size_t) numRead > Vst3StateCheck::kMaxBytes)
            return kResultFalse;
        bytes.insert (bytes.end(), buffer, buffer + numRead);
        if (status != kResultOk)
            break;
    }

    if (! Vst3StateCheck::isSafe (bytes.data(), bytes.size()))
        return kResultFalse;

    MemoryStream checked (bytes.data(), (TSize) bytes.size());
    return component->setState (&checked);
}
