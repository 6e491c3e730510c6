#include "CustomLookAndFeel.h"

CustomLookAndFeel::CustomLookAndFeel() {}
CustomLookAndFeel::~CustomLookAndFeel() { abelTypeface = nullptr; }

juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Font CustomLookAndFeel::getPopupMenuFont() { return juce::LookAndFeel_V3::getPopupMenuFont(); }

juce::CaretComponent* CustomLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return juce::LookAndFeel_V3::createCaretComponent (keyFocusOwner);
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider&)
{
}

void CustomLookAndFeel::drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                                    juce::Slider::SliderStyle, juce::Slider&)
{
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) {}
