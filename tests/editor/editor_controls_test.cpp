// What the controls write to the processor, what they take from it, and the meters.
#include "EditorTestSupport.h"

namespace
{
using namespace halvane2test;

TEST_F (EditorTest, SwitchAndToggleClicksStepTheirParameterInOneGestureEachAndApplyItTwice)
{
    // Each case sets a plain start value and lists the plain value expected after each successive
    // click; the three-way switches cycle, for example kLowContour from 2 goes to 0, 1, 2, and the
    // toggles flip between 0 and 1.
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
            // A new recorder and a cleared change map for each click, so what is checked below
            // comes only from this click.
            HostEventRecorder host (processor);
            processor.changes.clear();
            button->triggerClick();
            // Stops waiting at the first host event, or after 100 ms; the check below then needs
            // the whole begin, value and end sequence.
            runMessageLoop (100, [&] { return ! host.events.empty(); });

            EXPECT_EQ (processor.getTaggedParameterPlain (c.tag), expected) << "tag " << c.tag;
            // The expected host value is the plain value mapped to 0..1 by the parameter itself
            // and compared as text with four decimals.
            const auto normalised = processor.getTaggedParameter (c.tag)->convertTo0to1 (expected);
            EXPECT_EQ (host.events, (std::vector<std::string> {
                                        "begin " + std::to_string (c.tag),
                                        "value " + std::to_string (c.tag) + " " + juce::String (normalised, 4).toStdString(),
                                        "end " + std::to_string (c.tag) }))
                << "tag " << c.tag;
            // The map must hold only this tag, with a count of two: no other parameter is touched.
            EXPECT_EQ (processor.changes, (std::map<int, int> { { c.tag, 2 } })) << "tag " << c.tag;
        }
    }
    (void) e;
}

TEST_F (EditorTest, AValueFromTheHostIsShownOnTheSliderStepAndNeverWrittenBack)
{
    auto& e = openEditor();
    settle();

    // Each host value is shown on the slider's 0.001 step (0.12345 as 0.123, 0.9996 as 1.0, 0.0004
    // as 0.0), while the processor must keep the exact host value.
    const struct
    {
        int tag;
        float hostValue, shown;
    } cases[] = {
        { kSize, 0.12345f, 0.123f },
        { kPreDelayTime, 0.9996f, 1.0f },
        { kInputLevel, 0.9521f, 0.952f },
        { kOutputMix, 0.0004f, 0.0f },
    };
    for (auto& c : cases)
    {
        auto* slider = dynamic_cast<juce::Slider*> (child (c.tag));
        HostEventRecorder host (processor);
        processor.getTaggedParameter (c.tag)->setValueNotifyingHost (c.hostValue); // host automation
        // Drops the events caused by the automation itself, so only what the editor sends
        // afterwards counts.
        host.events.clear();

        e.timerCallback();
        runMessageLoop (50);

        EXPECT_NEAR (slider->getValue(), c.shown, 1e-6) << c.tag;
        // Exact float equality: a rounded slider value written back would fail here.
        EXPECT_EQ (processor.getTaggedParameterNormalised (c.tag), c.hostValue) << c.tag;
        EXPECT_EQ (host.events, std::vector<std::string>()) << c.tag;
    }
    // The plain size follows the unrounded 0.12345, not the 0.123 the slider shows.
    EXPECT_NEAR (processor.getTaggedParameterPlain (kSize), 13.0981f, 1e-4f);
}

TEST_F (EditorTest, AnEditorShowsEveryKnobAndFaderAtItsValueBeforeItsFirstTick)
{
    const std::pair<int, float> values[] = { { kPreDelayTime, 0.25f }, { kSize, 0.5f }, { kReverbTime, 0.75f },
                                             { kInputLevel, 0.1f }, { kOutputMix, 0.9f } };
    for (auto [tag, value] : values)
        processor.setTaggedParameterNormalised (tag, value);

    HostEventRecorder host (processor);
    openEditor();
    // Checked with no timer tick or message loop run, so the sliders must take their values while
    // the editor is being built.
    for (auto [tag, value] : values)
        EXPECT_NEAR (dynamic_cast<juce::Slider*> (child (tag))->getValue(), value, 1e-6) << tag;
    EXPECT_EQ (host.events, std::vector<std::string>());
}

TEST_F (EditorTest, OpeningTheEditorOrRestoringAStateSendsTheHostNothing)
{
    HostEventRecorder host (processor);
    auto& e = openEditor();
    settle();
    EXPECT_EQ (host.events, std::vector<std::string>());
    // 60/63 is about 0.952381, not a multiple of 0.001, so this equality shows the slider's step
    // did not round the default.
    EXPECT_EQ (processor.getTaggedParameterNormalised (kInputLevel), 60.0f / 63.0f); // 0 dB, off the 0.001 step

    // A state of other values, restored by the host with the editor open: told to the host as
    // values without a gesture, and shown.
    processor.setTaggedParameterNormalised (kOutputMix, 0.2004f);
    processor.setTaggedParameterPlain (kDiffusion, 2.0f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Changed after the state is taken, so the restore has real changes to make.
    processor.setTaggedParameterNormalised (kOutputMix, 0.9f);
    processor.setTaggedParameterPlain (kDiffusion, 0.0f);
    host.events.clear();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    e.timerCallback();
    runMessageLoop (50);

    // Only value events: a restored state opens no gesture.
    for (auto& event : host.events)
        EXPECT_EQ (event.rfind ("value ", 0), 0u) << event;
    // One value event for each parameter, those the restore leaves unchanged included.
    EXPECT_EQ (host.events.size(), (size_t) kNumParameters);
    EXPECT_NEAR (processor.getTaggedParameterNormalised (kOutputMix), 0.2004f, 1e-7f);
    // The slider shows 0.2004 on its 0.001 step.
    EXPECT_NEAR (dynamic_cast<juce::Slider*> (child (kOutputMix))->getValue(), 0.2, 1e-9);
    EXPECT_EQ (processor.getTaggedParameterPlain (kDiffusion), 2.0f);
}

// The user's edits through the editor's window, as JUCE's peer takes them from the mouse: each is
// one gesture of its parameter, with every value of it inside.
TEST_F (EditorTest, EachEditOfTheUsersIsOneGesture)
{
    auto& e = openEditor();
    settle();
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    auto time = juce::Time::currentTimeMillis();
    // Every event moves the clock forward, by 1000 ms unless stated otherwise, so presses that far
    // apart never count as a double click, while the 50 ms gaps below do.
    const auto mouse = [&] (juce::Point<float> at, juce::ModifierKeys buttons, int gapMs = 1000)
    {
        time += gapMs;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    };
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto centreOf = [&] (int tag) { return child (tag)->getBounds().getCentre().toFloat(); };
    // The events as whole gestures of the one parameter; empty when any event lies outside one.
    const auto gesturesOf = [] (const std::vector<std::string>& events, int tag)
    {
        const auto t = std::to_string (tag);
        std::vector<std::vector<std::string>> gestures;
        // For example begin 8, value 8 x, end 8 gives one gesture holding one value; a second
        // begin inside an open gesture, or an event for another tag, makes the result empty.
        bool open = false;
        for (auto& event : events)
        {
            if (event == "begin " + t && ! open)
                gestures.push_back ({}), open = true;
            else if (event == "end " + t && open)
                open = false;
            else if (event.rfind ("value " + t + " ", 0) == 0 && open)
                gestures.back().push_back (event);
            else
                return std::vector<std::vector<std::string>>();
        }
        return open ? std::vector<std::vector<std::string>>() : gestures;
    };

    struct Edit
    {
        const char* what;
        int tag;
        size_t leastValues;
        std::function<void()> act;
    };
    const auto fader = centreOf (kOutputMix);
    const Edit edits[] = {
        { "a drag on a fader", kOutputMix, 5, [&] {
              mouse (fader, {});
              mouse (fader, down);
              // Five moves 10 px further down each, 20 ms apart, then the release 50 px below the
              // press: at least five values are expected.
              for (int step = 1; step <= 5; ++step)
                  mouse (fader.translated (0.0f, 10.0f * (float) step), down, 20);
              mouse (fader.translated (0.0f, 50.0f), {}, 20);
          } },
        { "a double click on a knob", kReverbTime, 1, [&] {
              // Press, release, press, release, each 50 ms after the last: a double click.
              const auto at = centreOf (kReverbTime);
              mouse (at, {});
              mouse (at, down);
              mouse (at, {}, 50);
              mouse (at, down, 50);
              mouse (at, {}, 50);
          } },
        { "an alt-click on a knob", kSize, 1, [&] {
              const auto at = centreOf (kSize);
              // The key is held: JUCE takes it from the keyboard's state, the buttons from the event.
              const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
              // Reset to no modifiers after the edit, so that the edits after it are not
              // alt-clicks.
              juce::ModifierKeys::currentModifiers = alt;
              mouse (at, alt);
              mouse (at, alt.withFlags (juce::ModifierKeys::leftButtonModifier));
              mouse (at, alt);
              juce::ModifierKeys::currentModifiers = {};
          } },
        { "a wheel step on a knob", kPreDelayTime, 1, [&] {
              const auto at = centreOf (kPreDelayTime);
              mouse (at, {});
              // A vertical step of 0.5, not reversed, not smooth and not inertial.
              juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
              peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, time += 1000, wheel);
          } },
        { "a click on a switch", kLowContour, 1, [&] {
              const auto at = centreOf (kLowContour);
              mouse (at, {});
              mouse (at, down);
              mouse (at, {});
          } },
    };
    for (auto& edit : edits)
    {
        // Away from the defaults, as host automation leaves them.
        for (int tag : { (int) kReverbTime, (int) kSize })
            processor.getTaggedParameter (tag)->setValueNotifyingHost (0.8f);
        // The tick puts 0.8 on the sliders before the edit, so resetting to the default is a real
        // change.
        e.timerCallback();
        // Created after the automation, so none of its events are counted.
        HostEventRecorder host (processor);
        edit.act();
        runMessageLoop (50);

        const auto gestures = gesturesOf (host.events, edit.tag);
        ASSERT_FALSE (gestures.empty()) << edit.what << ": " << ::testing::PrintToString (host.events);
        // The last gesture is the one carrying the edit's values.
        EXPECT_GE (gestures.back().size(), edit.leastValues) << edit.what;
        // A double click is its two clicks, each a short gesture without a change, then the reset.
        EXPECT_EQ (gestures.size(), edit.tag == kReverbTime ? 3u : 1u) << edit.what;
        for (size_t i = 0; i + 1 < gestures.size(); ++i)
            EXPECT_TRUE (gestures[i].empty()) << edit.what;
        // The default of both knobs is 0.5 normalised.
        if (edit.tag == kReverbTime || edit.tag == kSize)
            EXPECT_EQ (processor.getTaggedParameterNormalised (edit.tag), 0.5f) << edit.what << " resets to the default";
    }
}

TEST_F (EditorTest, AnEditorClosedInTheMiddleOfADragEndsItsGesture)
{
    auto& e = openEditor();
    settle();
    HostEventRecorder host (processor);
    // The button pressed on the fader and held while the host closes the window.
    const auto at = child (kOutputMix)->getBounds().getCentre().toFloat();
    const auto time = juce::Time::currentTimeMillis();
    // A hover, then a press 1000 ms later on the fader.
    for (auto [buttons, t] : { std::pair { juce::ModifierKeys(), time }, std::pair { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), time + 1000 } })
        e.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, t);
    ASSERT_EQ (host.events.size(), 2u);
    // Any end for the gesture must come from this close, because the release only comes
    // afterwards, on a new editor.
    closeEditor();
    // The release the window system sends later, so that the next test's press is a press.
    openEditor().getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                              juce::MouseInputSource::defaultPressure,
                                              juce::MouseInputSource::defaultOrientation, time + 2000);
    closeEditor();
    // One more event across the close, the reopening and the release: the end, so the release on
    // the new editor adds no event of its own.
    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[0], "begin 8");
    EXPECT_EQ (host.events[2], "end 8");
}

// Builds an event at the component's centre, with the component as both target and originator, the
// same time for the event and the press, zero pressure, orientation, rotation and tilt, and the
// given click count.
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

    // Every case is run with a double click, then again with an alt-click, each in a newly opened
    // editor.
    for (bool alt : { false, true })
        for (auto& c : cases)
        {
            auto& e = openEditor();
            settle();
            auto* slider = dynamic_cast<juce::Slider*> (child (c.tag));
            // Moved away from the default and shown on the slider first, so the reset is a real
            // change.
            processor.setTaggedParameterNotifyingHost (c.tag, 0.3f);
            e.timerCallback();
            runMessageLoop (30);
            ASSERT_NEAR (slider->getValue(), 0.3, 1e-9);

            if (alt)
            {
                // Calls the slider's handlers directly: a press with alt and the left button, then
                // a release with alt alone.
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
    // The numbers fit level = min(1, max(peak, previous) - 0.05): left 0.5 from 0 gives 0.45;
    // right 2.0 gives 1.0; right 1.05 over 0.95 gives 1.0; left 0.3 under 0.4 gives 0.35.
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
    // Counts ticks until the left meter reaches 0; the limit of 100 ends the loop if it never
    // does.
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
        // Only the left channel is filled; the right stays cleared, so its meter must read 0.
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.5f);
        processor.processBlock (buffer, midi);
    }
    e.timerCallback();
    // 0.45 is what the meter test shows after one tick for a peak of 0.5.
    EXPECT_NEAR (e.meterLevelLeft, 0.45f, 0.01f);
    EXPECT_EQ (e.meterLevelRight, 0.0f);
}
} // namespace
