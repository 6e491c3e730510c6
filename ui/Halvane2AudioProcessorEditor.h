#pragma once

#include "CAboutSplash.h"
#include "CPresetsView.h"
#include "CustomLookAndFeel.h"
#include "HostKeyboardFocus.h"
#include "PluginProcessorEditor.h"
#include "ReverbParameterSet.h"

#include <array>
#include <memory>

class Halvane2AudioProcessor;

// The plug-in's editor: a 3:1 panel whose whole layout scales with its width (the layout unit u is
// a hundredth of it). Knobs and faders are JUCE sliders; the switches, toggles and the two overlay
// hot spots are invisible buttons over faces that paint draws. The size lives in the processor's
// stored editor size (getUiSize), and so in the plug-in state.
class Halvane2AudioProcessorEditor : public zel::PluginProcessorEditor,
                                     public juce::Button::Listener,
                                     public juce::Slider::Listener
{
public:
    explicit Halvane2AudioProcessorEditor (Halvane2AudioProcessor& processor);
    ~Halvane2AudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshParameter (int tag) override;
    void timerTick() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // Component IDs of the two overlay hot spots; every other control carries its parameter tag.
    static constexpr int kAboutButtonId = 12;
    static constexpr int kPresetsButtonId = 13;
    static constexpr int kMinWidth = 450, kMinHeight = 150, kMaxWidth = 1800, kMaxHeight = 600;
    static constexpr int kDefaultWidth = 900, kDefaultHeight = 300;
    // Overlays cover (0, 0, width, width x this), truncated: one pixel short of a third at most.
    static constexpr double kOverlayHeightFactor = 0.3333333333;

    Halvane2AudioProcessor& audioProcessor;
    float meterLevelLeft = 0.0f, meterLevelRight = 0.0f; // 0 to 1
    float layoutUnit = 0.0f;

    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Typeface::Ptr abelTypeface, ledTypeface;
    CustomLookAndFeel customLookAndFeel;
    std::unique_ptr<juce::Drawable> background;

    std::unique_ptr<juce::Slider> preDelayKnob, sizeKnob, reverbTimeKnob, inputLevelFader, outputMixFader;
    std::array<std::unique_ptr<juce::TextButton>, 4> switchButtons;
    std::unique_ptr<juce::TextButton> inputMuteButton, reverbStopButton, presetsButton, aboutButton;

    std::unique_ptr<CPresetsView> presetsView;
    std::unique_ptr<CAboutSplash> aboutSplash;

private:
    // Where a control lies, in layout units.
    struct Placement
    {
        juce::Component* component;
        double x, y, w, h;
    };
    std::array<Placement, 13> placements() const;
    void updateSlider (int tag);
    // The host hears of the user's edits only, each inside a gesture: a drag from mouse down to
    // mouse up, or a click, wheel step or reset. A change inside a drag opens a gesture within
    // it, so they are counted per parameter and the host sees the outer one alone.
    void beginGesture (int tag);
    void endGesture (int tag);
    std::array<int, kNumParameters> openGestures {}; // depth, by tag
    // A switch's or toggle's value as the integer its parameter reads it as.
    int integerValue (int tag) const;
    void processorDetached() override;
    // The size last fitted to a host's refused one and announced to the format layer; empty once a
    // host size is taken as it is. A host that answers with another refused size fitting the same
    // way is not asked again, or the two would resize each other without end.
    juce::Rectangle<int> lastAnnouncedFit;
    bool fittingHostSize = false;
    template <typename Overlay, typename... Args>
    void toggleOverlay (std::unique_ptr<Overlay>& overlay, Args&&... args);

    HostKeyboardFocus hostKeyboardFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halvane2AudioProcessorEditor)
};
