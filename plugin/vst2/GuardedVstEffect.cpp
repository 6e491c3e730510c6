#include "GuardedVstEffect.h"

#include "Halvane2AudioProcessorEditor.h"
#include "LinuxEditorAttachment.h"
#include "SharedJuceObjects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// JUCE's entry point, renamed where JUCE's VST2 client is compiled (plugin/CMakeLists.txt).
extern "C" Vst2::AEffect* juceVSTPluginMain (Vst2::audioMasterCallback host);

namespace
{
// JUCE's callbacks are the same static functions for every effect, so one copy serves all.
std::atomic<Vst2::AEffectDispatcherProc> juceDispatcher { nullptr };
std::atomic<Vst2::AEffectProcessProc> juceProcessReplacing { nullptr };
std::atomic<Vst2::AEffectSetParameterProc> juceSetParameter { nullptr };
std::atomic<Vst2::AEffectGetParameterProc> juceGetParameter { nullptr };

// What the guard keeps for one effect: the block sizes JUCE was given, and buffers of its own.
struct EffectState
{
    std::atomic<Vst2::AEffect*> effect { nullptr }; // null while the record is free
    EffectState* next = nullptr; // fixed once the record is in the list

    // The size JUCE holds now, and the one it was last prepared with (effMainsChanged).
    std::atomic<int> blockSize { GuardedVstEffect::defaultBlockSize };
    std::atomic<int> preparedBlockSize { GuardedVstEffect::defaultBlockSize };

    float scratch[GuardedVstEffect::scratchChannels][GuardedVstEffect::maxBlockSize] {};

    // effGetChunk answers a pointer into a block that JUCE's client frees at the next effSetChunk
    // (and on a timer two seconds later). Hosts save on a thread of their own while the user
    // restores on another, so the host is given a copy of its own, valid until the effect's next
    // effGetChunk, and the effect's chunk calls run one at a time so that the copy is made whole.
    std::mutex chunkCalls;
    std::vector<char> answeredChunk;

    // The longest slice JUCE can be handed: a size set after the last preparation may be larger
    // than the one JUCE prepared with.
    int sliceLimit() const
    {
        return std::min (blockSize.load (std::memory_order_relaxed), preparedBlockSize.load (std::memory_order_relaxed));
    }
};

// The records of every effect this library made. The audio thread finds an effect's record
// without a lock, so records are never freed while the library is loaded: a closed effect's
// record is reused by the next effect.
class EffectStates
{
public:
    ~EffectStates()
    {
        // A host that calls in after the library's statics are gone finds no record.
        for (auto* state = head.exchange (nullptr); state != nullptr;)
            delete std::exchange (state, state->next);
    }

    EffectState* claim (Vst2::AEffect* effect)
    {
        const std::lock_guard<std::mutex> lock (claiming);
        for (auto* state = head.load(); state != nullptr; state = state->next)
        {
            Vst2::AEffect* free = nullptr;
            if (state->effect.compare_exchange_strong (free, effect))
                return reset (*state);
        }

        auto* state = new (std::nothrow) EffectState;
        if (state == nullptr)
            return nullptr;
        state->effect = effect;
        state->next = head.load();
        head.store (state);
        return state;
    }

    EffectState* find (const Vst2::AEffect* effect) const noexcept
    {
        for (auto* state = head.load (std::memory_order_acquire); state != nullptr; state = state->next)
            if (state->effect.load (std::memory_order_relaxed) == effect)
                return state;
        return nullptr;
    }

    void release (const Vst2::AEffect* effect) noexcept
    {
        if (auto* state = find (effect))
            state->effect.store (nullptr);
    }

private:
    static EffectState* reset (EffectState& state)
    {
        state.blockSize = GuardedVstEffect::defaultBlockSize;
        state.preparedBlockSize = GuardedVstEffect::defaultBlockSize;
        return &state;
    }

    std::atomic<EffectState*> head { nullptr };
    std::mutex claiming; // guard() and effClose only, never the audio thread
};

EffectStates effectStates;

static_assert (GuardedVstEffect::minContentScale * Halvane2AudioProcessorEditor::kDefaultWidth == Halvane2AudioProcessorEditor::kMinWidth
               && GuardedVstEffect::maxContentScale * Halvane2AudioProcessorEditor::kDefaultWidth == Halvane2AudioProcessorEditor::kMaxWidth);

// 'PreS' and 'AeCs' as the host's integers: the content scale factor in opt.
constexpr int presonusVendor = 0x50726553;
constexpr Vst2::VstIntPtr contentScaleCommand = 0x41654373;

int boundedBlockSize (Vst2::VstIntPtr requested)
{
    if (requested < 1)
        return GuardedVstEffect::defaultBlockSize;
    return (int) std::min<Vst2::VstIntPtr> (requested, GuardedVstEffect::maxBlockSize);
}

template <typename Sample>
bool hasEveryChannel (Sample* const* channels, int count)
{
    if (channels == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
        if (channels[i] == nullptr)
            return false;
    return true;
}

template <typename Sample>
void clearOutputs (Sample** outputs, int count, int sampleFrames)
{
    if (outputs != nullptr)
        for (int i = 0; i < count; ++i)
            if (outputs[i] != nullptr)
                std::memset (outputs[i], 0, sizeof (Sample) * (size_t) sampleFrames);
}

// Whether JUCE's client would write one channel over another that it has yet to read, or give
// two channels one buffer: it copies each input onto the output of its index and processes there.
template <typename Sample>
bool channelsCoincide (Sample* const* inputs, int numInputs, Sample* const* outputs, int numOutputs)
{
    for (int o = 0; o < numOutputs; ++o)
    {
        for (int other = 0; other < o; ++other)
            if (outputs[other] == outputs[o])
                return true;
        for (int i = 0; i < numInputs; ++i)
            if (i != o && inputs[i] == outputs[o])
                return true;
    }
    return false;
}

// Channel pointers moved on by a slice's start.
template <typename Sample>
void offsetChannels (Sample* const* from, int count, int start, Sample** to)
{
    for (int c = 0; c < count; ++c)
        to[c] = from[c] + start;
}

// Plays a block through the guard's buffers, in place there, in slices no longer than JUCE was
// prepared for: every input is read before any output is written, and each output written once,
// in channel order, so a buffer given for two outputs holds the later one. Double-precision
// samples are rounded to single precision on the way in.
template <typename Sample>
void processThroughScratch (Vst2::AEffectProcessProc process, Vst2::AEffect* effect, EffectState& state,
                            Sample* const* inputs, Sample* const* outputs, int sampleFrames)
{
    const int numInputs = effect->numInputs, numOutputs = effect->numOutputs;
    const int channels = std::max (numInputs, numOutputs);
    const int sliceLength = state.sliceLimit();

    float* scratch[GuardedVstEffect::scratchChannels];
    for (int c = 0; c < channels; ++c)
        scratch[c] = state.scratch[c];

    for (int start = 0; start < sampleFrames; start += sliceLength)
    {
        const int length = std::min (sliceLength, sampleFrames - start);
        for (int i = 0; i < numInputs; ++i)
            std::copy (inputs[i] + start, inputs[i] + start + length, scratch[i]);

        process (effect, scratch, scratch, length);

        for (int o = 0; o < numOutputs; ++o)
            std::copy (scratch[o], scratch[o] + length, outputs[o] + start);
    }
}

// Plays a block JUCE can read as the host gave it, in slices no longer than JUCE was prepared for.
void processInSlices (Vst2::AEffectProcessProc process, Vst2::AEffect* effect, int sliceLimit,
                      float* const* inputs, float* const* outputs, int sampleFrames)
{
    const int numInputs = effect->numInputs, numOutputs = effect->numOutputs;
    float* slicedInputs[GuardedVstEffect::maxChannels];
    float* slicedOutputs[GuardedVstEffect::maxChannels];

    for (int start = 0; start < sampleFrames; start += sliceLimit)
    {
        offsetChannels (inputs, numInputs, start, slicedInputs);
        offsetChannels (outputs, numOutputs, start, slicedOutputs);
        process (effect, slicedInputs, slicedOutputs, std::min (sliceLimit, sampleFrames - start));
    }
}

// On the audio thread: nothing allocated, nothing locked.
template <typename Sample>
void processChecked (Vst2::AEffect* effect, Sample** inputs, Sample** outputs, int sampleFrames)
{
    const auto process = juceProcessReplacing.load (std::memory_order_relaxed);
    if (sampleFrames <= 0 || process == nullptr || effect == nullptr)
        return;

    const int numInputs = effect->numInputs, numOutputs = effect->numOutputs;
    auto* state = effectStates.find (effect);
    if (state == nullptr || numInputs > GuardedVstEffect::maxChannels || numOutputs > GuardedVstEffect::maxChannels
        || ! hasEveryChannel (inputs, numInputs) || ! hasEveryChannel (outputs, numOutputs))
    {
        clearOutputs (outputs, numOutputs, sampleFrames);
        return;
    }

    // Double-precision samples go through the guard's buffers in any case.
    const bool throughScratch = std::is_same_v<Sample, double> || channelsCoincide (inputs, numInputs, outputs, numOutputs);
    const int sliceLimit = state->sliceLimit();

    if (throughScratch && std::max (numInputs, numOutputs) > GuardedVstEffect::scratchChannels)
        clearOutputs (outputs, numOutputs, sampleFrames);
    else if (throughScratch)
        processThroughScratch (process, effect, *state, inputs, outputs, sampleFrames);
    else if constexpr (std::is_same_v<Sample, float>)
    {
        if (sampleFrames <= sliceLimit)
            process (effect, inputs, outputs, sampleFrames);
        else
            processInSlices (process, effect, sliceLimit, inputs, outputs, sampleFrames);
    }
}

Vst2::VstIntPtr dispatchChecked (Vst2::AEffectDispatcherProc forward, Vst2::AEffect* effect, int opcode, int index,
                                 Vst2::VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case Vst2::effSetProgramName:
        {
            if (ptr == nullptr)
                return 0;
            // JUCE reads the name up to its terminator; a host's buffer may have none.
            char name[GuardedVstEffect::maxProgramNameLength + 1] = {};
            const auto* text = static_cast<const char*> (ptr);
            for (int i = 0; i < GuardedVstEffect::maxProgramNameLength && text[i] != 0; ++i)
                name[i] = text[i];
            return forward (effect, opcode, index, value, name, opt);
        }

        case Vst2::effGetChunk:
        {
            if (ptr == nullptr)
                return 0;
            auto* state = effectStates.find (effect);
            if (state == nullptr)
                return forward (effect, opcode, index, value, ptr, opt);
            const std::lock_guard<std::mutex> lock (state->chunkCalls);
            void* data = nullptr;
            const auto size = forward (effect, opcode, index, value, &data, opt);
            if (size > 0 && data != nullptr)
            {
                state->answeredChunk.assign (static_cast<const char*> (data), static_cast<const char*> (data) + size);
                data = state->answeredChunk.data();
            }
            *static_cast<void**> (ptr) = data;
            return size;
        }

        case Vst2::effSetChunk:
        {
            auto* state = effectStates.find (effect);
            if (state == nullptr)
                return forward (effect, opcode, index, value, ptr, opt);
            const std::lock_guard<std::mutex> lock (state->chunkCalls);
            return forward (effect, opcode, index, value, ptr, opt);
        }

        // JUCE writes the answer through the pointer, or reads the text it points to.
        case Vst2::effEditGetRect:
        case Vst2::effGetInputProperties:
        case Vst2::effGetOutputProperties:
        case Vst2::effCanDo:
            return ptr == nullptr ? 0 : forward (effect, opcode, index, value, ptr, opt);

        // Both arguments point to where JUCE writes an arrangement's address.
        case Vst2::effGetSpeakerArrangement:
            return ptr == nullptr || value == 0 ? 0 : forward (effect, opcode, index, value, ptr, opt);

        case Vst2::effEditOpen:
            LinuxEditorAttachment::install();
            return forward (effect, opcode, index, value, ptr, opt);

        // JUCE sizes its copies of coinciding channels from the block size, and prepares the
        // processor with it.
        case Vst2::effSetBlockSize:
        {
            const int size = boundedBlockSize (value);
            if (auto* state = effectStates.find (effect))
                state->blockSize = size;
            return forward (effect, opcode, index, size, ptr, opt);
        }

        case Vst2::effMainsChanged:
            if (value != 0)
                if (auto* state = effectStates.find (effect))
                    state->preparedBlockSize = state->blockSize.load();
            return forward (effect, opcode, index, value, ptr, opt);

        // JUCE scales the editor by any factor: 0 fails in X, NaN or a huge factor never
        // settles on a size, a large one takes seconds and hundreds of megabytes a frame.
        case Vst2::effVendorSpecific:
            if (index == presonusVendor && value == contentScaleCommand)
            {
                if (! std::isfinite (opt) || opt <= 0.0f)
                    return 0;
                opt = std::clamp (opt, GuardedVstEffect::minContentScale, GuardedVstEffect::maxContentScale);
            }
            return forward (effect, opcode, index, value, ptr, opt);

        // The last effect's close ends what JUCE's effects share, one at a time with every
        // other entry and close (SharedJuceObjects).
        case Vst2::effClose:
        {
            Vst2::VstIntPtr result = 0;
            SharedJuceObjects::end ([&] {
                const bool guarded = effectStates.find (effect) != nullptr;
                result = forward (effect, opcode, index, value, ptr, opt);
                effectStates.release (effect);
                return guarded;
            });
            return result;
        }

        default:
            return forward (effect, opcode, index, value, ptr, opt);
    }
}
} // namespace

Vst2::AEffect* GuardedVstEffect::guard (Vst2::AEffect* effect)
{
    if (effect == nullptr)
        return nullptr;

    if (effectStates.claim (effect) == nullptr)
    {
        effect->dispatcher (effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }

    juceDispatcher.store (effect->dispatcher);
    juceProcessReplacing.store (effect->processReplacing);
    juceSetParameter.store (effect->setParameter);
    juceGetParameter.store (effect->getParameter);

    effect->dispatcher = dispatcher;
    effect->processReplacing = processReplacing;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    // JUCE's own double-precision callback hands the processor a block it has no code for,
    // which returns the input unprocessed; a host that calls it despite the flags hears the
    // single-precision path instead.
    effect->processDoubleReplacing = processDoubleReplacing;
    return effect;
}

// Every callback ends any exception of JUCE's code here: past this point is the host's code,
// which was not built to pass C++ exceptions on.
Vst2::VstIntPtr GuardedVstEffect::dispatcher (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    const auto forward = juceDispatcher.load();
    if (effect == nullptr || forward == nullptr)
        return 0;

    try
    {
        return dispatchChecked (forward, effect, opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

void GuardedVstEffect::processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int sampleFrames)
{
    try
    {
        processChecked (effect, inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void GuardedVstEffect::processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int sampleFrames)
{
    try
    {
        processChecked (effect, inputs, outputs, sampleFrames);
    }
    catch (...)
    {
    }
}

void GuardedVstEffect::setParameter (Vst2::AEffect* effect, int index, float value)
{
    const auto forward = juceSetParameter.load (std::memory_order_relaxed);
    if (effect == nullptr || forward == nullptr)
        return;
    try
    {
        forward (effect, index, value);
    }
    catch (...)
    {
    }
}

float GuardedVstEffect::getParameter (Vst2::AEffect* effect, int index)
{
    const auto forward = juceGetParameter.load (std::memory_order_relaxed);
    if (effect == nullptr || forward == nullptr)
        return 0.0f;
    try
    {
        return forward (effect, index);
    }
    catch (...)
    {
        return 0.0f;
    }
}

#if defined(_WIN32)
 #define HALVANE2_VST2_ENTRY extern "C" __declspec (dllexport)
#else
 #define HALVANE2_VST2_ENTRY extern "C" __attribute__ ((visibility ("default")))
#endif

HALVANE2_VST2_ENTRY Vst2::AEffect* VSTPluginMain (Vst2::audioMasterCallback host);

// The library's entry point; on Linux the linker makes the older name "main" the same function
// (plugin/CMakeLists.txt), since JUCE's own "main" hands out the unchecked effect.
HALVANE2_VST2_ENTRY Vst2::AEffect* VSTPluginMain (Vst2::audioMasterCallback host)
{
    try
    {
        // JUCE's entry point makes (for the first effect) what its effects share; one at a time
        // with every other entry and close.
        Vst2::AEffect* effect = nullptr;
        SharedJuceObjects::create ([&] {
            effect = GuardedVstEffect::guard (juceVSTPluginMain (host));
            return effect != nullptr;
        });
        return effect;
    }
    catch (...)
    {
        return nullptr;
    }
}
