#include "GuardedPluginFactory.h"
#include "GuardedComponent.h"

using namespace Steinberg;

// JUCE's entry point, renamed where JUCE's VST3 client is compiled (plugin/CMakeLists.txt).
extern "C" IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
GuardedPluginFactory* guardedFactory = nullptr;

bool isComponentInterface (FIDString iid)
{
    return FUnknownPrivate::iidEqual (iid, Vst::IComponent::iid) || FUnknownPrivate::iidEqual (iid, IPluginBase::iid)
           || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
}
} // namespace

GuardedPluginFactory::GuardedPluginFactory (IPluginFactory3* juceFactory) : factory (juceFactory) {}

GuardedPluginFactory::~GuardedPluginFactory()
{
    if (guardedFactory == this)
        guardedFactory = nullptr;
    factory->release();
}

tresult PLUGIN_API GuardedPluginFactory::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPluginFactory::iid)
        || FUnknownPrivate::iidEqual (iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual (iid, IPluginFactory3::iid))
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

tresult PLUGIN_API GuardedPluginFactory::createInstance (FIDString cid, FIDString iid, void** obj)
{
    const auto result = factory->createInstance (cid, iid, obj);

    // A host that asks for the audio processor or another interface first gets JUCE's object.
    if (result != kResultOk || obj == nullptr || *obj == nullptr || iid == nullptr || ! isComponentInterface (iid))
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
