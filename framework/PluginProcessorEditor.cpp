#include "PluginProcessorEditor.h"

namespace zel
{

// A final object of its own rather than the editor itself, so that a notification arriving while
// the derived editor's destructor runs still finds a whole object, with a vtable that stays put.
class PluginProcessorEditor::ParameterWatch final : public juce::AudioProcessorParameter::Listener
{
public:
    ParameterWatch (PluginProcessorEditor& editorToMark, juce::AudioProcessor& processor)
        : editor (editorToMark), parameters (processor.getParameters())
    {
        for (auto* p : parameters)
            p->addListener (this);
    }

    // Waits for any notification of each parameter already under way on another thread.
    ~ParameterWatch() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    void parameterValueChanged (int parameterIndex, float) override { editor.markParameterChanged (parameterIndex); }
    void parameterGestureChanged (int, bool) override {}

private:
    PluginProcessorEditor& editor;
    // The parameters listened to; the processor owns them and outlives the watch (a processor
    // that goes first detaches its editor before deleting them).
    const juce::Array<juce::AudioProcessorParameter*> parameters;
};

PluginProcessorEditor::PluginProcessorEditor (juce::AudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      editedProcessor (&processorToEdit),
      numDirtyFlags (processorToEdit.getParameters().size()),
      dirtyFlags (std::make_unique<std::atomic<bool>[]> ((size_t) numDirtyFlags))
{
    for (int i = 0; i < numDirtyFlags; ++i)
        dirtyFlags[(size_t) i].store (true, std::memory_order_relaxed);
    anyParameterDirty.store (true, std::memory_order_release);

    // The flags stand before the first notification can arrive.
    watch = std::make_unique<ParameterWatch> (*this, processorToEdit);
    startTimer (refreshIntervalMs);
}

PluginProcessorEditor::~PluginProcessorEditor()
{
    // First, while the flags it marks still stand.
    watch.reset();
    dirtyFlags.reset();
}

void PluginProcessorEditor::detachFromProcessor()
{
    if (editedProcessor == nullptr)
        return;

    stopTimer();
    watch.reset();
    editedProcessor = nullptr;
    anyParameterDirty.store (false, std::memory_order_relaxed);
    setEnabled (false);
    processorDetached();
    repaint();
}

void PluginProcessorEditor::markParameterChanged (int parameterIndex) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= numDirtyFlags)
        return;

    dirtyFlags[(size_t) parameterIndex].store (true, std::memory_order_release);
    anyParameterDirty.store (true, std::memory_order_release);
}

void PluginProcessorEditor::timerCallback()
{
    if (anyParameterDirty.exchange (false, std::memory_order_acquire))
        refreshChangedParameters();

    timerTick();
}

void PluginProcessorEditor::refreshChangedParameters()
{
    // Each flag is cleared before its refresh reads the parameter, so a change that arrives
    // during the refresh marks it again for the next tick.
    const int count = editedProcessor->getParameters().size();
    for (int i = 0; i < count && i < numDirtyFlags; ++i)
        if (dirtyFlags[(size_t) i].exchange (false, std::memory_order_acquire))
            refreshParameter (i);
}

void PluginProcessorEditor::timerTick() {}

} // namespace zel
