// What the controls write to the processor, what they take from it, and the meters.
#include "EditorTestSupport.h"

namespace
{
using namespace halvane2test;

TEST_F (EditorTest, SwitchAndToggleClicksStepTheirParameterInOneGestureEachAndApplyItTwice)
{
    const struct
    {
        int tag;
        float start;
        std::vector<float> afterEachClick;
    } cases[] = {
        { kLowContour, 2.0f, { 0.0f, 1.0f, 2.0f } },
        { kDiffusion, 0.0f, { 1.0f, 2.0f, 0.0f } },
        { kRolloff, 1.0f, { 2.0f, 0.0f, 1.0f } },
        { kHighContour, 0.0f, { 1.0f } },
        { kInputMute, 0.0f, { 1.0f, 0.0f } },
        { kReverbStop, 1.0f, { 0.0f, 1.0f } },
        // Values between the integers, as host automation leaves them, step from what plays.
        { kDiffusion, 0.9f, { 1.0f } },
        { kLowContour, 1.9f, { 2.0f } },
        { kInputMute, 0.5f, { 1.0f } },
        { kReverbStop, 0.6f, { 0.0f } },
    };

    auto& e = openEditor();
    settle();
    for (auto& c : cases)
    {
        processor.setTaggedParameterPlain (c.tag, c.start);
        auto* button = dynamic_cast<juce::Button*> (child (c.tag));
        ASSERT_NE (button, nullptr) << c.tag;

        for (float expected : c.afterEachClick)
        {
            HostEventRecorder host (processor);
            processor.changes.clear();
            button->triggerClick();
            runMessageLoop (100, [&] { return ! host.events.empty(); });

            EXPECT_EQ (processor.getTaggedParameterPlain (c.tag), expected) << "tag " << c.tag;
            const auto normalised = processor.getTaggedParameter (c.tag)->convertTo0to1 (expected);
            EXPECT_EQ (host.events, (std::vector<std::string> {
                                        "begin " + std::to_string (c.tag),
                                        "value " + std::to_string (c.tag) + " " + juce::String (normalised, 4).toStdString(),
                                        "end " + std::to_string (c.tag) }))
                << "tag " << c.tag;
            EXPECT_EQ (processor.changes, (std::map<int, int> { { c.tag, 2 } })) << "tag " << c.tag;
        }
    }
    (void) e;
}

TEST_F (EditorTest, AValueFromTheHostIsShownAndWrittenBackOnceOnTheSliderStep)
{
    auto& e = openEditor();
    settle();

    const struct
    {
        int tag;
        float hostValue, shown;
        bool writtenBack;
    } cases[] = {
        { kSize, 0.12345f, 0.123f, true },
        { kPreDelayTime, 0.9996f, 1.0f, true },
        { kInputLevel, 0.9521f, 0.952f, false }, // snaps to what the fader holds: nothing comes back
        { kOutputMix, 0.0004f, 0.0f, true },
    };
    for (auto& c : cases)
    {
        auto* slider = dynamic_cast<juce::Slider*> (child (c.tag));
        HostEventRecorder host (processor);
        processor.getTaggedParameter (c.tag)->setValueNotifyingHost (c.hostValue); // host automation
        host.events.clear();

        e.timerCallback();
        runMessageLoop (50);

        EXPECT_NEAR (slider->getValue(), c.shown, 1e-6) << c.tag;
        if (c.writtenBack)
        {
            EXPECT_NEAR (processor.getTaggedParameterNormalised (c.tag), c.shown, 1e-6f) << c.tag;
            ASSERT_EQ (host.events.size(), 3u) << c.tag;
            EXPECT_EQ (host.events.front(), "begin " + std::to_string (c.tag));
            EXPECT_EQ (host.events.back(), "end " + std::to_string (c.tag));
        }
        else
        {
            EXPECT_TRUE (host.events.empty()) << c.tag;
        }
    }
    EXPECT_NEAR (processor.getTaggedParameterPlain (kSize), 13.054f, 1e-4f);
}

TEST_F (EditorTest, OpeningTheEditorWritesBackEveryNonZeroKnobAndFaderOnce)
{
    auto& e = openEditor();
    HostEventRecorder host (processor);
    settle();

    std::vector<std::string> begins;
    for (auto& event : host.events)
        if (event.rfind ("begin", 0) == 0)
            begins.push_back (event);
    // The defaults: Pre-Delay 0 reports nothing; the other four are not 0.
    std::sort (begins.begin(), begins.end());
    EXPECT_EQ (begins, (std::vector<std::string> { "begin 1", "begin 2", "begin 7", "begin 8" }));
    EXPECT_NEAR (processor.getTaggedParameterNormalised (kInputLevel), 0.952f, 1e-6f);
    (void) e;
}

juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods, int clicks)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, centre, now, clicks, false);
}

TEST_F (EditorTest, DoubleClickOrAltClickReturnsAKnobOrFaderToItsDefault)
{
    const struct
    {
        int tag;
        float normalised, plain;
    } cases[] = {
        { kInputLevel, 0.952f, -0.024f }, // 60/63 on the 0.001 step
        { kReverbTime, 0.5f, 5.0f },
        { kPreDelayTime, 0.0f, 0.0f },
    };

    for (bool alt : { false, true })
        for (auto& c : cases)
        {
            auto& e = openEditor();
            settle();
            auto* slider = dynamic_cast<juce::Slider*> (child (c.tag));
            processor.setTaggedParameterNotifyingHost (c.tag, 0.3f);
            e.timerCallback();
            runMessageLoop (30);
            ASSERT_NEAR (slider->getValue(), 0.3, 1e-9);

            if (alt)
            {
                slider->mouseDown (mouseEventOn (*slider, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1));
                slider->mouseUp (mouseEventOn (*slider, juce::ModifierKeys (juce::ModifierKeys::altModifier), 1));
            }
            else
            {
                slider->mouseDoubleClick (mouseEventOn (*slider, {}, 2));
            }
            runMessageLoop (30);
            EXPECT_NEAR (processor.getTaggedParameterNormalised (c.tag), c.normalised, 1e-6f) << c.tag << (alt ? " alt" : "");
            EXPECT_NEAR (processor.getTaggedParameterPlain (c.tag), c.plain, 1e-4f) << c.tag << (alt ? " alt" : "");
        }
}

TEST_F (EditorTest, MetersTakeThePeaksShowThemAtOnceAndFallByAStepATick)
{
    auto& e = openEditor();
    settle();

    struct Step
    {
        float peakLeft, peakRight, levelLeft, levelRight;
    };
    const Step steps[] = {
        { 0.5f, 2.0f, 0.45f, 1.0f },
        { 0.0f, 0.0f, 0.4f, 0.95f },
        { 0.3f, 1.05f, 0.35f, 1.0f }, // a smaller peak than the level does not lift it
        { -1.0f, 0.0f, 0.3f, 0.95f },
    };
    for (auto& s : steps)
    {
        processor.peakLevelLeft = s.peakLeft;
        processor.peakLevelRight = s.peakRight;
        e.timerCallback();
        EXPECT_NEAR (e.meterLevelLeft, s.levelLeft, 1e-6f);
        EXPECT_NEAR (e.meterLevelRight, s.levelRight, 1e-6f);
        EXPECT_EQ (processor.peakLevelLeft.load(), 0.0f); // taken, so the audio thread starts again
        EXPECT_EQ (processor.peakLevelRight.load(), 0.0f);
    }

    processor.peakLevelLeft = 1.0f;
    e.timerCallback();
    int ticks = 1;
    while (e.meterLevelLeft > 0.0f && ticks < 100)
    {
        e.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (ticks, 20); // 0.95 after the peak, then 19 more steps to 0
}

TEST_F (EditorTest, ProcessedAudioReachesTheMeters)
{
    auto& e = openEditor();
    settle();
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block) // past the input gain's smoothing from 0
    {
        buffer.clear();
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.5f);
        processor.processBlock (buffer, midi);
    }
    e.timerCallback();
    EXPECT_NEAR (e.meterLevelLeft, 0.45f, 0.01f);
    EXPECT_EQ (e.meterLevelRight, 0.0f);
}
} // namespace
