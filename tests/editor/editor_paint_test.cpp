// What the editor draws: LEDs, toggles, read-outs, and the pictures of the whole window.
#include "EditorTestSupport.h"

#include "FactoryPresets.h"

namespace
{
using namespace halvane2test;

// The three LEDs of a switch row at 900 x 300 (u = 9), from the first position on.
struct LedRow
{
    int tag;
    // Centres of the three LEDs in editor pixels at 900 wide; index i is lit for plain value i.
    // The contour LEDs climb by 15.75 (1.75 u), Diffusion's by 17.1 (1.9 u), and Rolloff's run
    // rightwards by 33.3 (3.7 u).
    juce::Point<float> leds[3];
};
// Only valid at the 900 x 300 size the editor opens at by default; at any other size these points
// miss the LEDs.
const LedRow kRowsAt900[] = {
    { kLowContour, { { 270.0f, 153.0f }, { 270.0f, 137.25f }, { 270.0f, 121.5f } } },
    { kHighContour, { { 375.75f, 171.0f }, { 375.75f, 155.25f }, { 375.75f, 139.5f } } },
    { kDiffusion, { { 414.9f, 65.25f }, { 414.9f, 48.15f }, { 414.9f, 31.05f } } },
    { kRolloff, { { 321.75f, 256.5f }, { 355.05f, 256.5f }, { 388.35f, 256.5f } } },
};

TEST_F (EditorTest, EachSwitchLightsTheLedOfItsValue)
{
    auto& e = openEditor();
    settle();
    // All four rows get the same value, so one snapshot checks each row, and each row must light
    // its LED for that value and neither other one.
    for (int value = 0; value < 3; ++value)
    {
        for (auto& row : kRowsAt900)
            processor.setTaggedParameterPlain (row.tag, (float) value);
        const auto image = snapshot();
        for (auto& row : kRowsAt900)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (isLit (image, row.leds[i].x, row.leds[i].y, 9.0f), i == value)
                    << "tag " << row.tag << " value " << value << " LED " << i;
    }
    (void) e;
}

// Hosts set values between the integers (sliders, automation ramps). The LED that is lit, the
// toggle's disc and the host's text must name the same setting, and one click goes to the next.
TEST_F (EditorTest, ThePanelShowsWhatTheHostsTextNamesAndAClickGoesToTheNext)
{
    auto& e = openEditor();
    settle();

    // For a switch row this gives the index of the lit LED, -1 if none is lit and 99 if more than
    // one is; for the two toggles it gives 1 when the centre pixel has the accent colour and 0
    // otherwise.
    const auto shown = [&] (int tag)
    {
        const auto image = snapshot();
        for (auto& row : kRowsAt900)
            if (row.tag == tag)
            {
                int lit = -1;
                for (int i = 0; i < 3; ++i)
                    if (isLit (image, row.leds[i].x, row.leds[i].y, 9.0f))
                        lit = lit < 0 ? i : 99; // two lit LEDs show nothing sensible
                return lit;
            }
        // Any tag without an LED row that is not Input Mute is read from the Reverb Stop button.
        const auto centre = (tag == kInputMute ? e.inputMuteButton : e.reverbStopButton)->getBounds().getCentre();
        return image.getPixelAt (centre.x, centre.y) == juce::Colour (CustomLookAndFeel::accentColour) ? 1 : 0;
    };

    for (int tag : { (int) kLowContour, (int) kHighContour, (int) kRolloff, (int) kDiffusion, (int) kInputMute, (int) kReverbStop })
    {
        auto* param = processor.getTaggedParameter (tag);
        juce::StringArray labels;
        // One label per integer plain value from 0 up to the maximum, so a label's index is the
        // setting it names.
        for (int v = 0; v <= (int) param->getMaximum(); ++v)
            labels.add (param->getTextForValue ((float) v, 0));

        // Normalised values between the integer settings; 0.5, 0.45 and 0.55 probe how a value
        // halfway between two settings is resolved.
        for (float n : { 0.2f, 0.45f, 0.5f, 0.55f, 0.6f, 0.7f, 0.95f, 1.0f })
        {
            SCOPED_TRACE (param->getName (64) + " at " + juce::String (n));
            param->setValueNotifyingHost (n);
            // The setting the host's text names for n; the ASSERT stops the test if that text is
            // none of the integer labels.
            const int named = labels.indexOf (param->getText (n, 0));
            ASSERT_GE (named, 0);
            EXPECT_EQ (shown (tag), named);

            // Made after the host value was set, so only the click's change can end the wait
            // below.
            HostEventRecorder host (processor);
            dynamic_cast<juce::Button*> (child (tag))->triggerClick();
            runMessageLoop (100, [&] { return ! host.events.empty(); });
            // A click steps one setting on and wraps, e.g. with three labels, 2 goes to 0.
            EXPECT_EQ (labels.indexOf (param->getCurrentText (0)), (named + 1) % labels.size());
            EXPECT_EQ (shown (tag), (named + 1) % labels.size());
        }
    }
}

TEST_F (EditorTest, MetersLightOneLedPerNinthOfTheLevelAboveTheAlwaysLitBottom)
{
    auto& e = openEditor();
    settle();
    const struct
    {
        float level;
        int lit;
    } cases[] = { { 0.0f, 1 }, { 0.1f, 1 }, { 0.45f, 5 }, { 0.5f, 5 }, { 0.95f, 9 }, { 1.0f, 9 } };

    for (auto& c : cases)
    {
        e.meterLevelLeft = c.level;
        e.meterLevelRight = 1.0f - c.level;
        const auto image = snapshot();
        // Right meter level is 1 - level: at level 0.45, (int) (0.55 * 9) + 1 = 5; at level 0 it
        // gives 10, which jmin below caps at the 9 LEDs. The left counts in the cases follow the
        // same formula capped at 9, e.g. 0.45 gives (int) 4.05 + 1 = 5.
        const int litRight = (int) ((1.0f - c.level) * 9.0f) + 1;
        for (int k = 0; k < 9; ++k)
        {
            // Row 0 is the bottom LED at y 189; each row up is 15.75 (1.75 u) higher, so row 8 is
            // at 63.
            const float y = 189.0f - (float) k * 15.75f;
            EXPECT_EQ (isLit (image, 540.0f, y, 9.0f), k < c.lit) << "level " << c.level << " row " << k;
            EXPECT_EQ (isLit (image, 578.25f, y, 9.0f), k < juce::jmin (9, litRight)) << "right, row " << k;
        }
    }
}

TEST_F (EditorTest, TogglesShowRedWhenOnAndDarkWhenOff)
{
    auto& e = openEditor();
    settle();
    for (float value : { 0.0f, 1.0f })
    {
        processor.setTaggedParameterPlain (kInputMute, value);
        processor.setTaggedParameterPlain (kReverbStop, 1.0f - value);
        const auto image = snapshot();
        // Centres of the 22-pixel toggles at 623, 252 and 697, 252, their bounds at 900 wide.
        const auto mute = image.getPixelAt (623 + 11, 252 + 11);
        const auto stop = image.getPixelAt (697 + 11, 252 + 11);
        const auto on = juce::Colour (CustomLookAndFeel::accentColour), off = juce::Colour (CustomLookAndFeel::panelColour);
        EXPECT_EQ (mute, value != 0.0f ? on : off);
        EXPECT_EQ (stop, value != 0.0f ? off : on);
    }
    (void) e;
}

TEST_F (EditorTest, AHeldSwitchShowsItsDarkerFace)
{
    auto& e = openEditor();
    settle();
    // Centre pixel of the 36-pixel switch whose bounds are 436, 34 at 900 wide.
    const auto faceAt = [&] { return snapshot().getPixelAt (436 + 18, 34 + 18); };
    const auto released = faceAt();

    auto& button = *e.switchButtons[0];
    const auto centre = button.getScreenBounds().getCentre().toFloat();
    // Drive the press through the window's peer, as the window system does.
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to the editor's window, so the button's screen centre is
    // shifted by the editor's screen position.
    const auto local = centre - e.getScreenPosition().toFloat();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                            juce::Time::currentTimeMillis());
    ASSERT_TRUE (button.isMouseButtonDown());
    // Sampled between press and release, while the button is held down.
    const auto pressed = faceAt();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, juce::ModifierKeys(), 0.0f, 0.0f,
                            juce::Time::currentTimeMillis());
    runMessageLoop (30);

    EXPECT_LT (pressed.getBrightness(), released.getBrightness());
    // After the release is handled, the face must match the released face exactly.
    EXPECT_EQ (faceAt(), released);
}

TEST_F (EditorTest, ReadOutTextsFitTheirBoxesAtEverySize)
{
    // The widest texts each knob can show.
    const struct
    {
        int tag;
        float normalised;
        const char* text;
    } widest[] = { { kPreDelayTime, 1.0f, "200.00" }, { kReverbTime, 1.0f, "9.90" }, { kSize, 1.0f, "99.00" },
                   { kPreDelayTime, 0.44f, "88.00" } };

    auto& e = openEditor();
    for (int width : { 450, 900, 1800 })
    {
        e.setSize (width, width / 3);
        const float u = e.layoutUnit;
        juce::Font font (e.ledTypeface);
        // 3.5 u: at 900 wide, u = 9 and the text is 31.5 pixels high.
        font.setHeight ((float) (3.5 * u));
        for (auto& w : widest)
        {
            processor.setTaggedParameterNormalised (w.tag, w.normalised);
            const auto shown = processor.getTaggedParameterText (w.tag, 1024);
            EXPECT_EQ (shown, juce::String (w.text));
            // Limit is the truncated box width 10 u less u: at 450 wide, 45 - 4.5 = 40.5 pixels;
            // at 900, 90 - 9 = 81.
            EXPECT_LT (font.getStringWidthFloat (shown), (float) (int) (10.0f * u) - u) << shown << " at " << width;
        }
    }
}

TEST_F (EditorTest, Pictures)
{
    // Every picture a person may see: three sizes, the defaults and a factory preset, each
    // overlay. They are looked at by hand; here they only have to be drawn.
    const struct
    {
        const char* name;
        int preset; // -1 for the defaults
        // Compared with the hot spot IDs; any nonzero value opens that overlay.
        int overlay; // 0 none, else the hot spot's ID
    } pictures[] = {
        { "defaults", -1, 0 },
        { "big-80s", 3, 0 },
        { "presets", -1, Halvane2AudioProcessorEditor::kPresetsButtonId },
        { "about", -1, Halvane2AudioProcessorEditor::kAboutButtonId },
    };

    for (int width : { 450, 900, 1800 })
        for (auto& p : pictures)
        {
            // A new processor for each picture, so one picture's preset and size do not carry into
            // the next.
            CountingProcessor fresh;
            if (p.preset >= 0)
                fresh.loadFactoryPreset (p.preset);
            // Stored before createEditor so that the editor opens at this size.
            fresh.setUiSize (width, width / 3);
            std::unique_ptr<Halvane2AudioProcessorEditor> e (dynamic_cast<Halvane2AudioProcessorEditor*> (fresh.createEditor()));
            e->addToDesktop (0);
            e->setVisible (true);
            e->timerCallback();
            runMessageLoop (30);
            // Left 0.6 lights (int) 5.4 + 1 = 6 LEDs and right 0.4 lights (int) 3.6 + 1 = 4, so
            // the pictures show both meters partly lit.
            e->meterLevelLeft = 0.6f;
            e->meterLevelRight = 0.4f;
            if (p.overlay != 0)
                e->buttonClicked (dynamic_cast<juce::Button*> (e->findChildWithID (juce::String (p.overlay))));
            const auto image = e->createComponentSnapshot (e->getLocalBounds(), true, 1.0f);
            EXPECT_EQ (image.getWidth(), width);
            savePicture (image, juce::String ("editor-") + juce::String (width) + "-" + p.name);
            e->removeFromDesktop();
        }
}
} // namespace

namespace
{
// The faders at both ends of their travel: each handle, rim and rounded corners, lies wholly
// inside its fader's bounds, nothing of it on the first or last row or column. Pictures of the
// whole panel at each end for looking at.
TEST_F (EditorTest, FaderHandlesAreWholeAtBothEndsAtEverySize)
{
    auto& e = openEditor();
    settle();
    // Besides the three sizes of the other tests, two widths between the limits.
    for (int width : { 450, 900, 1200, 1500, 1800 })
    {
        e.setSize (width, width / 3);
        for (float end : { 1.0f, 0.0f })
        {
            processor.setTaggedParameterNormalised (kInputLevel, end);
            processor.setTaggedParameterNormalised (kOutputMix, end);
            // The faders are refreshed from the processor here and the message loop is run before
            // the snapshot.
            e.refreshParameter (kInputLevel);
            e.refreshParameter (kOutputMix);
            runMessageLoop (30);
            for (auto* fader : { e.inputLevelFader.get(), e.outputMixFader.get() })
            {
                SCOPED_TRACE (juce::String (width) + " px, " + fader->getComponentID() + " at " + juce::String (end));
                // Stops unless the fader really sits at the end being checked.
                ASSERT_FLOAT_EQ ((float) fader->getValue(), end);
                const auto image = fader->createComponentSnapshot (fader->getLocalBounds(), true, 1.0f);
                const int w = image.getWidth(), h = image.getHeight();
                // drawn counts every pixel that is not fully transparent; onTheEdge counts those
                // on the outer rows and columns.
                int drawn = 0, onTheEdge = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (image.getPixelAt (x, y).getAlpha() != 0)
                        {
                            ++drawn;
                            onTheEdge += (y == 0 || y == h - 1 || x == 0 || x == w - 1) ? 1 : 0;
                        }
                // At 900 wide a fader is 45 pixels wide, so at least 202 drawn pixels are needed.
                EXPECT_GT (drawn, w * w / 10); // the handle is there
                EXPECT_EQ (onTheEdge, 0);
            }
            // The 1200 width is checked but not saved as pictures.
            if (width != 1200)
                savePicture (snapshot(), "editor-" + juce::String (width) + "-faders-" + (end > 0.5f ? "top" : "bottom"));
        }
    }
}
} // namespace
