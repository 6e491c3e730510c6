#include "GuardedPluginFactory.h"
#include "GuardedComponent.h"

using namespace Steinberg;

// JUCE's entry point, renamed where JUCE's VST3 client is compiled (plugin/CMakeLists.txt).
extern "C" IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
GuardedPluginFactory* guardedFactory = nullptr;

bool isComponentInterface (FIDString interfaceId)
{
    return FUnknownPrivate::iidEqual (interfaceId, Vst::IComponent::iid) || FUnknownPrivate::iidEqual (interfaceId, IPluginBase::iid)
           || FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid);
}
} // namespace

GuardedPluginFactory::GuardedPluginFactory (IPluginFactory3* juceFactory) : factory (juceFactory) {}

GuardedPluginFactory::~GuardedPluginFactory()
{
    if (guardedFactory == this)
        guardedFactory = nullptr;
    factory->release();
}

tresult PLUGIN_API GuardedPluginFactory::queryInterface (const TUID interfaceId, void** obj)
{
    if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceId, IPluginFactory::iid)
        || FUnknownPrivate::iidEqual (interfaceId, IPluginFactory2::iid) || FUnknownPrivate::iidEqual (interfaceId, IPluginFactory3::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API GuardedPluginFactory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API GuardedPluginFactory::release()
{
    const auto count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

tresult PLUGIN_API GuardedPluginFactory::getFactoryInfo (PFactoryInfo* info) { return factory->getFactoryInfo (info); }
int32 PLUGIN_API GuardedPluginFactory::countClasses() { return factory->countClasses(); }
tresult PLUGIN_API GuardedPluginFactory::getClassInfo (int32 index, PClassInfo* info) { return factory->getClassInfo (index, info); }
tresult PLUGIN_API GuardedPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info) { return factory->getClassInfo2 (index, info); }
tresult PLUGIN_API GuardedPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info) { return factory->getClassInfoUnicode (index, info); }
tresult PLUGIN_API GuardedPluginFactory::setHostContext (FUnknown* context) { return factory->setHostContext (context); }

tresult PLUGIN_API GuardedPluginFactory::createInstance (FIDString cid, FIDString interfaceId, void** obj)
{
    const auto result = factory->createInstance (cid, interfaceId, obj);

    // A host that asks for the audio processor or another interface first gets JUCE's object.
    if (result != kResultOk || obj == nullptr || *obj == nullptr || interfaceId == nullptr || ! isComponentInterface (interfaceId))
        return result;

    auto* created = static_cast<FUnknown*> (*obj);
    void* component = nullptr;
    if (created->queryInterface (Vst::IComponent::iid, &component) != kResultOk || component == nullptr)
        return result; // the edit controller

    created->release();
    *obj = static_cast<Vst::IComponent*> (new GuardedComponent (static_cast<Vst::IComponent*> (component)));
    return kResultOk;
}

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (guardedFactory != nullptr)
    {
        guardedFactory->addRef();
        return guardedFactory;
    }

    auto* juceFactory = juceGetPluginFactory();
    if (juceFactory == nullptr)
        return nullptr;

    void* factory3 = nullptr;
    if (juceFactory->queryInterface (IPluginFactory3::iid, &factory3) != kResultOk || factory3 == nullptr)
        return juceFactory;

    juceFactory->release();
    guardedFactory = new GuardedPluginFactory (static_cast<IPluginFactory3*> (factory3));
    return guardedFactory;
}
