// What a VST2 host hears from the plug-in while its editor is open: the host's own automation, the
// editor opening and a state restore must reach it as nothing it could take for the user touching
// a control, and the user's own edits as one gesture each. A host in Touch or Latch mode records
// from audioMasterBeginEdit to audioMasterEndEdit. The host knows the interface by its numbers
// alone; the pointer is moved and pressed through XTest, as a person would, so the test needs a
// display of its own (it runs serially).
#include "RawVst2.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace halvane2test;

// Parameter indices and where their controls lie in the editor at 900 x 300.
constexpr std::int32_t kSize = 2, kDiffusion = 6, kOutputMix = 8;
constexpr int faderX = 708, faderTop = 60, knobX = 202, knobY = 238, switchX = 454, switchY = 52;

// The begin, automate and end calls the plug-in made, as "begin 8", "value 8", "end 8"; the
// plug-in may call from its message thread.
std::mutex editsLock;
std::vector<std::string> edits;
std::vector<float> automatedValues;

std::intptr_t hostCallback (RawEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t, void*, float opt)
{
    const char* what = opcode == hostBeginEdit ? "begin " : opcode == hostAutomate ? "value " : opcode == hostEndEdit ? "end " : nullptr;
    if (what != nullptr)
    {
        std::lock_guard<std::mutex> lock (editsLock);
        edits.push_back (what + std::to_string (index));
        if (opcode == hostAutomate)
            automatedValues.push_back (opt);
    }
    switch (opcode)
    {
        case hostVersion: return 2400;
        case hostGetSampleRate: return 48000;
        case hostGetBlockSize: return 512;
        default: return 0;
    }
}

std::vector<std::string> takeEdits()
{
    std::lock_guard<std::mutex> lock (editsLock);
    automatedValues.clear();
    return std::exchange (edits, {});
}

// The editor open in a host window at the screen's corner, served by the host's idle calls.
class EditorSession
{
public:
    EditorSession()
    {
        // Hosts keep X errors from ending the process; JUCE asks for window-manager properties
        // that a bare X server does not have.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
        void* library = dlopen (HALVANE2_VST2_PATH, RTLD_NOW | RTLD_LOCAL);
        if (display == nullptr || library == nullptr)
            return;
        if (auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain")))
            effect = entry (hostCallback);
        if (effect == nullptr)
            return;
        dispatch (opOpen);
        dispatch (opSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch (opSetBlockSize, 0, 512);
        dispatch (opMainsChanged, 0, 1);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 300, 0, 0, 0);
        XMapRaised (display, window);
        XSync (display, False);
        idle (200);
    }

    ~EditorSession()
    {
        if (effect != nullptr)
        {
            if (editorOpen)
                dispatch (opEditClose);
            idle (50);
            dispatch (opMainsChanged, 0, 0);
            dispatch (opClose);
        }
        if (display != nullptr)
        {
            if (window != 0)
                XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    bool openEditor()
    {
        editorOpen = dispatch (opEditOpen, 0, 0, reinterpret_cast<void*> (window)) == 1;
        idle (400); // several of the editor's 40 ms ticks
        return editorOpen;
    }

    // The host's idle calls for a while, as its GUI loop makes them every few milliseconds.
    void idle (int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (std::chrono::steady_clock::now() < end)
        {
            dispatch (opEditIdle);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // Idle calls until the plug-in has ended a gesture of this parameter (3 s at most, for a busy
    // machine), and a little longer for anything that would follow it.
    void idleUntilEnd (std::int32_t index)
    {
        const auto end = "end " + std::to_string (index);
        for (int i = 0; i < 150; ++i)
        {
            {
                std::lock_guard<std::mutex> lock (editsLock);
                if (! edits.empty() && edits.back() == end)
                    break;
            }
            idle (20);
        }
        idle (100);
    }

    void pointerTo (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, 0);
        XFlush (display);
        idle (60);
    }

    void button (unsigned int number, bool down)
    {
        XTestFakeButtonEvent (display, number, down ? True : False, 0);
        XFlush (display);
        idle (60);
    }

    std::vector<char> chunk()
    {
        void* data = nullptr;
        const auto size = dispatch (opGetChunk, 0, 0, &data);
        return size > 0 && data != nullptr ? std::vector<char> ((const char*) data, (const char*) data + size) : std::vector<char>();
    }

    Display* display = nullptr;
    Window window = 0;
    RawEffect* effect = nullptr;
    bool editorOpen = false;
};

// A gesture of one parameter: begin, at least the given number of values, end, and nothing else.
void expectOneGesture (const std::vector<std::string>& sent, std::int32_t index, size_t leastValues, const char* what)
{
    const auto tag = std::to_string (index);
    ASSERT_GE (sent.size(), 2 + leastValues) << what;
    EXPECT_EQ (sent.front(), "begin " + tag) << what;
    EXPECT_EQ (sent.back(), "end " + tag) << what;
    for (size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_EQ (sent[i], "value " + tag) << what << ", call " << i;
}

TEST (Vst2HostGestures, TheHostHearsTheUsersEditsAsOneGestureEachAndNothingElse)
{
    EditorSession session;
    if (session.display == nullptr)
        GTEST_SKIP() << "no X display";
    ASSERT_NE (session.effect, nullptr) << dlerror();
    auto* effect = session.effect;

    // Values between the editor's 0.001 steps, so that one written back rounded would show.
    effect->setParameter (effect, kOutputMix, 0.2004f);
    effect->setParameter (effect, kSize, 0.12345f);
    takeEdits();

    ASSERT_TRUE (session.openEditor());
    EXPECT_EQ (takeEdits(), std::vector<std::string>()) << "opening the editor";
    EXPECT_EQ (effect->getParameter (effect, kOutputMix), 0.2004f);
    EXPECT_EQ (effect->getParameter (effect, kSize), 0.12345f);

    // The host's automation, a ramp as a lane plays it, the editor showing each step.
    for (int step = 0; step <= 20; ++step)
    {
        effect->setParameter (effect, kOutputMix, 0.2f + 0.0351f * (float) step);
        session.idle (45);
    }
    EXPECT_EQ (takeEdits(), std::vector<std::string>()) << "host automation";
    EXPECT_NEAR (effect->getParameter (effect, kOutputMix), 0.902f, 1e-6f);

    // A state the host restores, of other values than those now set.
    const auto state = session.chunk();
    ASSERT_FALSE (state.empty());
    effect->setParameter (effect, kOutputMix, 0.6f);
    effect->setParameter (effect, kDiffusion, 1.0f);
    session.idle (100);
    takeEdits();
    session.dispatch (opSetChunk, 0, (std::intptr_t) state.size(), const_cast<char*> (state.data()));
    session.idle (300);
    for (const auto& call : takeEdits())
        EXPECT_EQ (call.rfind ("value ", 0), 0u) << "restoring a state sent " << call;
    EXPECT_NEAR (effect->getParameter (effect, kOutputMix), 0.902f, 1e-6f);

    // A drag on the Output Mix fader: down, five moves, up.
    session.pointerTo (faderX, faderTop);
    session.button (1, true);
    for (int step = 1; step <= 5; ++step)
        session.pointerTo (faderX, faderTop + 20 * step);
    session.button (1, false);
    session.idleUntilEnd (kOutputMix);
    {
        std::vector<std::string> sent;
        std::vector<float> values;
        {
            std::lock_guard<std::mutex> lock (editsLock);
            values = automatedValues;
        }
        sent = takeEdits();
        expectOneGesture (sent, kOutputMix, 5, "a drag on the fader");
        ASSERT_FALSE (values.empty());
        EXPECT_LT (values.back(), values.front()) << "dragged down";
        EXPECT_EQ (values.back(), effect->getParameter (effect, kOutputMix)) << "the host was told the value that plays";
    }

    // A click on the Diffusion switch steps it once.
    const float diffusionBefore = effect->getParameter (effect, kDiffusion);
    session.pointerTo (switchX, switchY);
    session.button (1, true);
    session.button (1, false);
    session.idleUntilEnd (kDiffusion);
    {
        const auto sent = takeEdits();
        expectOneGesture (sent, kDiffusion, 1, "a click on the switch");
        EXPECT_EQ (sent.size(), 3u);
        EXPECT_NE (effect->getParameter (effect, kDiffusion), diffusionBefore);
    }

    // One wheel step on the Size knob.
    const float sizeBefore = effect->getParameter (effect, kSize);
    session.pointerTo (knobX, knobY);
    session.button (4, true);
    session.button (4, false);
    session.idleUntilEnd (kSize);
    {
        const auto sent = takeEdits();
        expectOneGesture (sent, kSize, 1, "a wheel step on the knob");
        EXPECT_EQ (sent.size(), 3u);
        EXPECT_GT (effect->getParameter (effect, kSize), sizeBefore);
    }

    // Moving the pointer away and closing the editor send nothing.
    session.pointerTo (880, 290);
    session.dispatch (opEditClose);
    session.editorOpen = false;
    session.idle (100);
    EXPECT_EQ (takeEdits(), std::vector<std::string>()) << "closing the editor";
}
} // namespace
