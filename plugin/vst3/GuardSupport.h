#pragma once

#include "LiveGuards.h"
#include "Vst3Sdk.h"

#include <atomic>
#include <initializer_list>
#include <mutex>

// What the VST3 guards share: interface identifiers compared, reference counts, the interfaces a
// guard answers, and the connection of JUCE's objects behind two guards.
namespace GuardSupport
{
// What JUCE's code throws ends here, as the failure given: a host is not built to pass C++
// exceptions through its calls, and one that left an entry point would end the host.
template <typename Result, typename Call>
Result noExceptionOut (Result failure, Call&& call) noexcept
{
    try
    {
        return call();
    }
    catch (...)
    {
        return failure;
    }
}

inline bool sameId (const Steinberg::TUID a, const Steinberg::TUID b) { return Steinberg::FUnknownPrivate::iidEqual (a, b); }

// The identifier under which JUCE's component and controller hand out the reference-counted owner
// of their processor: an object of its own, which JUCE's controller looks for on the other side
// of a connection (defined with the factory, where the plug-in's codes are known).
const Steinberg::TUID& juceProcessorOwnerId();

// A guard's reference count: the creator's one reference to begin with, the guard deleted with
// the last.
class ReferenceCount
{
public:
    Steinberg::uint32 add() noexcept { return ++count; }

    // A new reference unless the last is gone already (the object is then being deleted).
    bool addWhileAlive() noexcept
    {
        for (auto n = count.load(); n != 0;)
            if (count.compare_exchange_weak (n, n + 1))
                return true;
        return false;
    }

    template <typename Guard>
    Steinberg::uint32 release (Guard* guard) noexcept
    {
        return release (guard, [] (Guard* last) { delete last; });
    }

    template <typename Guard, typename Delete>
    Steinberg::uint32 release (Guard* guard, Delete&& deleteGuard) noexcept
    {
        const auto left = --count;
        if (left == 0)
            deleteGuard (guard);
        return left;
    }

private:
    std::atomic<Steinberg::uint32> count { 1 };
};

// One interface of JUCE's object, or nullptr where it has none. It shares the object's one
// reference count, which the guard's own reference keeps, so none is taken for it.
template <typename Interface>
Interface* interfaceOf (Steinberg::FUnknown& object, const Steinberg::TUID id = Interface::iid)
{
    void* found = nullptr;
    if (object.queryInterface (id, &found) != Steinberg::kResultOk || found == nullptr)
        return nullptr;
    auto* face = static_cast<Interface*> (found);
    face->release();
    return face;
}

// An interface a guard answers: its identifier and the guard's face for it (nullptr where the
// JUCE object behind has no such interface, so neither has the guard).
struct Face
{
    const Steinberg::TUID& id;
    Steinberg::FUnknown* face;
};

// queryInterface over a guard's list of faces: the face, with a reference, or kNoInterface.
template <typename Guard>
Steinberg::tresult answer (Guard& guard, std::initializer_list<Face> faces, const Steinberg::TUID id, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    *obj = nullptr;
    for (const auto& f : faces)
    {
        if (f.face != nullptr && sameId (id, f.id))
        {
            guard.addRef();
            *obj = f.face;
            return Steinberg::kResultOk;
        }
    }
    return Steinberg::kNoInterface;
}

// JUCE's connection point behind a live guard of this kind, with a reference for the caller;
// nullptr for anything else (a host's object, or a guard already gone).
template <typename Guard>
Steinberg::Vst::IConnectionPoint* juceConnectionBehind (Steinberg::Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return nullptr;
    return LiveGuards<Guard>::instance().take (
        [other] (Guard& guard) { return static_cast<Steinberg::Vst::IConnectionPoint*> (&guard) == other; },
        [] (Guard& guard)
        {
            auto* inner = guard.juceConnectionPoint();
            if (inner != nullptr)
                inner->addRef();
            return inner;
        });
}

// JUCE's objects find each other by asking the other side for JUCE's own interfaces, so a host
// that connects two guards gets JUCE's two objects connected directly. Which JUCE object was
// connected is remembered, so that disconnect reaches it also after the other guard is gone (its
// address then names nothing this module could ask).
class JuceConnection
{
public:
    // JUCE's object behind a guard of the other kind, with a reference for the caller; nullptr for
    // anything else.
    using Unwrap = Steinberg::Vst::IConnectionPoint* (*) (Steinberg::Vst::IConnectionPoint* other);

    Steinberg::tresult connect (Steinberg::Vst::IConnectionPoint& juceObject, Steinberg::Vst::IConnectionPoint* other, Unwrap unwrap)
    {
        Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> inner;
        if (auto* found = unwrap (other))
            inner = Steinberg::owned (found);

        const auto result = juceObject.connect (inner != nullptr ? inner.get() : other);
        if (inner != nullptr && result == Steinberg::kResultOk)
        {
            const std::lock_guard<std::mutex> hold (lock);
            hostsPeer = other;
            juce = inner;
        }
        return result;
    }

    Steinberg::tresult disconnect (Steinberg::Vst::IConnectionPoint& juceObject, Steinberg::Vst::IConnectionPoint* other)
    {
        Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> inner;
        {
            const std::lock_guard<std::mutex> hold (lock);
            if (other != nullptr && other == hostsPeer)
            {
                inner = juce;
                juce = nullptr;
                hostsPeer = nullptr;
            }
        }
        return juceObject.disconnect (inner != nullptr ? inner.get() : other);
    }

private:
    std::mutex lock;
    Steinberg::Vst::IConnectionPoint* hostsPeer = nullptr; // compared, never called
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> juce;
};
} // namespace GuardSupport
