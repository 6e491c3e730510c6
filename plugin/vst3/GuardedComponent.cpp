#include "GuardedComponent.h"
#include "GuardedEditController.h"
#include "LiveGuards.h"
#include "SharedJuceObjects.h"
#include "StateReadCount.h"
#include "Vst3StateCheck.h"

#include <algorithm>
#include <vector>

using namespace Steinberg;

namespace
{
using GuardSupport::interfaceOf;
using GuardSupport::noExceptionOut;

// Passes every write on and remembers whether one wrote fewer bytes than asked, which a stream
// may do while it still answers kResultOk. Lives on the stack for one getState.
class CheckedWriteStream : public IBStream
{
public:
    explicit CheckedWriteStream (IBStream& streamToCheck) : stream (streamToCheck) {}

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return kNotImplemented;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        int32 written = 0;
        const auto result = shortWrite ? kResultFalse : stream.write (buffer, numBytes, &written);
        if (result != kResultOk || written != numBytes)
            shortWrite = true;
        if (numBytesWritten != nullptr)
            *numBytesWritten = written;
        return shortWrite ? kResultFalse : result;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override { return stream.seek (pos, mode, result); }
    tresult PLUGIN_API tell (int64* pos) override { return stream.tell (pos); }

    bool shortWrite = false;

private:
    IBStream& stream;
};

// A long block's buses as one slice of it: the host's bus records with their channel pointers
// moved on by the slice's start. Sized for more buses and channels than the component has, so
// that JUCE's client sees what it would see in a block of that length.
class SlicedBuses
{
public:
    static constexpr int32 kMaxBuses = 8;
    static constexpr int32 kMaxChannels = 8;

    static bool fits (const Vst::AudioBusBuffers* host, int32 numBuses)
    {
        if (numBuses < 0 || numBuses > kMaxBuses)
            return false;
        for (int32 b = 0; host != nullptr && b < numBuses; ++b)
            if (host[b].numChannels < 0 || host[b].numChannels > kMaxChannels)
                return false;
        return true;
    }

    Vst::AudioBusBuffers* point (Vst::AudioBusBuffers* host, int32 numBuses, int32 start, size_t bytesPerSample)
    {
        if (host == nullptr)
            return nullptr;

        for (int32 b = 0; b < numBuses; ++b)
        {
            buses[b] = host[b];
            auto** hostChannels = reinterpret_cast<void**> (host[b].channelBuffers32);
            if (hostChannels == nullptr)
                continue;

            for (int32 c = 0; c < host[b].numChannels; ++c)
                channels[b][c] = hostChannels[c] == nullptr ? nullptr : static_cast<char*> (hostChannels[c]) + (size_t) start * bytesPerSample;
            buses[b].channelBuffers32 = reinterpret_cast<Vst::Sample32**> (channels[b]);
        }

        return buses;
    }

private:
    Vst::AudioBusBuffers buses[kMaxBuses];
    void* channels[kMaxBuses][kMaxChannels] {};
};

// JUCE's client follows a bus list as far as its count says, and a bus's channel count as it stands.
bool busesAreReadable (const Vst::AudioBusBuffers* buses, int32 numBuses)
{
    if (numBuses > 0 && buses == nullptr)
        return false;
    for (int32 b = 0; b < numBuses; ++b)
        if (buses[b].numChannels < 0)
            return false;
    return true;
}

// The host's transport as it stands this many samples into the block.
Vst::ProcessContext advanced (const Vst::ProcessContext& context, int32 samples)
{
    auto moved = context;
    moved.projectTimeSamples += samples;
    if ((context.state & Vst::ProcessContext::kContTimeValid) != 0)
        moved.continousTimeSamples += samples;

    constexpr auto musicTime = Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kTempoValid;
    if ((context.state & musicTime) == musicTime && context.sampleRate > 0.0)
        moved.projectTimeMusic += samples / context.sampleRate * context.tempo / 60.0;

    return moved;
}
} // namespace

GuardedComponent::GuardedComponent (Vst::IComponent* componentToGuard)
    : component (componentToGuard),
      audioProcessor (interfaceOf<Vst::IAudioProcessor> (*component)),
      connectionPoint (interfaceOf<Vst::IConnectionPoint> (*component)),
      contextRequirements (interfaceOf<Vst::IProcessContextRequirements> (*component))
{
    unitInfo = interfaceOf<Vst::IUnitInfo> (*component);
    LiveGuards<GuardedComponent>::instance().add (this);
}

GuardedComponent::~GuardedComponent()
{
    LiveGuards<GuardedComponent>::instance().remove (this);
    // Released once whatever it throws: the guard's reference is gone either way.
    noExceptionOut (0u, [this] { return component->release(); });
}

// The component's interfaces, each where JUCE's component has it, all under one identity; and the
// processor's owner, an object of JUCE's own that its controller looks for on the other side of a
// connection. JUCE's component itself, which JUCE's client also hands out under its class
// identifier, is never answered.
tresult PLUGIN_API GuardedComponent::queryInterface (const TUID interfaceId, void** obj)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        auto* self = static_cast<Vst::IComponent*> (this);
        const auto answered = GuardSupport::answer (*this,
                                                    { { FUnknown::iid, self },
                                                      { IPluginBase::iid, self },
                                                      { Vst::IComponent::iid, self },
                                                      { Vst::IAudioProcessor::iid, audioProcessor != nullptr ? static_cast<Vst::IAudioProcessor*> (this) : nullptr },
                                                      { Vst::IUnitInfo::iid, unitInfo != nullptr ? static_cast<Vst::IUnitInfo*> (this) : nullptr },
                                                      { Vst::IConnectionPoint::iid, connectionPoint != nullptr ? static_cast<Vst::IConnectionPoint*> (this) : nullptr },
                                                      { Vst::IProcessContextRequirements::iid,
                                                        contextRequirements != nullptr ? static_cast<Vst::IProcessContextRequirements*> (this) : nullptr } },
                                                    interfaceId, obj);
        if (answered == kResultOk || obj == nullptr || ! GuardSupport::sameId (interfaceId, GuardSupport::juceProcessorOwnerId()))
            return answered;
        return component->queryInterface (interfaceId, obj);
    });
}

uint32 PLUGIN_API GuardedComponent::addRef() { return references.add(); }
// JUCE's component ends with the guard, and with it, for the last, what JUCE's instances share.
uint32 PLUGIN_API GuardedComponent::release()
{
    return references.release (this, [] (GuardedComponent* last) { SharedJuceObjects::end ([last] { delete last; return true; }); });
}

tresult PLUGIN_API GuardedComponent::initialize (FUnknown* context)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return component->initialize (context); });
}
tresult PLUGIN_API GuardedComponent::terminate()
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return component->terminate(); });
}
tresult PLUGIN_API GuardedComponent::getControllerClassId (TUID classId)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return component->getControllerClassId (classId); });
}
tresult PLUGIN_API GuardedComponent::setIoMode (Vst::IoMode mode)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return component->setIoMode (mode); });
}

int32 PLUGIN_API GuardedComponent::getBusCount (Vst::MediaType type, Vst::BusDirection dir)
{
    return noExceptionOut ((int32) 0, [&]() -> int32
    {
        return component->getBusCount (type, dir);
    });
}

tresult PLUGIN_API GuardedComponent::getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        return component->getBusInfo (type, dir, index, bus);
    });
}

tresult PLUGIN_API GuardedComponent::getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        return component->getRoutingInfo (inInfo, outInfo);
    });
}

tresult PLUGIN_API GuardedComponent::activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        return component->activateBus (type, dir, index, state);
    });
}

tresult PLUGIN_API GuardedComponent::setActive (TBool state)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return component->setActive (state); });
}

tresult PLUGIN_API GuardedComponent::getState (IBStream* state)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        if (state == nullptr)
            return kInvalidArgument;

        // JUCE's client takes a write that answers kResultOk as whole.
        CheckedWriteStream checked (*state);
        const auto result = component->getState (&checked);
        return checked.shortWrite ? kResultFalse : result;
    });
}

tresult PLUGIN_API GuardedComponent::setState (IBStream* state)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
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

        // JUCE's client answers kResultOk whether or not its processor found a state in the bytes.
        const auto readBefore = StateReadCount::onThisThread();
        MemoryStream checked (bytes.data(), (TSize) bytes.size());
        const auto result = component->setState (&checked);
        if (result == kResultOk && StateReadCount::onThisThread() == readBefore)
            return kResultFalse;
        return result;
    });
}

tresult PLUGIN_API GuardedComponent::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                         Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    if (audioProcessor == nullptr)
        return kNotImplemented;

    // An arrangement for each bus, as the interface asks; JUCE's client reads the arrays for any
    // count up to its own and reports too many buses as success.
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)
        || numIns != component->getBusCount (Vst::kAudio, Vst::kInput) || numOuts != component->getBusCount (Vst::kAudio, Vst::kOutput))
        return kInvalidArgument;

    return audioProcessor->setBusArrangements (inputs, numIns, outputs, numOuts) == kResultTrue ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API GuardedComponent::getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arrangement)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        return audioProcessor != nullptr ? audioProcessor->getBusArrangement (dir, index, arrangement) : kNotImplemented;
    });
}

tresult PLUGIN_API GuardedComponent::canProcessSampleSize (int32 symbolicSampleSize)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        return audioProcessor != nullptr ? audioProcessor->canProcessSampleSize (symbolicSampleSize) : kNotImplemented;
    });
}

uint32 PLUGIN_API GuardedComponent::getLatencySamples()
{
    return noExceptionOut ((uint32) 0, [&]() -> uint32 { return audioProcessor != nullptr ? audioProcessor->getLatencySamples() : 0; });
}
uint32 PLUGIN_API GuardedComponent::getTailSamples()
{
    return noExceptionOut ((uint32) 0, [&]() -> uint32 { return audioProcessor != nullptr ? audioProcessor->getTailSamples() : 0; });
}

tresult PLUGIN_API GuardedComponent::setupProcessing (Vst::ProcessSetup& setup)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        if (audioProcessor == nullptr)
            return kNotImplemented;

        // JUCE's client would size its buffers for no sample at all.
        if (setup.maxSamplesPerBlock < 1)
            return kResultFalse;

        // JUCE's client allocates buffers for the maximum it is given; longer blocks are sliced.
        auto bounded = setup;
        bounded.maxSamplesPerBlock = std::min (setup.maxSamplesPerBlock, kMaxSamplesPerBlock);

        // A host that sets up a smaller maximum while it processes gets slices of that size from
        // before JUCE's client resizes its buffers.
        const auto previous = maxSamplesPerBlock.load();
        maxSamplesPerBlock = std::min (previous, bounded.maxSamplesPerBlock);

        const auto result = audioProcessor->setupProcessing (bounded);
        if (result == kResultOk)
        {
            sampleSize = bounded.symbolicSampleSize;
            maxSamplesPerBlock = bounded.maxSamplesPerBlock;
        }
        else
        {
            maxSamplesPerBlock = previous;
        }
        return result;
    });
}

tresult PLUGIN_API GuardedComponent::setProcessing (TBool state)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        return audioProcessor != nullptr ? audioProcessor->setProcessing (state) : kNotImplemented;
    });
}

tresult PLUGIN_API GuardedComponent::process (Vst::ProcessData& data)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        if (audioProcessor == nullptr)
            return kNotImplemented;

        if (data.numSamples < 0)
            return kInvalidArgument;

        if (! busesAreReadable (data.inputs, data.numInputs) || ! busesAreReadable (data.outputs, data.numOutputs))
            return kInvalidArgument;

        const auto maxSamples = maxSamplesPerBlock.load (std::memory_order_relaxed);
        if (data.numSamples <= maxSamples)
            return audioProcessor->process (data);

        return processInSlices (data, maxSamples);
    });
}

// On the audio thread: nothing allocated, nothing locked.
tresult GuardedComponent::processInSlices (Vst::ProcessData& data, int32 maxSamples)
{
    if (! SlicedBuses::fits (data.inputs, data.numInputs) || ! SlicedBuses::fits (data.outputs, data.numOutputs))
        return kInvalidArgument;

    const size_t bytesPerSample = sampleSize.load (std::memory_order_relaxed) == Vst::kSample64 ? sizeof (Vst::Sample64) : sizeof (Vst::Sample32);
    SlicedBuses inputs, outputs;
    Vst::ProcessContext context {};
    auto slice = data;

    for (int32 start = 0; start < data.numSamples; start += maxSamples)
    {
        slice.numSamples = std::min (maxSamples, data.numSamples - start);
        slice.inputs = inputs.point (data.inputs, data.numInputs, start, bytesPerSample);
        slice.outputs = outputs.point (data.outputs, data.numOutputs, start, bytesPerSample);

        if (start > 0)
        {
            // JUCE's client applies a block's parameter changes and events at its start.
            slice.inputParameterChanges = nullptr;
            slice.inputEvents = nullptr;

            if (data.processContext != nullptr)
            {
                context = advanced (*data.processContext, start);
                slice.processContext = &context;
            }
        }

        const auto result = audioProcessor->process (slice);
        if (result != kResultOk)
            return result;
    }

    return kResultOk;
}

// JUCE's component finds its controller by asking the other side, so a guarded controller is
// unwrapped to JUCE's (GuardSupport::JuceConnection).
tresult PLUGIN_API GuardedComponent::connect (Vst::IConnectionPoint* other)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        if (connectionPoint == nullptr)
            return kNotImplemented;
        return connection.connect (*connectionPoint, other, GuardSupport::juceConnectionBehind<GuardedEditController>);
    });
}

tresult PLUGIN_API GuardedComponent::disconnect (Vst::IConnectionPoint* other)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        if (connectionPoint == nullptr)
            return kNotImplemented;
        return connection.disconnect (*connectionPoint, other);
    });
}

tresult PLUGIN_API GuardedComponent::notify (Vst::IMessage* message)
{
    return noExceptionOut ((tresult) kInternalError, [&]() -> tresult
    {
        if (connectionPoint == nullptr)
            return kNotImplemented;
        if (message == nullptr)
            return connectionPoint->notify (message);

        // JUCE's client reads the attributes of every message, and takes the number under its
        // controller's name for the address of its controller in this process. A host that relays
        // messages from elsewhere delivers whatever number was sent.
        auto* attributes = message->getAttributes();
        if (attributes == nullptr)
            return kResultOk;

        int64 address = 0;
        if (attributes->getInt ("JuceVST3EditController", address) != kResultTrue)
            return connectionPoint->notify (message);

        // The reference keeps JUCE's controller while JUCE's component installs the processor in it.
        const auto juceController = GuardedEditController::juceControllerAt (address);
        return juceController != nullptr ? connectionPoint->notify (message) : kResultOk;
    });
}

uint32 PLUGIN_API GuardedComponent::getProcessContextRequirements()
{
    return noExceptionOut ((uint32) 0, [&]() -> uint32
    {
        return contextRequirements != nullptr ? contextRequirements->getProcessContextRequirements() : 0;
    });
}
