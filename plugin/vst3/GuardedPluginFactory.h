#pragma once

#include "GuardSupport.h"

// The factory the library exports: JUCE's factory (built under another name) behind a layer that
// puts a GuardedComponent or GuardedEditController in front of every object it creates for a host.
class GuardedPluginFactory : public Steinberg::IPluginFactory3
{
public:
    // Takes over one reference to JUCE's factory.
    explicit GuardedPluginFactory (Steinberg::IPluginFactory3* juceFactory);
    virtual ~GuardedPluginFactory();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    // A reference for another host thread, unless the last one is gone already.
    bool addWhileAlive() noexcept { return references.addWhileAlive(); }

    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString interfaceId, void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    GuardSupport::ReferenceCount references;
    Steinberg::IPluginFactory3* factory;

    JUCE_DECLARE_NON_COPYABLE (GuardedPluginFactory)
};
