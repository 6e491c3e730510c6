#include "PluginProcessorEditor.h"

namespace zel
{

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
    editedProcessor->addListener (this);
    startTimer (refreshIntervalMs);
}

PluginProcessorEditor::~PluginProcessorEditor()
{
    // removeListener takes the processor's listener lock, so no notification is still running
    // on another thread once it returns.
    if (editedProcessor != nullptr)
        editedProcessor->removeListener (this);
    dirtyFlags.reset();
}

void PluginProcessorEditor::detachFromProcessor()
{
    if (editedProcessor == nullptr)
        return;

    stopTimer();
    editedProcessor->removeListener (this);
    editedProcessor = nullptr;
    anyParameterDirty.store (false, std::memory_order_relaxed);
    setEnabled (false);
    processorDetached();
    repaint();
}

void PluginProcessorEditor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    if (parameterIndex < 0 || parameterIndex >= numDirtyFlags)
        return;

    dirtyFlags[(size_t) parameterIndex].store (true, std::memory_order_release);
    anyParameterDirty.store (true, std::memory_order_release);
}

void PluginProcessorEditor::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) {}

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
