// The about overlay: its link over an invisible button, its painting and closing on a click.
#include "CAboutSplash.h"
#include "CustomLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{
struct AboutStandIn : EditorStandIn<CAboutSplash>
{
    using EditorStandIn<CAboutSplash>::EditorStandIn;
    CAboutSplash& splash = overlay;
};
} // namespace

TEST (CAboutSplash, LinkButtonFollowsTheWidth)
{
    // Each width comes with the link button's expected bounds, which scale with the width. At 900
    // the bounds are 0.4, 0.25, 0.2 and 0.02 of it: 360, 225, 180 and 18. At 450 the 112.5 becomes
    // 112.
    const std::pair<int, juce::Rectangle<int>> cases[] = {
        { 450, { 180, 112, 90, 9 } },
        { 900, { 360, 225, 180, 18 } },
        { 1800, { 720, 450, 360, 36 } },
    };

    for (auto [width, bounds] : cases)
    {
        AboutStandIn editor (width);
        EXPECT_EQ (editor.splash.linkButton->getBounds(), bounds) << width;
        // The button has ID "0", no text and alpha 0. Clicks land on it while paint() draws the
        // visible link text.
        EXPECT_EQ (editor.splash.linkButton->getComponentID(), "0");
        EXPECT_EQ (editor.splash.linkButton->getButtonText(), "");
        EXPECT_EQ (editor.splash.linkButton->getAlpha(), 0.0f);
    }
}

TEST (CAboutSplash, PaintsAPanelTheCreditsAndARedLink)
{
    CustomLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel scoped (lookAndFeel);
    AboutStandIn editor (900);
    const auto link = editor.splash.linkButton->getBounds().toFloat();

    // Only the splash's own paint() is recorded, clipped to the editor's bounds. So the first item
    // is the splash's backdrop, not the artwork.
    auto items = record ([&] (juce::Graphics& g) { editor.splash.paint (g); }, editor.getLocalBounds());

    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items[0].bounds, editor.getLocalBounds().toFloat());
    EXPECT_EQ (items[0].colour, juce::Colour (CustomLookAndFeel::panelColour).withAlpha ((juce::uint8) 0xe6));

    int creditGlyphs = 0, linkGlyphs = 0;
    for (const auto& item : items)
    {
        if (item.kind != DrawnItem::glyph)
            continue;
        EXPECT_FLOAT_EQ (item.fontHeight, 18.0f);
        EXPECT_EQ (item.typefaceName, "Abel");
        if (item.colour == juce::Colour (CustomLookAndFeel::accentColour))
        {
            ++linkGlyphs;
            // A glyph's bounds hold its origin, which lies on the baseline, not its top. So the
            // link area is widened by one font height above and below before checking.
            EXPECT_TRUE (link.expanded (0.0f, 18.0f).contains (item.bounds.getPosition())) << item.bounds.toString();
        }
        else
        {
            ++creditGlyphs;
            EXPECT_EQ (item.colour, juce::Colour (CustomLookAndFeel::textColour));
            // The block is centred and ends above the link.
            EXPECT_GT (item.bounds.getY(), 90.0f);
            EXPECT_LT (item.bounds.getY(), link.getY());
        }
    }
    EXPECT_GT (creditGlyphs, 40);
    // Spaces are expected to draw no glyph, so the link's glyph count is its text length without
    // spaces.
    EXPECT_EQ (linkGlyphs, juce::String (CAboutSplash::linkText).removeCharacters (" ").length());

    EXPECT_TRUE (juce::String (CAboutSplash::creditsText).endsWith ("\nVersion 2.1.0"));
    EXPECT_EQ (juce::StringArray::fromLines (CAboutSplash::creditsText).size(), 5);
    EXPECT_TRUE (juce::URL (CAboutSplash::linkAddress).getDomain().endsWith (".example"));

    savePicture (editor, "about_overlay_900");
}

TEST (CAboutSplash, ClickOnTheLinkOpensItAndClickElsewhereCloses)
{
    AboutStandIn editor (900);
    DesktopWindow window (editor);
    juce::StringArray opened;
    editor.splash.openLink = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

    window.clickIn (editor.splash.linkButton->getBounds());
    EXPECT_EQ (opened, juce::StringArray (CAboutSplash::linkAddress));
    EXPECT_EQ (editor.splash.getParentComponent(), &editor);

    // Anywhere on the panel outside the link, even just beside it.
    window.click (juce::Point<float> (359.0f, 230.0f));
    EXPECT_EQ (editor.splash.getParentComponent(), nullptr);
    EXPECT_EQ (opened.size(), 1);

    // Another button, or the same one with another ID, opens nothing.
    juce::TextButton other;
    other.setComponentID ("1");
    // The choice goes by component ID. Even the link button itself opens nothing once its ID is no
    // longer "0".
    editor.splash.buttonClicked (&other);
    editor.splash.linkButton->setComponentID ("7");
    editor.splash.buttonClicked (editor.splash.linkButton.get());
    EXPECT_EQ (opened.size(), 1);
}
