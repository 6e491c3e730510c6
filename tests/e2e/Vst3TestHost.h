#pragma once

// Pieces of a Linux VST3 host that the tests and drivers share: the plug-in window's frame with
// its run loop, a stream over memory, a block of audio and the parameter changes of one block.
#include <juce_core/juce_core.h>

#ifndef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
 #define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#endif
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <utility>
#include <vector>

namespace halvane2test
{
// The frame of a Linux host's plug-in window: its run loop serves the plug-in's descriptors and
// timers on the host's thread, which JUCE then takes for its message thread. Lives for the whole
// run, so the reference count is not kept.
class Vst3RunLoopFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    // Timers are served every `tickMs` milliseconds at the least.
    explicit Vst3RunLoopFrame (int tickMs = 10) : tick (tickMs) {}
    virtual ~Vst3RunLoopFrame() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *obj = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
            return (*obj = nullptr), kNoInterface;
        return kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override { return Steinberg::kResultTrue; }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (auto& h) { return h.first == handler; }),
                        handlers.end());
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval) override
    {
        timers.push_back (handler);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
        return Steinberg::kResultTrue;
    }

    // Serves the registered descriptors and timers for a while.
    void run (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
        {
            std::vector<pollfd> fds;
            for (auto& h : handlers)
                fds.push_back ({ h.second, POLLIN, 0 });
            poll (fds.data(), fds.size(), tick);
            // A callback may register or remove handlers: serve a copy, skipping removed ones.
            const auto served = handlers;
            for (size_t i = 0; i < fds.size() && i < served.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (served[i].first))
                    served[i].first->onFDIsSet (served[i].second);
            for (auto* timer : std::vector<Steinberg::Linux::ITimerHandler*> (timers))
                if (std::find (timers.begin(), timers.end(), timer) != timers.end())
                    timer->onTimer();
        }
    }

    bool isRegistered (Steinberg::Linux::IEventHandler* handler) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [handler] (auto& h) { return h.first == handler; });
    }

    std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> handlers;
    std::vector<Steinberg::Linux::ITimerHandler*> timers;

private:
    int tick;
};

// A host's stream over bytes in memory. It may take only so many bytes (and say so), never end,
// or report a negative count read. Lives on the caller's stack, so the reference count is not kept.
class Vst3MemoryStream : public Steinberg::IBStream
{
public:
    enum class Reading { normally, endlessly, minusOne };

    explicit Vst3MemoryStream (juce::MemoryBlock initial = {}, size_t capacityToUse = SIZE_MAX, Reading readingToUse = Reading::normally)
        : bytes (std::move (initial)), capacity (capacityToUse), reading (readingToUse) {}
    virtual ~Vst3MemoryStream() = default;

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        Steinberg::int32 n = 0;
        if (reading == Reading::endlessly)
        {
            std::memset (buffer, 'x', (size_t) numBytes);
            n = numBytes;
        }
        else if (reading == Reading::minusOne)
        {
            n = -1;
        }
        else
        {
            n = (Steinberg::int32) std::min ((size_t) std::max (numBytes, 0), bytes.getSize() - position);
            std::memcpy (buffer, bytes.begin() + position, (size_t) n);
            position += (size_t) n;
        }
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const auto n = std::min ((size_t) std::max (numBytes, 0), capacity - std::min (capacity, bytes.getSize()));
        bytes.append (buffer, n);
        if (numBytesWritten != nullptr)
            *numBytesWritten = (Steinberg::int32) n;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (mode != kIBSeekSet || pos < 0 || (size_t) pos > bytes.getSize())
            return Steinberg::kResultFalse;
        position = (size_t) pos;
        if (result != nullptr)
            *result = pos;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64) position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    // Back to the start, for the next reader of what was written.
    void rewind() { position = 0; }

    juce::MemoryBlock bytes;

private:
    size_t capacity;
    Reading reading;
    size_t position = 0;
};

// One 32-bit stereo block for IAudioProcessor::process: two channels in, two out.
struct Vst3HostBlock
{
    Vst3HostBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, Steinberg::int32 numSamples)
    {
        inputChannels[0] = const_cast<float*> (inLeft);
        inputChannels[1] = const_cast<float*> (inRight);
        outputChannels[0] = outLeft;
        outputChannels[1] = outRight;
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = inputChannels;
        output.channelBuffers32 = outputChannels;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
    }

    float* inputChannels[2];
    float* outputChannels[2];
    Steinberg::Vst::AudioBusBuffers input {}, output {};
    Steinberg::Vst::ProcessData data {};
};

// One point of each of some parameters at the start of a block, as a host's automation lanes
// play it. Lives on the caller's stack, so the reference count is not kept.
class Vst3BlockChanges : public Steinberg::Vst::IParameterChanges
{
public:
    struct Point
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    explicit Vst3BlockChanges (std::vector<Point> points)
    {
        for (auto& p : points)
            queues.push_back (Queue (p));
    }
    virtual ~Vst3BlockChanges() = default;

    // The next block's value of the index-th parameter.
    void set (size_t index, Steinberg::Vst::ParamValue value) { queues.at (index).point.value = value; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && (size_t) index < queues.size() ? &queues[(size_t) index] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override { return nullptr; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    struct Queue : Steinberg::Vst::IParamValueQueue
    {
        explicit Queue (Point p) : point (p) {}
        virtual ~Queue() = default;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return point.id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;
            sampleOffset = 0;
            pointValue = point.value;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override { return Steinberg::kResultFalse; }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
        Steinberg::uint32 PLUGIN_API release() override { return 1000; }

        Point point;
    };
    std::vector<Queue> queues;
};

// One point of one parameter at the start of a block.
class Vst3OneChange : public Vst3BlockChanges
{
public:
    Vst3OneChange (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) : Vst3BlockChanges ({ { id, value } }) {}
};
} // namespace halvane2test
