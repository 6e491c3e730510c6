#include "GuardedVstEffect.h"

#include "LinuxEditorAttachment.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// JUCE's entry point, renamed where JUCE's VST2 client is compiled (plugin/CMakeLists.txt).
extern "C" Vst2::AEffect* juceVSTPluginMain (Vst2::audioMasterCallback host);

namespace
{
// JUCE's callbacks are the same static functions for every effect, so one copy serves all.
std::atomic<Vst2::AEffectDispatcherProc> juceDispatcher { nullptr };
std::atomic<Vst2::AEffectProcessProc> juceProcessReplacing { nullptr };
std::atomic<Vst2::AEffectProcessDoubleProc> juceProcessDoubleReplacing { nullptr };

// effGetChunk answers a pointer into a block that JUCE's client frees at the next effSetChunk
// (and on a timer two seconds later). Hosts save on a thread of their own while the user restores
// on another, so the host is given a copy of its own instead, valid until the effect's next
// effGetChunk, and the effect's chunk calls run one at a time so that the copy is made whole.
struct Chunks
{
    std::mutex lock;
    std::vector<char> answered;
};

std::mutex chunksLock;
std::map<const Vst2::AEffect*, std::shared_ptr<Chunks>> chunksOfEffects;

std::shared_ptr<Chunks> chunksOf (const Vst2::AEffect* effect)
{
    const std::lock_guard<std::mutex> lock (chunksLock);
    auto& chunks = chunksOfEffects[effect];
    if (chunks == nullptr)
        chunks = std::make_shared<Chunks>();
    return chunks;
}

void forgetChunks (const Vst2::AEffect* effect)
{
    const std::lock_guard<std::mutex> lock (chunksLock);
    chunksOfEffects.erase (effect);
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

// Runs JUCE's process callback only when it can read every channel the effect declares.
template <typename Sample, typename Process>
void processChecked (Process process, Vst2::AEffect* effect, Sample** inputs, Sample** outputs, int sampleFrames)
{
    if (sampleFrames <= 0 || process == nullptr || effect == nullptr)
        return;

    if (hasEveryChannel (inputs, effect->numInputs) && hasEveryChannel (outputs, effect->numOutputs))
    {
        process (effect, inputs, outputs, sampleFrames);
        return;
    }

    if (outputs != nullptr)
        for (int i = 0; i < effect->numOutputs; ++i)
            if (outputs[i] != nullptr)
                std::memset (outputs[i], 0, sizeof (Sample) * (size_t) sampleFrames);
}
} // namespace

Vst2::AEffect* GuardedVstEffect::guard (Vst2::AEffect* effect)
{
    if (effect == nullptr)
        return nullptr;

    juceDispatcher.store (effect->dispatcher);
    juceProcessReplacing.store (effect->processReplacing);
    juceProcessDoubleReplacing.store (effect->processDoubleReplacing);

    effect->dispatcher = dispatcher;
    effect->processReplacing = processReplacing;
    if (effect->processDoubleReplacing != nullptr)
        effect->processDoubleReplacing = processDoubleReplacing;
    return effect;
}

Vst2::VstIntPtr GuardedVstEffect::dispatcher (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    const auto forward = juceDispatcher.load();
    if (effect == nullptr || forward == nullptr)
        return 0;

    switch (opcode)
    {
        case Vst2::effSetProgramName:
        {
            if (ptr == nullptr)
                return 0;
            // JUCE reads the name up to its terminator; a host's buffer may have none.
            char name[maxProgramNameLength + 1] = {};
            const auto* text = static_cast<const char*> (ptr);
            for (int i = 0; i < maxProgramNameLength && text[i] != 0; ++i)
                name[i] = text[i];
            return forward (effect, opcode, index, value, name, opt);
        }

        case Vst2::effGetChunk:
        {
            if (ptr == nullptr)
                return 0;
            const auto chunks = chunksOf (effect);
            const std::lock_guard<std::mutex> lock (chunks->lock);
            void* data = nullptr;
            const auto size = forward (effect, opcode, index, value, &data, opt);
            if (size <= 0 || data == nullptr)
            {
                *static_cast<void**> (ptr) = data;
                return size;
            }
            chunks->answered.assign (static_cast<const char*> (data), static_cast<const char*> (data) + size);
            *static_cast<void**> (ptr) = chunks->answered.data();
            return size;
        }

        case Vst2::effSetChunk:
        {
            const auto chunks = chunksOf (effect);
            const std::lock_guard<std::mutex> lock (chunks->lock);
            return forward (effect, opcode, index, value, ptr, opt);
        }

        case Vst2::effClose:
        {
            const auto result = forward (effect, opcode, index, value, ptr, opt);
            forgetChunks (effect);
            return result;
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

        default:
            return forward (effect, opcode, index, value, ptr, opt);
    }
}

void GuardedVstEffect::processReplacing (Vst2::AEffect* effect, float** inputs, float** outputs, int sampleFrames)
{
    processChecked (juceProcessReplacing.load (std::memory_order_relaxed), effect, inputs, outputs, sampleFrames);
}

void GuardedVstEffect::processDoubleReplacing (Vst2::AEffect* effect, double** inputs, double** outputs, int sampleFrames)
{
    processChecked (juceProcessDoubleReplacing.load (std::memory_order_relaxed), effect, inputs, outputs, sampleFrames);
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
    return GuardedVstEffect::guard (juceVSTPluginMain (host));
}
