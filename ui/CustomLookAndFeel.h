#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's look on JUCE's version 3 look-and-feel: the embedded Abel typeface for every font
// JUCE resolves through it, the knob and fader drawing, a red caret and the menu and alert colours.
// The editor makes it JUCE's default look-and-feel.
class CustomLookAndFeel : public juce::LookAndFeel_V3
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    // Palette (ARGB).
    static constexpr juce::uint32 panelColour = 0xff232323;
    static constexpr juce::uint32 frameColour = 0xff515151;
    static constexpr juce::uint32 textColour = 0xffd7d7d7;
    static constexpr juce::uint32 accentColour = 0xffb41018;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::Font getPopupMenuFont() override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                     juce::Slider& slider) override;
    // Vertical faders keep their handle's half height plus its rim clear of both ends, so the
    // handle is whole at the ends of the travel at every size; JUCE's 9 px suffices up to 960 px wide.
    int getSliderThumbRadius (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Typeface::Ptr abelTypeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
