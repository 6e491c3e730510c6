/*
 * Implements the plug-in's look. The constructor loads the embedded Abel font once and sets the
 * menu and alert colours, and every font resolved through this look-and-feel gets that single
 * typeface back. All slider drawing scales strokes, insets and thumbs with the slider's width, so
 * the picture keeps its proportions as the editor resizes. Linear sliders draw everything in
 * drawLinearSlider and leave drawLinearSliderBackground empty. getSliderThumbRadius widens a
 * vertical fader's end margins to fit the thumb drawn here.
 */
#include "CustomLookAndFeel.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

CustomLookAndFeel::CustomLookAndFeel()
{
    abelTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::AbelRegular_ttf, (size_t) BinaryData::AbelRegular_ttfSize);

    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff0b5d6b));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (panelColour));
    setColour (juce::AlertWindow::textColourId, juce::Colour (textColour));
}

CustomLookAndFeel::~CustomLookAndFeel()
{
    // Drops only this object's reference; fonts still holding the ref-counted typeface keep it
    // alive.
    abelTypeface = nullptr;
}

juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    // The requested name, weight and style are ignored, so bold or italic requests get the same
    // regular face.
    return abelTypeface;
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    // A fixed height: menus keep their size whatever the editor's size.
    juce::Font font;
    // Plain style, unscaled width, no extra kerning.
    font.setSizeAndStyle (16.0f, juce::Font::plain, 1.0f, 0.0f);
    return font;
}

juce::CaretComponent* CustomLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, juce::Colour (accentColour));
    return caret;
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float sliderPos, float, float,
                                          juce::Slider::SliderStyle style, juce::Slider&)
{
    const float w = (float) width;

    if (style == juce::Slider::LinearVertical)
    {
        // The fader: a rounded thumb with a centre line, no track.
        const float k = (float) (0.1 * width);
        const float thumbWidth = std::max (0.0f, w - 2.0f * k);
        const float thumbHeight = std::max (0.0f, 0.3f * w);
        const float thickness = (float) (0.03 * width);
        const juce::Rectangle<float> thumb (0.5f * w - thumbWidth / 2.0f, sliderPos - thumbHeight / 2.0f, thumbWidth, thumbHeight);

        g.setColour (juce::Colour (panelColour));
        g.fillRoundedRectangle (thumb, k);
        g.setColour (juce::Colour (textColour));
        g.drawRoundedRectangle (thumb, k, thickness);

        // The line starts 0.2 w into the thumb and is 0.4 w shorter than it, so it stays centred.
        // At 50 px it runs from 15 to 35 inside a thumb spanning 5 to 45.
        const float x1 = thumb.getX() + (float) (0.2 * width);
        const float x2 = x1 + std::max (0.0f, thumbWidth - (float) (0.4 * width));
        g.drawLine (x1, thumb.getCentreY(), x2, thumb.getCentreY(), thickness);
    }
    else if (style == juce::Slider::LinearHorizontal)
    {
        const float u = (float) (0.01 * width);
        // m is half the height. With a 20 px height the track runs at y 10 and the thumb, m
        // across, spans y 5 to 15.
        const float m = 0.5f * (float) height;

        // The track runs on past the right edge; the component clips it.
        juce::Path track;
        track.startNewSubPath (m, m);
        track.lineTo (w + m, m);
        g.setColour (juce::Colour (accentColour));
        g.strokePath (track, juce::PathStrokeType (3.0f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

        const juce::Rectangle<float> thumb (sliderPos - m / 2.0f, m / 2.0f, m, m);
        // Filled with the accent colour still set for the track, then outlined in the text colour.
        g.fillEllipse (thumb);
        g.setColour (juce::Colour (textColour));
        g.drawEllipse (thumb, (float) (1.25 * (double) u));
    }
}

int CustomLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const int standard = juce::LookAndFeel_V3::getSliderThumbRadius (slider);
    if (slider.getSliderStyle() != juce::Slider::LinearVertical)
        return standard;
    // Half of the 0.3 w handle, half of its 0.03 w rim, and a clear pixel beyond the smoothing.
    const double w = slider.getWidth();
    // Example: a 48 px fader gives ceil(7.92) + 1 = 9.
    return std::max (standard, (int) std::ceil (0.15 * w + 0.015 * w) + 1);
}

void CustomLookAndFeel::drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                                    juce::Slider::SliderStyle, juce::Slider&)
{
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const float w = (float) width;
    const float h = (float) height;
    // width / 2 is integer division. At 60 × 60 the radius is 30 − 4.2 = 25.8, so the dot's centre
    // lies about 14.2 px from the knob's centre.
    const float radius = (float) std::min (width / 2, height / 2) - 0.07f * w;
    const float centreX = (float) x + 0.5f * w;
    const float centreY = (float) y + 0.5f * h;
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The disc: an ellipse inset by a hundredth of the width on every side, shrunk to 75 %.
    const float inset = (float) (0.01 * width);
    // The total of both sides' insets, so the ellipse stays centred before the scale about the
    // centre.
    const float insets = (float) (0.02 * width);
    juce::Path disc;
    disc.addEllipse ((float) x + inset, (float) y + inset, w - insets, h - insets);
    disc.applyTransform (juce::AffineTransform::scale (0.75f, 0.75f, centreX, centreY));

    g.setColour (juce::Colour (panelColour).withAlpha ((juce::uint8) 0xd9));
    g.fillPath (disc);
    g.setColour (juce::Colour (textColour));
    g.strokePath (disc, juce::PathStrokeType ((float) (0.02 * width), juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    // The pointer dot: angle 0 points straight up, larger angles turn clockwise.
    const float dotSize = (float) (0.1 * width);
    // Example: angle 0 gives direction −π/2, so cos is 0 and sin is −1, putting the dot straight
    // above the centre.
    const float direction = (float) ((double) angle - juce::MathConstants<double>::halfPi);
    const float dotX = centreX + std::cos (direction) * 0.55f * radius;
    const float dotY = centreY + std::sin (direction) * 0.55f * radius;
    g.fillEllipse (dotX - dotSize / 2.0f, dotY - dotSize / 2.0f, dotSize, dotSize);
}
