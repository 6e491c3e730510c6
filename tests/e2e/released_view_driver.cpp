// Hosts that end an editor's life while something else still uses the plug-in, driven through the
// builds' own interfaces (no JUCE hosting in between): one that releases a plug-in while its editor
// is still open in a window, and one that closes and reopens the editor while its audio thread
// plays automation. Meant to run under valgrind or AddressSanitizer: every read of a freed
// processor or editor shows there. Prints one line per stage; exits 0 when every stage ran.
//   released_view_driver vst3 <module .so> <sequence> [cycles]
//   released_view_driver vst2 <plug-in .so> [automated-reopen [cycles]]
// VST3 sequences: "rules" (removed, view released, then the plug-in); "leaked" (the component and
// controller released with the view attached, which stays open until the process ends);
// "forgotten" (as leaked, the view released later without removed); "late-removed" (as leaked,
// then removed and the view's release). "automated-reopen", in both formats: the editor opened and
// closed again and again while another thread processes blocks that each move every continuous
// parameter, as a host playing automation does (300 times, or the cycles given).
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "Vst2Interface.h"
#include "Vst3TestHost.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

void stage (const char* what)
{
    std::fprintf (stderr, "stage: %s\n", what);
    std::fflush (stderr);
}

// The frame a Linux VST3 host gives its plug-in views, with the run loop on the host's own thread.
// Without one, JUCE serves its messages on a thread of its own, and that thread and the host's
// calls into the view share one X connection: now and then a call waits for a reply forever.
// Every resizeView is checked against the view the host was given.
struct HostFrame : halvane2test::Vst3RunLoopFrame
{
    tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* newSize) override
    {
        ++resizes;
        if (resized != view || newSize == nullptr)
            ++foreignResizes;
        return kResultTrue;
    }

    IPlugView* view = nullptr;
    int resizes = 0, foreignResizes = 0;
};

HostFrame hostFrame;

// Long enough for several of the editor's 40 ms ticks, also when valgrind slows everything down.
void letTheEditorTick() { hostFrame.run (std::chrono::milliseconds (600)); }

int fail (const char* what)
{
    std::fprintf (stderr, "failed: %s\n", what);
    return 1;
}

// A mapped top-level window for the editor to live in, as a host's plug-in window.
struct HostWindow
{
    HostWindow()
    {
        // Hosts keep errors from ending the process; JUCE asks for window-manager properties
        // that a bare X server does not have.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 300, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    Display* display = nullptr;
    Window window = 0;
};

template <typename Interface>
Interface* query (FUnknown* object)
{
    Interface* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, (void**) &result) != kResultOk)
        return nullptr;
    return result;
}

// Editors opened and closed while automation plays; most are closed before their first tick,
// every tenth after several.
int reopenCycles = 300;
Steinberg::Vst::ParamValue automationValue (long block, size_t lane) { return 0.5 + 0.45 * std::sin (0.07 * (double) block + (double) lane); }
void holdTheEditorOpen (int cycle) { hostFrame.run (std::chrono::milliseconds (cycle % 10 == 0 ? 120 : 5)); }

// Plays blocks on a thread of its own, as a host's audio thread, until the object goes.
class AudioThread
{
public:
    template <typename PlayBlock>
    explicit AudioThread (PlayBlock playBlock)
        : thread ([this, playBlock]() mutable { for (long b = 0; ! stop; ++b) { playBlock (b); ++blocks; } }) {}
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }
    long played() const { return blocks; }

private:
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};

// The editor opened and closed reopenCycles times while playBlock (block number) runs on an audio
// thread of its own; open answers whether the editor opened.
template <typename PlayBlock, typename Open, typename Close>
int reopenWhilePlaying (PlayBlock playBlock, Open open, Close close)
{
    long played = 0;
    {
        AudioThread audio (playBlock);
        for (int cycle = 0; cycle < reopenCycles; ++cycle)
        {
            if (! open())
                return fail ("editor not opened");
            holdTheEditorOpen (cycle);
            close();
        }
        played = audio.played();
    }
    std::fprintf (stderr, "stage: %d editors closed during %ld automated blocks\n", reopenCycles, played);
    return 0;
}

int reopenWhileAutomatedVst3 (Vst::IComponent* component, Vst::IEditController* controller, Window parent)
{
    auto* processor = query<Vst::IAudioProcessor> (component);
    if (processor == nullptr)
        return fail ("no audio processor");
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
    if (processor->setupProcessing (setup) != kResultOk)
        return fail ("setupProcessing refused");
    component->setActive (true);
    processor->setProcessing (true);

    // The five continuous parameters, found by their titles.
    std::vector<halvane2test::Vst3BlockChanges::Point> lanes;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        const juce::String title (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title));
        if (juce::StringArray { "Pre-Delay Time", "Reverb Time", "Size", "Input Level", "Output Mix" }.contains (title))
            lanes.push_back ({ info.id, 0.5 });
    }
    if (lanes.size() != 5)
        return fail ("not five continuous parameters");

    std::vector<float> input (512, 0.0f), left (512), right (512);
    halvane2test::Vst3BlockChanges changes (lanes);
    IPlugView* view = nullptr;
    const int result = reopenWhilePlaying (
        [&] (long block)
        {
            for (size_t k = 0; k < lanes.size(); ++k)
                changes.set (k, automationValue (block, k));
            halvane2test::Vst3HostBlock audio (input.data(), input.data(), left.data(), right.data(), 512);
            audio.data.inputParameterChanges = &changes;
            processor->process (audio.data);
        },
        [&]
        {
            view = controller->createView (Vst::ViewType::kEditor);
            if (view == nullptr)
                return false;
            hostFrame.view = view;
            view->setFrame (&hostFrame);
            return view->attached ((void*) parent, kPlatformTypeX11EmbedWindowID) == kResultTrue;
        },
        [&]
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
        });

    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    return result;
}

int runVst3 (void* module, const std::string& sequence, Window parent)
{
    auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        return fail ("no factory");

    TUID componentId {};
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            std::memcpy (componentId, info.cid, sizeof (TUID));
    }

    Vst::IComponent* component = nullptr;
    if (factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component) != kResultOk || component == nullptr)
        return fail ("no component");
    component->initialize (nullptr);

    TUID controllerId {};
    Vst::IEditController* controller = nullptr;
    if (component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
        || controller == nullptr)
        return fail ("no controller");
    controller->initialize (nullptr);

    auto* componentPoint = query<Vst::IConnectionPoint> (component);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller);
    if (componentPoint == nullptr || controllerPoint == nullptr)
        return fail ("no connection points");
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    const auto releasePlugin = [&]
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        componentPoint->release();
        controllerPoint->release();
        component->terminate();
        component->release();
        controller->terminate();
        controller->release();
    };

    if (sequence == "automated-reopen")
    {
        const int result = reopenWhileAutomatedVst3 (component, controller, parent);
        releasePlugin();
        factory->release();
        return result;
    }

    IPlugView* view = controller->createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        return fail ("no view");
    hostFrame.view = view;
    view->setFrame (&hostFrame);
    if (view->attached ((void*) parent, kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return fail ("view not attached");
    stage ("editor open");
    letTheEditorTick();

    // A size off 3:1, which the editor answers with one of its own through the frame.
    ViewRect offRatio { 0, 0, 1000, 700 };
    view->onSize (&offRatio);
    letTheEditorTick();
    if (hostFrame.resizes == 0)
        return fail ("the editor never asked the frame for its size");
    if (hostFrame.foreignResizes != 0)
        return fail ("resizeView named another view than the host's");
    stage ("resized through the frame");

    if (sequence == "rules")
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
        stage ("view released");
        releasePlugin();
        stage ("plug-in released");
    }
    else if (sequence == "leaked" || sequence == "forgotten" || sequence == "late-removed")
    {
        releasePlugin();
        stage ("plug-in released with its view attached");
        letTheEditorTick();
        if (sequence == "leaked")
        {
            // The host quits without releasing the view or unloading the module.
            stage ("done");
            std::_Exit (0);
        }
        if (sequence == "late-removed")
        {
            view->removed();
            stage ("view removed");
            letTheEditorTick();
        }
        view->release();
        stage ("view released");
    }
    else
    {
        return fail ("unknown sequence");
    }

    factory->release();
    return 0;
}

int reopenWhileAutomatedVst2 (Vst2::AEffect* effect, Window parent)
{
    effect->dispatcher (effect, Vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, Vst2::effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher (effect, Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);

    // Pre-Delay Time, Reverb Time, Size, Input Level and Output Mix.
    constexpr Vst2::VstInt32 lanes[] = { 0, 1, 2, 7, 8 };
    std::vector<float> input (512, 0.0f), left (512), right (512);
    const int result = reopenWhilePlaying (
        [&] (long block)
        {
            for (size_t k = 0; k < std::size (lanes); ++k)
                effect->setParameter (effect, lanes[k], (float) automationValue (block, k));
            float* ins[2] { input.data(), input.data() };
            float* outs[2] { left.data(), right.data() };
            effect->processReplacing (effect, ins, outs, 512);
        },
        [&] { return effect->dispatcher (effect, Vst2::effEditOpen, 0, 0, (void*) parent, 0.0f) != 0; },
        [&] { effect->dispatcher (effect, Vst2::effEditClose, 0, 0, nullptr, 0.0f); });
    effect->dispatcher (effect, Vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
    return result;
}

// effClose with the editor still open: the VST2 client closes the editor itself; or, with
// "automated-reopen", the editor closed and reopened while automation plays, then effClose.
int runVst2 (void* module, Window parent, const std::string& sequence)
{
    using Main = Vst2::AEffect* (*) (Vst2::audioMasterCallback);
    auto main = reinterpret_cast<Main> (dlsym (module, "VSTPluginMain"));
    if (main == nullptr)
        return fail ("no VSTPluginMain");

    auto* effect = main ([] (Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*, float) -> Vst2::VstIntPtr
                         { return opcode == Vst2::audioMasterVersion ? 2400 : 0; });
    if (effect == nullptr)
        return fail ("no effect");

    effect->dispatcher (effect, Vst2::effOpen, 0, 0, nullptr, 0.0f);
    if (sequence == "automated-reopen")
    {
        const int result = reopenWhileAutomatedVst2 (effect, parent);
        effect->dispatcher (effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
        return result;
    }
    if (effect->dispatcher (effect, Vst2::effEditOpen, 0, 0, (void*) parent, 0.0f) == 0)
        return fail ("editor not opened");
    stage ("editor open");
    letTheEditorTick();
    effect->dispatcher (effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
    stage ("plug-in closed with its editor open");
    letTheEditorTick();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return fail ("usage: released_view_driver vst3 <module> <sequence> [cycles] | vst2 <plug-in> [automated-reopen [cycles]]");

    const std::string format = argv[1];
    if (argc > 4)
        reopenCycles = std::max (1, std::atoi (argv[4]));
    HostWindow window;
    if (window.display == nullptr)
        return fail ("no display");

    void* module = dlopen (argv[2], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return fail (dlerror());

    int result = 1;
    if (format == "vst3" && argc > 3)
    {
        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
        auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit"));
        if (entry == nullptr || exit == nullptr || ! entry (module))
            return fail ("no module entry");
        result = runVst3 (module, argv[3], window.window);
        exit();
    }
    else if (format == "vst2")
    {
        result = runVst2 (module, window.window, argc > 3 ? argv[3] : "");
    }

    dlclose (module);
    stage (result == 0 ? "done" : "stopped");
    return result;
}
