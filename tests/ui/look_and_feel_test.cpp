// The look-and-feel: the knob and fader drawing, the typeface for every font, menu font and colours.
#include "CustomLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;

namespace
{
const juce::Colour kPanel (CustomLookAndFeel::panelColour);
const juce::Colour kText (CustomLookAndFeel::textColour);
const juce::Colour kAccent (CustomLookAndFeel::accentColour);
constexpr float kPi = juce::MathConstants<float>::pi;

struct KnobCase
{
    int x, y, w, h;
    float position, start, end;
    juce::Rectangle<float> disc;
    float rim;
    juce::Point<float> dotCentre;
    float dot;
};

// Disc: the rectangle inset by w/100, shrunk to 75 % about the centre. Dot: 0.55 of
// (min of the integer halves - 0.07 w) from the centre, angle 0 straight up, clockwise.
const KnobCase kKnobCases[] = {
    // 70 x 70, half way between 1.2 pi and 2.8 pi: pointing straight up, 16.555 above the centre.
    { 0, 0, 70, 70, 0.5f, 1.2f * kPi, 2.8f * kPi, { 35.0f - 25.725f, 35.0f - 25.725f, 51.45f, 51.45f }, 1.4f, { 35.0f, 18.445f }, 7.0f },
    // Not square and moved: an elliptic disc; the pointer follows the smaller half (r0 = 30 - 7).
    { 10, 20, 100, 60, 0.0f, 1.2f * kPi, 2.8f * kPi, { 23.25f, 28.25f, 73.5f, 43.5f }, 2.0f,
      { 60.0f + std::cos (0.7f * kPi) * 12.65f, 50.0f + std::sin (0.7f * kPi) * 12.65f }, 10.0f },
    // A quarter turn clockwise points right.
    { 0, 0, 70, 70, 0.25f, 0.0f, 2.0f * kPi, { 35.0f - 25.725f, 35.0f - 25.725f, 51.45f, 51.45f }, 1.4f, { 51.555f, 35.0f }, 7.0f },
};

std::vector<DrawnItem> drawLinear (CustomLookAndFeel& lookAndFeel, juce::Slider::SliderStyle style, int x, int y, int w, int h,
                                   float position, bool background = false)
{
    juce::Slider slider;
    return record ([&] (juce::Graphics& g) {
        if (background)
            lookAndFeel.drawLinearSliderBackground (g, x, y, w, h, position, 0.0f, (float) h, style, slider);
        else
            lookAndFeel.drawLinearSlider (g, x, y, w, h, position, 0.0f, (float) h, style, slider);
    });
}
} // namespace

TEST (CustomLookAndFeel, KnobIsADiscWithARimAndAPointerDot)
{
    CustomLookAndFeel lookAndFeel;
    juce::Slider slider;

    for (const auto& c : kKnobCases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " at " + juce::String (c.position));
        auto items = record ([&] (juce::Graphics& g) {
            lookAndFeel.drawRotarySlider (g, c.x, c.y, c.w, c.h, c.position, c.start, c.end, slider);
        });

        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[0].colour, kPanel.withAlpha ((juce::uint8) 0xd9));
        expectRect (items[0].bounds, c.disc);
        // The rim is stroked over the disc's outline, half its thickness on either side.
        EXPECT_EQ (items[1].colour, kText);
        expectRect (items[1].bounds, c.disc.expanded (c.rim / 2.0f), 0.02f);
        EXPECT_EQ (items[2].colour, kText);
        expectRect (items[2].bounds, juce::Rectangle<float> (c.dot, c.dot).withCentre (c.dotCentre), 0.01f);
    }
}

TEST (CustomLookAndFeel, VerticalFaderIsAThumbWithACentreLine)
{
    CustomLookAndFeel lookAndFeel;

    // 50 wide: thumb 40 x 15 centred on the width and the position, rim and line 1.5 thick,
    // the line from 15 to 35. The x argument is not added.
    for (int x : { 0, 30 })
    {
        auto items = drawLinear (lookAndFeel, juce::Slider::LinearVertical, x, 0, 50, 200, 100.0f);
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[0].colour, kPanel);
        expectRect (items[0].bounds, { 5.0f, 92.5f, 40.0f, 15.0f });
        EXPECT_EQ (items[1].colour, kText);
        expectRect (items[1].bounds, { 4.25f, 91.75f, 41.5f, 16.5f }, 0.02f);
        EXPECT_EQ (items[2].colour, kText);
        expectRect (items[2].bounds, { 15.0f, 99.25f, 20.0f, 1.5f });
    }

    // Width 0: nothing with an area.
    for (const auto& item : drawLinear (lookAndFeel, juce::Slider::LinearVertical, 0, 0, 0, 200, 100.0f))
        EXPECT_TRUE (item.bounds.isEmpty()) << item.bounds.toString();
}

TEST (CustomLookAndFeel, HorizontalSliderIsARedTrackAndThumb)
{
    CustomLookAndFeel lookAndFeel;

    // 200 x 20 (u = 2, m = 10): the track from (10, 10) on past the right edge, 6 thick with round
    // caps; the thumb a circle of diameter 10 around the position, rim 2.5.
    auto items = drawLinear (lookAndFeel, juce::Slider::LinearHorizontal, 0, 0, 200, 20, 50.0f);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].colour, kAccent);
    expectRect (items[0].bounds, { 7.0f, 7.0f, 206.0f, 6.0f }, 0.05f);
    EXPECT_EQ (items[1].colour, kAccent);
    expectRect (items[1].bounds, { 45.0f, 5.0f, 10.0f, 10.0f });
    EXPECT_EQ (items[2].colour, kText);
    expectRect (items[2].bounds, { 43.75f, 3.75f, 12.5f, 12.5f }, 0.02f);
}

TEST (CustomLookAndFeel, OtherSliderStylesAndTheBackgroundDrawNothing)
{
    CustomLookAndFeel lookAndFeel;

    for (auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical, juce::Slider::TwoValueHorizontal,
                        juce::Slider::TwoValueVertical, juce::Slider::ThreeValueHorizontal, juce::Slider::ThreeValueVertical })
        EXPECT_TRUE (drawLinear (lookAndFeel, style, 0, 0, 50, 200, 100.0f).empty()) << (int) style;

    for (auto style : { juce::Slider::LinearVertical, juce::Slider::LinearHorizontal, juce::Slider::LinearBar })
        EXPECT_TRUE (drawLinear (lookAndFeel, style, 0, 0, 50, 200, 100.0f, true).empty()) << (int) style;
}

TEST (CustomLookAndFeel, EveryFontResolvesToAbel)
{
    CustomLookAndFeel lookAndFeel;
    ASSERT_NE (lookAndFeel.abelTypeface, nullptr);
    EXPECT_EQ (lookAndFeel.abelTypeface->getName(), "Abel");

    const juce::Font fonts[] = { juce::Font (14.0f), juce::Font (30.0f, juce::Font::bold),
                                 juce::Font (9.0f, juce::Font::italic | juce::Font::bold),
                                 juce::Font ("Some Other Face", 12.0f, juce::Font::plain),
                                 juce::Font (juce::Font::getDefaultMonospacedFontName(), 20.0f, juce::Font::underlined) };

    for (const auto& font : fonts)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font), lookAndFeel.abelTypeface) << font.toString();

    // Through JUCE's font machinery, while it is the default look-and-feel.
    ScopedDefaultLookAndFeel scoped (lookAndFeel);
    for (const auto& font : fonts)
        EXPECT_EQ (juce::Font (font).getTypefacePtr(), lookAndFeel.abelTypeface) << font.toString();
}

TEST (CustomLookAndFeel, MenuFontCaretAndColours)
{
    CustomLookAndFeel lookAndFeel;

    const auto menuFont = lookAndFeel.getPopupMenuFont();
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 16.0f);
    EXPECT_EQ (menuFont.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (menuFont.getHorizontalScale(), 1.0f);
    EXPECT_FLOAT_EQ (menuFont.getExtraKerningFactor(), 0.0f);

    std::unique_ptr<juce::CaretComponent> caret (lookAndFeel.createCaretComponent (nullptr));
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId), kAccent);

    const std::pair<int, juce::uint32> colours[] = { { juce::PopupMenu::backgroundColourId, 0xfff5f5f5 },
                                                      { juce::PopupMenu::highlightedBackgroundColourId, 0xff0b5d6b },
                                                      { juce::AlertWindow::backgroundColourId, 0xff232323 },
                                                      { juce::AlertWindow::textColourId, 0xffd7d7d7 } };
    for (auto [id, argb] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id), juce::Colour (argb)) << std::hex << id;
}

// A strip of knobs and faders drawn by real JUCE sliders, for a person to look at.
TEST (CustomLookAndFeel, PictureOfKnobsAndFaders)
{
    CustomLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel scoped (lookAndFeel);

    struct Strip : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (CustomLookAndFeel::frameColour)); }
    } strip;
    strip.setSize (560, 200);

    juce::OwnedArray<juce::Slider> sliders;
    for (int i = 0; i < 4; ++i)
    {
        auto* knob = sliders.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox));
        knob->setRotaryParameters (1.2f * kPi, 2.8f * kPi, true);
        knob->setValue (knob->getMinimum() + i / 3.0 * (knob->getMaximum() - knob->getMinimum()));
        knob->setBounds (10 + i * 80, 10, 70, 70);
        strip.addAndMakeVisible (knob);
    }
    for (int i = 0; i < 3; ++i)
    {
        auto* fader = sliders.add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox));
        fader->setValue (fader->getMinimum() + i / 2.0 * (fader->getMaximum() - fader->getMinimum()));
        fader->setBounds (340 + i * 70, 10, 50, 180);
        strip.addAndMakeVisible (fader);
    }
    auto* horizontal = sliders.add (new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox));
    horizontal->setValue (0.3 * horizontal->getMaximum());
    horizontal->setBounds (10, 120, 300, 30);
    strip.addAndMakeVisible (horizontal);

    const auto image = savePicture (strip, "look_and_feel_knobs_and_faders");
    // The first knob's centre is the disc's dark fill, not the frame colour behind it.
    EXPECT_NE (image.getPixelAt (45, 45), juce::Colour (CustomLookAndFeel::frameColour));
}
