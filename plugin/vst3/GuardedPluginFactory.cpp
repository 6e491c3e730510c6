#include "GuardedPluginFactory.h"
#include "GuardedComponent.h"
#include "GuardedEditController.h"
#include "SharedJuceObjects.h"

#include <mutex>

using namespace Steinberg;

using GuardSupport::noExceptionOut;

// JUCE's entry point, renamed where JUCE's VST3 client is compiled (plugin/CMakeLists.txt).
extern "C" IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
// Hosts take the factory on several threads at once; JUCE's entry point keeps its factory in a
// plain static too. Recursive: releasing JUCE's factory releases the host's context, whose
// release may come back here.
std::recursive_mutex factoryLock;
GuardedPluginFactory* guardedFactory = nullptr;
constexpr tresult failed = kInternalError;
} // namespace

const TUID& GuardSupport::juceProcessorOwnerId()
{
    static const TUID id = INLINE_UID (0x0101ABAB, 0xABCDEF01, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    return id;
}

GuardedPluginFactory::GuardedPluginFactory (IPluginFactory3* juceFactory) : factory (juceFactory) {}

GuardedPluginFactory::~GuardedPluginFactory()
{
    noExceptionOut (0u, [this]
    {
        const std::lock_guard<std::recursive_mutex> lock (factoryLock);
        if (guardedFactory == this)
            guardedFactory = nullptr;
        return factory->release();
    });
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

tresult PLUGIN_API GuardedPluginFactory::getFactoryInfo (PFactoryInfo* info)
{
    return noExceptionOut (failed, [&]() -> tresult { return factory->getFactoryInfo (info); });
}

int32 PLUGIN_API GuardedPluginFactory::countClasses()
{
    return noExceptionOut ((int32) 0, [&]() -> int32 { return factory->countClasses(); });
}

tresult PLUGIN_API GuardedPluginFactory::getClassInfo (int32 index, PClassInfo* info)
{
    return noExceptionOut (failed, [&]() -> tresult { return factory->getClassInfo (index, info); });
}

tresult PLUGIN_API GuardedPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    return noExceptionOut (failed, [&]() -> tresult { return factory->getClassInfo2 (index, info); });
}

tresult PLUGIN_API GuardedPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    return noExceptionOut (failed, [&]() -> tresult { return factory->getClassInfoUnicode (index, info); });
}

tresult PLUGIN_API GuardedPluginFactory::setHostContext (FUnknown* context)
{
    return noExceptionOut (failed, [&]() -> tresult { return factory->setHostContext (context); });
}

tresult PLUGIN_API GuardedPluginFactory::createInstance (FIDString cid, FIDString interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;

    const auto result = noExceptionOut (failed, [&]() -> tresult
    {
        // Whatever interface the host asks for, it gets it from the guard, never from JUCE's object.
        // Made one at a time with every other creation and end (SharedJuceObjects); the guard
        // outlives that, so that one refused below ends as any other does.
        IPtr<FUnknown> guard;
        tresult created = kNoInterface;
        SharedJuceObjects::create ([&]
        {
            FUnknown* found = nullptr;
            created = factory->createInstance (cid, FUnknown::iid, reinterpret_cast<void**> (&found));
            if (created != kResultOk || found == nullptr)
                return false;
            const auto object = owned (found);

            // A guard takes its JUCE object's reference only once it is made; until then it is
            // released here.
            if (FUnknownPtr<Vst::IComponent> component (object.get()); component != nullptr)
            {
                guard = owned (static_cast<Vst::IComponent*> (new GuardedComponent (component.get())));
                component.take();
            }
            else if (FUnknownPtr<Vst::IEditController> controller (object.get()); controller != nullptr)
            {
                guard = owned (static_cast<Vst::IEditController*> (new GuardedEditController (controller.get(), cid)));
                controller.take();
            }
            return guard != nullptr;
        });

        if (guard == nullptr)
            return created != kResultOk ? created : kNoInterface;
        return interfaceId != nullptr ? guard->queryInterface (interfaceId, obj) : kInvalidArgument;
    });
    if (result != kResultOk)
        *obj = nullptr;
    return result;
}

// The library's entry points. JUCE's module entries are renamed as its factory is
// (plugin/CMakeLists.txt), so that what they might throw ends here too.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return noExceptionOut ((IPluginFactory*) nullptr, []() -> IPluginFactory*
    {
        const std::lock_guard<std::recursive_mutex> lock (factoryLock);
        // One whose last reference has gone is on its way out, and replaced.
        if (guardedFactory != nullptr && guardedFactory->addWhileAlive())
            return guardedFactory;

        auto juceFactory = owned (juceGetPluginFactory());
        if (juceFactory == nullptr)
            return nullptr;

        FUnknownPtr<IPluginFactory3> factory3 (juceFactory.get());
        if (factory3 == nullptr)
            return juceFactory.take();

        guardedFactory = new GuardedPluginFactory (factory3.get());
        factory3.take();
        return guardedFactory;
    });
}

#if defined(_WIN32)
extern "C" bool juceInitDll();
extern "C" bool juceExitDll();

extern "C" SMTG_EXPORT_SYMBOL bool InitDll() { return noExceptionOut (false, [] { return juceInitDll(); }); }
extern "C" SMTG_EXPORT_SYMBOL bool ExitDll() { return noExceptionOut (false, [] { return juceExitDll(); }); }
#elif defined(__linux__)
extern "C" bool juceModuleEntry (void* sharedLibraryHandle);
extern "C" bool juceModuleExit();

// JUCE counts the entries in a plain static.
extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle)
{
    return noExceptionOut (false, [=]
    {
        const std::lock_guard<std::recursive_mutex> lock (factoryLock);
        return juceModuleEntry (sharedLibraryHandle);
    });
}

extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return noExceptionOut (false, []
    {
        const std::lock_guard<std::recursive_mutex> lock (factoryLock);
        return juceModuleExit();
    });
}
#endif
