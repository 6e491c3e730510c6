#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace zel
{

// Editor base: a parameter change, on whatever thread it happens, only marks its index dirty; a
// 40 ms timer on the message thread then calls refreshParameter once per dirty index, in
// ascending order, and timerTick on every tick. The flags start set, so the first tick refreshes
// every parameter.
class PluginProcessorEditor : public juce::AudioProcessorEditor,
                              public juce::Timer
{
public:
    explicit PluginProcessorEditor (juce::AudioProcessor& processor);
    ~PluginProcessorEditor() override;

    // The index is JUCE's parameter index, which the framework's processor makes equal to the tag.
    virtual void refreshParameter (int parameterIndex) = 0;
    virtual void refreshChangedParameters();
    virtual void timerTick();

    // Marks an index for the next tick; indices without a flag are ignored. Any thread, wait-free.
    void markParameterChanged (int parameterIndex) noexcept;
    void timerCallback() override;

    static constexpr int refreshIntervalMs = 40;

    // The processor is being destroyed while this editor is still open (a host that released
    // the plug-in before closing its view). From here on nothing of the processor is read: the
    // timer stops, the listener is gone, the editor takes no more input, and its destructor
    // leaves the processor alone. Message thread, or with the message manager locked.
    void detachFromProcessor();
    bool hasProcessor() const noexcept { return editedProcessor != nullptr; }

protected:
    // The derived editor drops whatever else refers to the processor.
    virtual void processorDetached() {}

    juce::AudioProcessor* editedProcessor; // null once detached

private:
    // One flag per parameter the processor had when the editor was built; never resized, so the
    // scan and notifications from other threads can run at the same time.
    const int numDirtyFlags;
    std::unique_ptr<std::atomic<bool>[]> dirtyFlags;
    std::atomic<bool> anyParameterDirty { true };

    // Listens on each parameter's own list rather than the processor's: JUCE walks a parameter's
    // list (values and gestures) holding that parameter's lock, which removeListener takes too,
    // so once the watch is gone no notification is still inside it. The processor's list is walked
    // without that lock, and a notification under way could reach an editor already deleted.
    class ParameterWatch;
    std::unique_ptr<ParameterWatch> watch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessorEditor)
};

} // namespace zel
