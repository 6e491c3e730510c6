#include "GuardedPluginFactory.h"
#include "GuardedComponent.h"
#include "GuardedEditController.h"

using namespace Steinberg;

// JUCE's entry point, renamed where JUCE's VST3 client is compiled (plugin/CMakeLists.txt).
extern "C" IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
GuardedPluginFactory* guardedFactory = nullptr;
} // namespace

const TUID& GuardSupport::juceProcessorOwnerId()
{
    static const TUID id = INLINE_UID (0x0101ABAB, 0xABCDEF01, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    return id;
}

GuardedPluginFactory::GuardedPluginFactory (IPluginFactory3* juceFactory) : factory (juceFactory) {}

GuardedPluginFactory::~GuardedPluginFactory()
{
    if (guardedFactory == this)
        guardedFactory = nullptr;
    factory->release();
}

tresult PLUGIN_API GuardedPluginFactory::queryInterface (const TUID interfaceId, void** obj)
{
    auto* self = static_cast<IPluginFactory3*> (this);
    return GuardSupport::answer (*this,
                                 { { FUnknown::iid, self }, { IPluginFactory::iid, self }, { IPluginFactory2::iid, self }, { IPluginFactory3::iid, self } },
                                 interfaceId, obj);
}

uint32 PLUGIN_API GuardedPluginFactory::addRef() { return references.add(); }
uint32 PLUGIN_API GuardedPluginFactory::release() { return references.release (this); }

tresult PLUGIN_API GuardedPluginFactory::getFactoryInfo (PFactoryInfo* info) { return factory->getFactoryInfo (info); }
int32 PLUGIN_API GuardedPluginFactory::countClasses() { return factory->countClasses(); }
tresult PLUGIN_API GuardedPluginFactory::getClassInfo (int32 index, PClassInfo* info) { return factory->getClassInfo (index, info); }
tresult PLUGIN_API GuardedPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info) { return factory->getClassInfo2 (index, info); }
tresult PLUGIN_API GuardedPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info) { return factory->getClassInfoUnicode (index, info); }
tresult PLUGIN_API GuardedPluginFactory::setHostContext (FUnknown* context) { return factory->setHostContext (context); }

tresult PLUGIN_API GuardedPluginFactory::createInstance (FIDString cid, FIDString interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;

    // Whatever interface the host asks for, it gets it from the guard, never from JUCE's object.
    FUnknown* created = nullptr;
    const auto result = factory->createInstance (cid, FUnknown::iid, reinterpret_cast<void**> (&created));
    if (result != kResultOk || created == nullptr)
        return result;

    FUnknown* guard = nullptr;
    void* face = nullptr;
    if (created->queryInterface (Vst::IComponent::iid, &face) == kResultOk && face != nullptr)
        guard = static_cast<Vst::IComponent*> (new GuardedComponent (static_cast<Vst::IComponent*> (face)));
    else if (created->queryInterface (Vst::IEditController::iid, &face) == kResultOk && face != nullptr)
        guard = static_cast<Vst::IEditController*> (new GuardedEditController (static_cast<Vst::IEditController*> (face), cid));
    created->release();

    if (guard == nullptr)
        return kNoInterface;

    const auto answered = interfaceId != nullptr ? guard->queryInterface (interfaceId, obj) : kInvalidArgument;
    guard->release();
    return answered;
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
