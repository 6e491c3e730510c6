// The panel artwork as the editor will draw it.
#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (Artwork, DrawsExactlyTheThreeToOnePanel)
{
    auto drawable = juce::Drawable::createFromImageData (BinaryData::bg_svg, (size_t) BinaryData::bg_svgSize);
    ASSERT_NE (drawable, nullptr);

    // The editor fits the drawing with drawWithin, which scales what is drawn, not the view box:
    // anything outside 900 x 300 would shrink and shift the whole panel.
    EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 900.0f, 300.0f));

    juce::Image image (juce::Image::ARGB, 900, 300, true);
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, { 0.0f, 0.0f, 900.0f, 300.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    // Opaque everywhere, and mostly the panel's dark grey.
    int dark = 0;
    for (int y = 0; y < 300; y += 10)
        for (int x = 0; x < 900; x += 10)
        {
            const auto c = image.getPixelAt (x, y);
            EXPECT_EQ (c.getAlpha(), 255) << x << "," << y;
            dark += c.getBrightness() < 0.35f ? 1 : 0;
        }
    EXPECT_GT (dark, 90 * 30 / 2);
}

// The labels are glyph outlines placed at 100 units to the em and scaled to their size. At the
// editor's first size of 900 x 300 the artwork is drawn one to one, and a label much below 7.5
// pixels blurs there (a "9" reads as an "8", a "G" as an "O").
TEST (Artwork, NoLabelIsSmallerThanItCanBeReadAt900By300)
{
    const auto svg = juce::parseXML (juce::String::fromUTF8 (BinaryData::bg_svg, BinaryData::bg_svgSize));
    ASSERT_NE (svg, nullptr);

    int labels = 0;
    float smallest = 1000.0f;
    for (auto* g : svg->getChildWithTagNameIterator ("g"))
    {
        const auto transform = g->getStringAttribute ("transform");
        if (! transform.contains ("scale("))
            continue;
        const float pixels = 100.0f * transform.fromFirstOccurrenceOf ("scale(", false, false).getFloatValue();
        smallest = juce::jmin (smallest, pixels);
        ++labels;
    }
    EXPECT_GT (labels, 50);
    EXPECT_GE (smallest, 7.5f);
}
