/*
 * Opens the built VST3 binary with dlopen, calls its ModuleEntry and fetches its plug-in factory;
 * the destructor undoes these steps in reverse order. classId scans the factory's class list for a
 * category, create asks the factory for a new object by class id, and query gets a further
 * interface from an object with a reference of its own. Vst3HostApplication is a host context
 * whose createInstance hands out Vst3Message objects that store integer attributes. Objects made
 * through create run code from the loaded library, so they need releasing before the module is
 * destroyed and the library closed.
 */
#pragma once

// The built VST3 module opened as a host opens it, and called through the interfaces alone:
// interface identifiers, reference counts and result codes as the interface defines them.
#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <pluginterfaces/base/smartpointer.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>

namespace halvane2test
{
// The module: dlopen, ModuleEntry, GetPluginFactory; closed again on scope exit. The environment
// variable HALVANE2_VST3_UNDER_TEST names another bundle (the sanitizer check's build).
class Vst3Module
{
public:
    Vst3Module()
    {
        const auto* other = std::getenv ("HALVANE2_VST3_UNDER_TEST");
        // An empty variable counts as unset, so the default bundle is opened.
        const juce::File bundle (other != nullptr && *other != 0 ? other : HALVANE2_VST3_PATH);
        // Only the x86_64 Linux binary inside the bundle is opened; if it is absent, dlopen fails,
        // handle stays null and the module has no factory.
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Halvane2.so");
        // RTLD_NOW resolves every symbol at open, so a missing one fails here; RTLD_LOCAL keeps
        // the plug-in's symbols out of later lookups.
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        using EntryFn = bool (*) (void*);
        using FactoryFn = Steinberg::IPluginFactory* (*) ();
        auto entry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<FactoryFn> (dlsym (handle, "GetPluginFactory"));
        // GetPluginFactory is called only after ModuleEntry has returned true; entered records
        // that ModuleExit is owed.
        entered = entry != nullptr && entry (handle);
        if (entered && getFactory != nullptr)
            factory = getFactory();
    }

    ~Vst3Module()
    {
        // The factory is released while the library is still loaded, then ModuleExit runs, then
        // the library is closed.
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    // The class identifier registered under this category ("Audio Module Class",
    // "Component Controller Class").
    std::array<char, 16> classId (const char* category) const
    {
        std::array<char, 16> id {};
        // Without a factory the loop never runs. When several classes share a category the last
        // one wins; when none matches, all 16 bytes stay zero.
        for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::strcmp (info.category, category) == 0)
                std::memcpy (id.data(), info.cid, id.size());
        }
        return id;
    }

    // A new object of the class, asked for first as this interface.
    Steinberg::FUnknown* create (const std::array<char, 16>& cid, const Steinberg::TUID interfaceId) const
    {
        void* obj = nullptr;
        // Null on failure; on success the caller owns the reference that createInstance handed
        // back.
        if (factory == nullptr || factory->createInstance (cid.data(), interfaceId, &obj) != Steinberg::kResultOk)
            return nullptr;
        return static_cast<Steinberg::FUnknown*> (obj);
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};

// The interface of an object, with its own reference; null when the object does not answer.
template <typename Interface>
Steinberg::IPtr<Interface> query (Steinberg::FUnknown* object, const Steinberg::TUID interfaceId = Interface::iid)
{
    void* obj = nullptr;
    // owned adopts the reference queryInterface added, so the IPtr releases it exactly once; a
    // null object or a refused interface gives an empty IPtr.
    if (object == nullptr || object->queryInterface (interfaceId, &obj) != Steinberg::kResultOk)
        return {};
    return Steinberg::owned (static_cast<Interface*> (obj));
}

// A host's message with an attribute list that holds integers.
class Vst3Message : public Steinberg::Vst::IMessage, public Steinberg::Vst::IAttributeList
{
public:
    virtual ~Vst3Message() = default; // tests derive messages that act on being read
    Steinberg::FIDString PLUGIN_API getMessageID() override { return id.c_str(); }
    // A null id is stored as an empty string.
    void PLUGIN_API setMessageID (Steinberg::FIDString newId) override { id = newId != nullptr ? newId : ""; }
    // The message is its own attribute list, so the list lives exactly as long as the message.
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return this; }

    Steinberg::tresult PLUGIN_API setInt (AttrID key, Steinberg::int64 value) override
    {
        // Setting a key again overwrites its value; keys are copied into std::string and compare
        // by content.
        ints[key] = value;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getInt (AttrID key, Steinberg::int64& value) override
    {
        const auto found = ints.find (key);
        if (found == ints.end())
            return Steinberg::kResultFalse;
        value = found->second;
        return Steinberg::kResultOk;
    }
    // Only integers are kept: other kinds are refused when set and reported missing when read.
    Steinberg::tresult PLUGIN_API setFloat (AttrID, double) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API getFloat (AttrID, double&) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setString (AttrID, const Steinberg::Vst::TChar*) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API getString (AttrID, Steinberg::Vst::TChar*, Steinberg::uint32) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setBinary (AttrID, const void*, Steinberg::uint32) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API getBinary (AttrID, const void*&, Steinberg::uint32&) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override
    {
        using namespace Steinberg;
        // IAttributeList is not answered here, only through getAttributes.
        if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceId, Vst::IMessage::iid))
        {
            addRef();
            *obj = static_cast<Vst::IMessage*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto count = --refCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    // Starts at one for the creator's reference; the release that brings it to zero deletes the
    // message.
    std::atomic<Steinberg::uint32> refCount { 1 };
    std::string id;
    std::map<std::string, Steinberg::int64> ints;
};

// A host application that makes the messages an edit controller sends.
class Vst3HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        // The host's name is an empty string.
        name[0] = 0;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID interfaceId, void** obj) override
    {
        using namespace Steinberg;
        // Only a message asked for as IMessage is made, and its starting reference goes to the
        // caller.
        if (FUnknownPrivate::iidEqual (cid, Vst::IMessage::iid) && FUnknownPrivate::iidEqual (interfaceId, Vst::IMessage::iid))
        {
            *obj = static_cast<Vst::IMessage*> (new Vst3Message());
            return kResultOk;
        }
        *obj = nullptr;
        return kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override
    {
        using namespace Steinberg;
        // No reference is added here, since addRef and release keep no count.
        if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceId, Vst::IHostApplication::iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Lives for the whole test, on its stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};
} // namespace halvane2test
