// What a VST3 host hears from the plug-in while its editor is open: the host's own automation, the
// editor opening and a state restore must reach the component handler as nothing it could take
// for the user touching a control, and the user's own edits as one gesture each. A host in Touch
// or Latch mode records from beginEdit to endEdit. The host runs the view's run loop on its own
// thread and plays blocks on another, as Linux hosts do; the pointer is moved and pressed through
// XTest, as a person would, so the test needs the display to itself (it runs serially).
#include "Vst3Module.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace halvane2test;
using namespace Steinberg;

// Records every edit the controller reports, as "begin 8", "value 8", "end 8".
class RecordingHandler : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return add ("begin ", id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        values.push_back (value);
        return add ("value ", id);
    }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return add ("end ", id); }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    std::vector<std::string> take()
    {
        values.clear();
        return std::exchange (edits, {});
    }

    std::vector<std::string> edits;
    std::vector<Vst::ParamValue> values;

private:
    tresult add (const char* what, Vst::ParamID id)
    {
        edits.push_back (what + std::to_string (id));
        return kResultOk;
    }
};

// The plug-in window's frame, its timers served every 5 ms.
struct RunLoopFrame : Vst3RunLoopFrame
{
    RunLoopFrame() : Vst3RunLoopFrame (5) {}
};

// Where the controls lie in the editor at 900 x 300.
constexpr int faderX = 708, faderTop = 60, knobX = 202, knobY = 238, switchX = 454, switchY = 52;

void expectOneGesture (const std::vector<std::string>& sent, Vst::ParamID id, size_t leastValues, const char* what)
{
    const auto tag = std::to_string (id);
    ASSERT_GE (sent.size(), 2 + leastValues) << what;
    EXPECT_EQ (sent.front(), "begin " + tag) << what;
    EXPECT_EQ (sent.back(), "end " + tag) << what;
    for (size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_EQ (sent[i], "value " + tag) << what << ", call " << i;
}

TEST (Vst3HostGestures, TheHostHearsTheUsersEditsAsOneGestureEachAndNothingElse)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display";
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 300, 0, 0, 0);
    XMapRaised (display, window);
    XSync (display, False);

    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    RecordingHandler handler;
    RunLoopFrame frame;

    auto component = query<Vst::IComponent> (owned (module.create (module.classId ("Audio Module Class"), Vst::IComponent::iid)));
    auto controller = query<Vst::IEditController> (owned (module.create (module.classId ("Component Controller Class"), Vst::IEditController::iid)));
    auto processor = query<Vst::IAudioProcessor> (component);
    ASSERT_NE (controller, nullptr);
    ASSERT_NE (processor, nullptr);
    component->initialize (&host);
    controller->initialize (&host);
    auto componentPoint = query<Vst::IConnectionPoint> (component);
    auto controllerPoint = query<Vst::IConnectionPoint> (controller);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
    controller->setComponentHandler (&handler);

    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    component->setActive (true);
    processor->setProcessing (true);

    const auto idOf = [&] (const char* title)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                return info.id;
        }
        ADD_FAILURE() << "no parameter " << title;
        return (Vst::ParamID) 0;
    };
    const auto outputMix = idOf ("Output Mix"), size = idOf ("Size"), diffusion = idOf ("Diffusion");

    // A block on the host's audio thread, carrying one automation point.
    std::vector<float> silence (512, 0.0f), left (512), right (512);
    const auto playBlock = [&] (Vst::ParamID id, Vst::ParamValue value)
    {
        std::thread audio ([&] {
            Vst3HostBlock block (silence.data(), silence.data(), left.data(), right.data(), 512);
            Vst3OneChange point (id, value);
            block.data.inputParameterChanges = &point;
            processor->process (block.data);
        });
        audio.join();
    };
    // A host sets a value both ways: the controller on its own thread, the processor in a block.
    const auto automate = [&] (Vst::ParamID id, Vst::ParamValue value)
    {
        controller->setParamNormalized (id, value);
        playBlock (id, value);
    };
    const auto pointerTo = [&] (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, 0);
        XFlush (display);
        frame.run (std::chrono::milliseconds (60));
    };
    // The host window as the screen shows it, for a person to look at.
    const auto picture = [&] (const char* stage)
    {
        const juce::File dir (HALVANE2_PICTURES_DIR);
        dir.createDirectory();
        const auto command = juce::String (HALVANE2_IMPORT) + " -window root -crop 900x300+0+0 "
                           + dir.getChildFile (juce::String ("gestures-vst3-") + stage + ".png").getFullPathName().quoted();
        if (juce::File (HALVANE2_IMPORT).existsAsFile())
            EXPECT_EQ (std::system (command.toRawUTF8()), 0) << command;
    };
    const auto button = [&] (unsigned int number, bool down)
    {
        XTestFakeButtonEvent (display, number, down ? True : False, 0);
        XFlush (display);
        frame.run (std::chrono::milliseconds (60));
    };

    // The run loop until the plug-in has ended a gesture of this parameter (3 s at most, for a
    // busy machine), and a little longer for anything that would follow it.
    const auto runUntilEnd = [&] (Vst::ParamID id)
    {
        const auto end = "end " + std::to_string (id);
        for (int i = 0; i < 150 && (handler.edits.empty() || handler.edits.back() != end); ++i)
            frame.run (std::chrono::milliseconds (20));
        frame.run (std::chrono::milliseconds (100));
    };

    // Values between the editor's 0.001 steps, so that one written back rounded would show.
    automate (outputMix, 0.2004);
    automate (size, 0.12345);
    handler.take();

    IPtr<IPlugView> view = owned (controller->createView (Vst::ViewType::kEditor));
    ASSERT_NE (view, nullptr);
    view->setFrame (&frame);
    ASSERT_EQ (view->attached ((void*) window, kPlatformTypeX11EmbedWindowID), kResultTrue);
    frame.run (std::chrono::milliseconds (400)); // several of the editor's 40 ms ticks
    EXPECT_EQ (handler.take(), std::vector<std::string>()) << "opening the editor";
    EXPECT_NEAR (controller->getParamNormalized (outputMix), 0.2004, 1e-7);

    // The host's automation, a ramp as a lane plays it, the editor showing each step.
    for (int step = 0; step <= 20; ++step)
    {
        automate (outputMix, 0.2 + 0.0351 * step);
        frame.run (std::chrono::milliseconds (45));
    }
    EXPECT_EQ (handler.take(), std::vector<std::string>()) << "host automation";
    EXPECT_NEAR (controller->getParamNormalized (outputMix), 0.902, 1e-6);

    // A state the host restores over other values, as a host does: the component, then the
    // controller.
    Vst3MemoryStream state;
    ASSERT_EQ (component->getState (&state), kResultOk);
    automate (outputMix, 0.6);
    automate (diffusion, 0.5);
    frame.run (std::chrono::milliseconds (100));
    handler.take();
    state.rewind();
    ASSERT_EQ (component->setState (&state), kResultOk);
    state.rewind();
    controller->setComponentState (&state);
    frame.run (std::chrono::milliseconds (300));
    EXPECT_EQ (handler.take(), std::vector<std::string>()) << "restoring a state";
    EXPECT_NEAR (controller->getParamNormalized (outputMix), 0.902, 1e-6);
    picture ("restored");

    // A drag on the Output Mix fader: down, five moves, up.
    pointerTo (faderX, faderTop);
    button (1, true);
    for (int step = 1; step <= 5; ++step)
        pointerTo (faderX, faderTop + 20 * step);
    button (1, false);
    runUntilEnd (outputMix);
    picture ("dragged");
    {
        const auto values = handler.values;
        expectOneGesture (handler.take(), outputMix, 5, "a drag on the fader");
        ASSERT_FALSE (values.empty());
        EXPECT_LT (values.back(), values.front()) << "dragged down";
        EXPECT_EQ (values.back(), controller->getParamNormalized (outputMix));
    }

    // A click on the Diffusion switch steps it once.
    const auto diffusionBefore = controller->getParamNormalized (diffusion);
    pointerTo (switchX, switchY);
    button (1, true);
    button (1, false);
    runUntilEnd (diffusion);
    {
        const auto sent = handler.take();
        expectOneGesture (sent, diffusion, 1, "a click on the switch");
        EXPECT_EQ (sent.size(), 3u);
        EXPECT_NE (controller->getParamNormalized (diffusion), diffusionBefore);
    }

    // One wheel step on the Size knob.
    const auto sizeBefore = controller->getParamNormalized (size);
    pointerTo (knobX, knobY);
    button (4, true);
    button (4, false);
    runUntilEnd (size);
    {
        const auto sent = handler.take();
        expectOneGesture (sent, size, 1, "a wheel step on the knob");
        EXPECT_EQ (sent.size(), 3u);
        EXPECT_GT (controller->getParamNormalized (size), sizeBefore);
    }

    pointerTo (880, 290);
    view->removed();
    view->setFrame (nullptr);
    view = nullptr;
    frame.run (std::chrono::milliseconds (100));
    EXPECT_EQ (handler.take(), std::vector<std::string>()) << "closing the editor";

    processor->setProcessing (false);
    component->setActive (false);
    controller->setComponentHandler (nullptr);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    controller->terminate();
    component->terminate();
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}
} // namespace
