#pragma once

#include "Vst3Sdk.h"

#include <mutex>

// What the VST3 guards share: interface identifiers compared, and the connection of JUCE's
// object to what the host connects a guard to.
namespace GuardSupport
{
inline bool sameId (const Steinberg::TUID a, const Steinberg::TUID b) { return Steinberg::FUnknownPrivate::iidEqual (a, b); }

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
