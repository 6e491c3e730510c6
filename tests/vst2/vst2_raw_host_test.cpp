// The built VST2 library driven by a host that knows the VST 2.4 interface only by its numbers
// and record layout, as a host built on another SDK does: no header of the plug-in's interface
// layer is included, so the two cannot agree on a wrong number. Also the calls of careless
// hosts, each in a process of its own, so that a crash fails one case rather than the run.
#include "RawVst2.h"
#include "ThreadsAtOnce.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

// Counts what operator new hands out on a thread that asks for it: the plug-in's library takes
// the test program's operator new, as it takes a host's.
namespace
{
thread_local bool countingAllocations = false;
std::atomic<int> allocationsCounted { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocationsCounted;
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingAllocations)
        ++allocationsCounted;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new (size, nothrow); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }

namespace
{
using namespace halvane2test;

struct RawPinProperties
{
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

constexpr int blockSize = 512;

// What audioMasterGetTime answers.
const void* hostTimeInfo = nullptr;

// What the plug-in sent the host, in order.
std::mutex callsLock;
std::vector<std::int32_t> calls;

std::intptr_t hostCallback (RawEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    // What the host allocates is the host's.
    const bool counting = std::exchange (countingAllocations, false);
    struct Resume
    {
        bool counting;
        ~Resume() { countingAllocations = counting; }
    } resume { counting };
    {
        std::lock_guard<std::mutex> lock (callsLock);
        calls.push_back (opcode);
    }
    switch (opcode)
    {
        case hostVersion: return 2400;
        case hostGetSampleRate: return 48000;
        case hostGetBlockSize: return blockSize;
        case hostGetTime: return (std::intptr_t) hostTimeInfo;
        default: return 0;
    }
}

std::vector<std::int32_t> takeCalls()
{
    std::lock_guard<std::mutex> lock (callsLock);
    return std::exchange (calls, {});
}

// The library under test: the build's, or the one the environment variable
// HALVANE2_VST2_UNDER_TEST names (another build of it).
const char* libraryPath()
{
    const char* other = std::getenv ("HALVANE2_VST2_UNDER_TEST");
    return other != nullptr && *other != 0 ? other : HALVANE2_VST2_PATH;
}

// What a session announces with effSetBlockSize to mean that it sends none.
constexpr std::intptr_t noBlockSize = INTPTR_MIN;

// An open, resumed effect at 48 kHz and 512 frames a block (or the block size given), closed at the end.
class Session
{
public:
    explicit Session (const char* entryName = "VSTPluginMain", std::intptr_t announcedBlockSize = blockSize)
    {
        void* library = dlopen (libraryPath(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        if (auto entry = reinterpret_cast<EntryPoint> (dlsym (library, entryName)))
            effect = entry (hostCallback);
        if (effect == nullptr)
            return;
        dispatch (opOpen);
        dispatch (opSetSampleRate, 0, 0, nullptr, 48000.0f);
        if (announcedBlockSize != noBlockSize)
            dispatch (opSetBlockSize, 0, announcedBlockSize);
        dispatch (opMainsChanged, 0, 1);
    }

    ~Session()
    {
        if (effect == nullptr)
            return;
        dispatch (opMainsChanged, 0, 0);
        dispatch (opClose);
    }

    std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void process (float** inputs, float** outputs, std::int32_t frames) { effect->processReplacing (effect, inputs, outputs, frames); }
    void process (double** inputs, double** outputs, std::int32_t frames) { effect->processDoubleReplacing (effect, inputs, outputs, frames); }

    // Lets the plug-in's pending messages run, as a host's idle calls do.
    void idle()
    {
        dispatch (opEditIdle);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    RawEffect* effect = nullptr;
};

// Stereo noise in, a block at a time, into separate output buffers.
struct Signal
{
    std::vector<float> in[2], out[2];
    float* inputs[2] {};
    float* outputs[2] {};
    std::uint32_t seed = 12345;

    Signal()
    {
        for (int c = 0; c < 2; ++c)
        {
            in[c].resize (blockSize);
            out[c].assign (blockSize, 0.5f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
        next();
    }

    void next()
    {
        for (auto& channel : in)
            for (auto& sample : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                sample = (float) ((seed >> 8) & 0xffff) / 65536.0f - 0.5f;
            }
    }

    bool outputIsInput() const
    {
        return std::memcmp (in[0].data(), out[0].data(), sizeof (float) * blockSize) == 0
               && std::memcmp (in[1].data(), out[1].data(), sizeof (float) * blockSize) == 0;
    }

    bool outputIs (float value) const
    {
        for (auto& channel : out)
            for (auto sample : channel)
                if (sample != value)
                    return false;
        return true;
    }
};

// The largest |out - in| over a few blocks.
float largestChange (Session& session, Signal& signal, int blocks = 8)
{
    float largest = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        signal.next();
        session.process (signal.inputs, signal.outputs, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                largest = std::max (largest, std::abs (signal.out[c][i] - signal.in[c][i]));
    }
    return largest;
}

TEST (Vst2RawHost, BypassOpcodeGivesTheDryInputAndResumes)
{
    Session session;
    ASSERT_NE (session.effect, nullptr);
    Signal signal;

    EXPECT_GT (largestChange (session, signal), 0.05f) << "the reverb runs";

    // The first bypassed block holds the crossfade to the input (10 ms, shorter than a block).
    session.dispatch (opSetBypass, 0, 1);
    for (int b = 0; b < 4; ++b)
    {
        signal.next();
        session.process (signal.inputs, signal.outputs, blockSize);
        EXPECT_EQ (signal.outputIsInput(), b > 0) << "bypassed block " << b;
    }

    session.dispatch (opSetBypass, 0, 0);
    EXPECT_GT (largestChange (session, signal), 0.05f) << "the reverb runs again";
}

TEST (Vst2RawHost, StateRestoreIsAnnouncedWithVst24Opcodes)
{
    std::vector<std::int32_t> sent;
    {
        Session session;
        ASSERT_NE (session.effect, nullptr);
        Signal signal;
        largestChange (session, signal, 2);
        session.effect->setParameter (session.effect, 3, 0.7f);

        void* chunk = nullptr;
        const auto size = session.dispatch (opGetChunk, 0, 0, &chunk);
        ASSERT_GT (size, 0);
        ASSERT_NE (chunk, nullptr);
        const std::vector<char> state ((const char*) chunk, (const char*) chunk + size);

        sent = takeCalls();
        session.dispatch (opSetChunk, 0, (std::intptr_t) state.size(), const_cast<char*> (state.data()));

        // Each of the eleven parameters is told to the host, outside any change gesture: the host
        // set them itself, and one in Touch mode would take a gesture for the user's.
        const auto restore = takeCalls();
        EXPECT_EQ (std::count (restore.begin(), restore.end(), hostAutomate), 11);
        for (auto opcode : { hostBeginEdit, hostEndEdit })
            EXPECT_EQ (std::count (restore.begin(), restore.end(), opcode), 0) << "host opcode " << opcode;
        sent.insert (sent.end(), restore.begin(), restore.end());

        bool displayUpdated = false;
        for (int i = 0; i < 500 && ! displayUpdated; ++i)
        {
            session.idle();
            const auto later = takeCalls();
            displayUpdated = std::count (later.begin(), later.end(), hostUpdateDisplay) > 0;
            sent.insert (sent.end(), later.begin(), later.end());
        }
        EXPECT_TRUE (displayUpdated) << "no audioMasterUpdateDisplay after effSetChunk";

        session.dispatch (opSetBypass, 0, 1);
        largestChange (session, signal, 1);
    }
    const auto closing = takeCalls();
    sent.insert (sent.end(), closing.begin(), closing.end());

    EXPECT_GT (std::count (sent.begin(), sent.end(), hostIOChanged), 0);
    for (auto opcode : sent)
        EXPECT_TRUE (opcode >= 0 && opcode <= hostLastOpcode) << "host opcode " << opcode << " is not a VST 2.4 one";
}

TEST (Vst2RawHost, AnswersQueriesWithVst24Values)
{
    Session session;
    ASSERT_NE (session.effect, nullptr);

    // Each channel is an active pin with a speaker; the left one starts a stereo pair.
    for (auto opcode : { opGetInputProperties, opGetOutputProperties })
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            RawPinProperties pin {};
            EXPECT_EQ (session.dispatch (opcode, channel, 0, &pin), 1) << opcode << " channel " << channel;
            EXPECT_EQ (pin.flags, channel == 0 ? (1 | 2 | 4) : (1 | 4)) << opcode << " channel " << channel;
            EXPECT_EQ (pin.arrangementType, 1) << "stereo";
        }
        RawPinProperties none {};
        EXPECT_EQ (session.dispatch (opcode, 2, 0, &none), 0) << opcode << " has two channels";
    }

    char bypass[] = "bypass";
    const struct
    {
        std::int32_t opcode;
        void* ptr;
        std::intptr_t expected;
    } answers[] = {
        { opGetTailSize, nullptr, 0 }, // no tail, however long the reverb
        { opKeysRequired, nullptr, 0 },
        { opGetNumMidiInputChannels, nullptr, 0 },
        { opGetNumMidiOutputChannels, nullptr, 0 },
        { opCanDo, bypass, 1 },
        { opGetVstVersion, nullptr, 2400 },
        { opGetPlugCategory, nullptr, 1 },
    };
    for (auto& answer : answers)
        EXPECT_EQ (session.dispatch (answer.opcode, 0, 0, answer.ptr), answer.expected) << "opcode " << answer.opcode;

    // has an editor, replacing processing, state as chunks, no sound in stop
    EXPECT_EQ (session.effect->flags, 0x231);
}

// Bytes of the given length whose last byte is the last readable one.
char* bytesAtEndOfPage (std::size_t length)
{
    const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
    const auto pages = (length + page - 1) / page + 1;
    auto* memory = static_cast<char*> (mmap (nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (memory == MAP_FAILED)
        return nullptr;
    mprotect (memory + (pages - 1) * page, page, PROT_NONE);
    return memory + (pages - 1) * page - length;
}

// A text of the given length without a terminator, whose last byte is the last readable one.
const char* textAtEndOfPage (std::size_t length)
{
    char* text = bytesAtEndOfPage (length);
    if (text != nullptr)
        std::memset (text, 'n', length);
    return text;
}

TEST (Vst2RawHost, ReadsTheHostsTimeInfoWithinItsRecord)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The VST 2.4 time record, 88 bytes, with every field a host may mark valid marked so.
    struct TimeInfo
    {
        double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
        std::int32_t timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock, flags;
    };
    static_assert (sizeof (TimeInfo) == 88);

    const auto playWithTime = [] {
        auto* info = new (bytesAtEndOfPage (sizeof (TimeInfo))) TimeInfo { 48000.0, 48000.0, 1.0e9, 2.0, 120.0, 0.0, 0.0, 8.0, 4, 4, 0, 1, 0, 0 };
        info->flags = (1 << 1) | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (1 << 12) | (1 << 13) | (1 << 14) | (1 << 15);
        hostTimeInfo = info;
        Session session;
        Signal signal;
        return session.effect != nullptr && largestChange (session, signal, 2) > 0.0f;
    };
    EXPECT_EXIT (std::_Exit (playWithTime() ? 0 : 3), ::testing::ExitedWithCode (0), "");
}

// Runs a careless call on a fresh session; true when the session answered as it should.
using CarelessCall = std::function<bool (Session&)>;

bool carelessCallIsSurvived (const char* entryName, const CarelessCall& call)
{
    Session session (entryName);
    if (session.effect == nullptr || ! call (session))
        return false;

    // The effect still plays afterwards.
    Signal signal;
    session.process (signal.inputs, signal.outputs, blockSize);
    return std::isfinite (signal.out[0][0]) && ! signal.outputIs (0.5f);
}

TEST (Vst2RawHost, CarelessCallsAreSurvived)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const struct
    {
        const char* name;
        CarelessCall call;
    } cases[] = {
        { "processReplacing with -1 frames, outputs untouched",
          [] (Session& s) { Signal x; s.process (x.inputs, x.outputs, -1); return x.outputIs (0.5f); } },
        { "processReplacing with 0 frames, outputs untouched",
          [] (Session& s) { Signal x; s.process (x.inputs, x.outputs, 0); return x.outputIs (0.5f); } },
        { "a null input channel, outputs cleared",
          [] (Session& s) { Signal x; x.inputs[0] = nullptr; s.process (x.inputs, x.outputs, blockSize); return x.outputIs (0.0f); } },
        { "a null output channel, the other output cleared",
          [] (Session& s) {
              Signal x;
              x.outputs[1] = nullptr;
              s.process (x.inputs, x.outputs, blockSize);
              return std::all_of (x.out[0].begin(), x.out[0].end(), [] (float v) { return v == 0.0f; });
          } },
        { "null input channel array, outputs cleared",
          [] (Session& s) { Signal x; s.process (nullptr, x.outputs, blockSize); return x.outputIs (0.0f); } },
        { "null output channel array",
          [] (Session& s) { Signal x; s.process (x.inputs, nullptr, blockSize); return true; } },
        { "effSetProgramName with 1000 characters and no terminator",
          [] (Session& s) { return s.dispatch (opSetProgramName, 0, 0, const_cast<char*> (textAtEndOfPage (1000))) == 0; } },
        { "effSetProgramName with 24 characters and no terminator",
          [] (Session& s) { return s.dispatch (opSetProgramName, 0, 0, const_cast<char*> (textAtEndOfPage (24))) == 0; } },
        { "effSetProgramName with a null name", [] (Session& s) { return s.dispatch (opSetProgramName) == 0; } },
        { "effGetInputProperties with a null pointer", [] (Session& s) { return s.dispatch (opGetInputProperties) == 0; } },
        { "effGetOutputProperties with a null pointer", [] (Session& s) { return s.dispatch (opGetOutputProperties) == 0; } },
        { "effGetSpeakerArrangement with null pointers", [] (Session& s) { return s.dispatch (opGetSpeakerArrangement) == 0; } },
        { "effGetSpeakerArrangement with a null output pointer",
          [] (Session& s) { void* in = nullptr; return s.dispatch (opGetSpeakerArrangement, 0, (std::intptr_t) &in) == 0; } },
        { "effCanDo with a null text", [] (Session& s) { return s.dispatch (opCanDo) == 0; } },
        { "effGetChunk with a null pointer", [] (Session& s) { return s.dispatch (opGetChunk) == 0; } },
        { "effEditGetRect with a null pointer", [] (Session& s) { return s.dispatch (opEditGetRect) == 0; } },
    };

    // Hosts that know only the older entry point get the same checks.
    for (const char* entryName : { "VSTPluginMain", "main" })
        for (auto& c : cases)
            EXPECT_EXIT (std::_Exit (carelessCallIsSurvived (entryName, c.call) ? 0 : 3), ::testing::ExitedWithCode (0), "")
                << c.name << " through " << entryName;
}

// The state block the effect saved with another preset name in its document: "VC2!", the
// document's length with its terminator, the document.
std::vector<char> withPresetName (const std::vector<char>& state, const std::string& name)
{
    std::string document (state.begin() + 8, state.end());
    document.resize (std::strlen (document.c_str()));
    const std::string attribute = "PresetName=\"";
    const auto at = document.find (attribute);
    if (at == std::string::npos)
        return {};
    const auto end = document.find ('"', at + attribute.size());
    document.replace (at + attribute.size(), end - at - attribute.size(), name);
    std::vector<char> result (state.begin(), state.begin() + 4);
    const auto length = (std::uint32_t) document.size() + 1;
    for (int i = 0; i < 4; ++i)
        result.push_back ((char) ((length >> (8 * i)) & 0xff));
    result.insert (result.end(), document.begin(), document.end());
    result.push_back (0);
    return result;
}

// The preset name in a saved state, or "(broken)" when the block is not one whole document.
std::string presetNameOf (const char* chunk, std::intptr_t size)
{
    if (chunk == nullptr || size < 8 || std::memcmp (chunk, "VC2!", 4) != 0)
        return "(broken)";
    const std::string document (chunk + 8, chunk + size);
    const std::string attribute = "PresetName=\"";
    const auto at = document.find (attribute);
    const auto end = at == std::string::npos ? at : document.find ('"', at + attribute.size());
    if (end == std::string::npos || document.find ("</Halvane2PresetFile>") == std::string::npos)
        return "(broken)";
    return document.substr (at + attribute.size(), end - at - attribute.size());
}

// A host saves the state (effGetChunk) on a worker thread while the user restores one of two
// (effSetChunk) on another: each chunk saved is one whole document whose name is one of the two.
TEST (Vst2RawHost, ChunkSavedWhileAnotherIsRestoredIsOneWholeState)
{
    Session session;
    ASSERT_NE (session.effect, nullptr);
    void* chunk = nullptr;
    const auto size = session.dispatch (opGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 8);
    const std::vector<char> saved ((const char*) chunk, (const char*) chunk + size);
    const std::string names[2] { std::string (200, 'A'), std::string (300, 'B') };
    const std::vector<char> states[2] { withPresetName (saved, names[0]), withPresetName (saved, names[1]) };
    ASSERT_FALSE (states[0].empty());

    session.dispatch (opSetChunk, 0, (std::intptr_t) states[0].size(), const_cast<char*> (states[0].data()));
    constexpr int rounds = 2000;
    std::atomic<bool> stop { false };
    std::thread restore ([&] {
        for (int i = 0; ! stop; ++i)
            session.dispatch (opSetChunk, 0, (std::intptr_t) states[i & 1].size(), const_cast<char*> (states[i & 1].data()));
    });

    int broken = 0;
    for (int r = 0; r < rounds; ++r)
    {
        void* data = nullptr;
        const auto bytes = session.dispatch (opGetChunk, 0, 0, &data);
        const auto name = presetNameOf ((const char*) data, bytes);
        if (name != names[0] && name != names[1] && broken++ < 3)
            ADD_FAILURE() << "round " << r << ": a state named " << name.size() << " characters: " << name.substr (0, 20);
    }
    stop = true;
    restore.join();
    takeCalls();
    EXPECT_EQ (broken, 0);
}

// The editor's rectangle as effEditGetRect answers it.
struct RawRect
{
    std::int16_t top, left, bottom, right;
};

// A host's X error handler: JUCE installs none inside a plug-in, so it serves the plug-in's
// connection too. It counts the BadWindow errors of the host's own connection.
Display* hostDisplay = nullptr;
int badWindowErrors = 0;
int countBadWindows (Display* display, XErrorEvent* error)
{
    if (display == hostDisplay && error->error_code == BadWindow)
        ++badWindowErrors;
    return 0;
}

// A host that embeds the editor as a Linux VST2 host does: a window of its own, watched for what
// happens inside it, handed to effEditOpen. Like Ardour's, it remembers the plug-in window a
// ReparentNotify names and moves it to the host window's corner when the editor opens again, as
// it does whenever its window is switched between the editor and generic controls. Ardour ends
// on the BadWindow that moving a destroyed window raises.
TEST (Vst2RawHost, EditorOpensInTheHostsWindowAndLeavesTheHostNoWindowToOutlive)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display";
    hostDisplay = display;
    const auto previousHandler = XSetErrorHandler (countBadWindows);

    {
        Session session;
        ASSERT_NE (session.effect, nullptr);

        Window named = 0; // the last plug-in window a ReparentNotify named
        for (int round = 0; round < 3; ++round)
        {
            const Window host = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput (display, host, SubstructureNotifyMask);
            XMapWindow (display, host);
            XSync (display, False);

            ASSERT_EQ (session.dispatch (opEditOpen, 0, 0, reinterpret_cast<void*> (host)), 1) << "round " << round;
            RawRect* rect = nullptr;
            ASSERT_NE (session.dispatch (opEditGetRect, 0, 0, &rect), 0);
            ASSERT_NE (rect, nullptr);
            const int width = rect->right - rect->left, height = rect->bottom - rect->top;
            XResizeWindow (display, host, (unsigned) width, (unsigned) height);

            if (named != 0)
                XMoveWindow (display, named, 0, 0);
            XSync (display, False);

            for (int i = 0; i < 50; ++i)
            {
                session.idle();
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    if (event.type == ReparentNotify && event.xreparent.parent == host)
                        named = event.xreparent.window;
                }
            }

            // The editor is one shown window in the host's, at the size it gave the host.
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            ASSERT_NE (XQueryTree (display, host, &root, &parent, &children, &count), 0);
            ASSERT_EQ (count, 1u) << "round " << round;
            XWindowAttributes editor {};
            XGetWindowAttributes (display, children[0], &editor);
            XFree (children);
            EXPECT_EQ (editor.map_state, IsViewable) << "round " << round;
            EXPECT_EQ (editor.x, 0);
            EXPECT_EQ (editor.y, 0);
            EXPECT_EQ (editor.width, width);
            EXPECT_EQ (editor.height, height);

            session.dispatch (opEditClose);
            for (int i = 0; i < 5; ++i)
                session.idle();
            XDestroyWindow (display, host);
            XSync (display, False);
        }
    }
    XCloseDisplay (display);
    XSetErrorHandler (previousHandler);
    EXPECT_EQ (badWindowErrors, 0) << "the host moved a plug-in window that was gone";
}

// Noise for block `block` of the host's buffer `buffer`, the same in every process.
void fillNoise (float* samples, int frames, int buffer, int block)
{
    auto seed = 1000u * (std::uint32_t) buffer + 7u * (std::uint32_t) block + 1u;
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        samples[i] = (float) ((seed >> 8) & 0xffff) / 65536.0f - 0.5f;
    }
}

// The block size the plug-in takes an announcement for: 1024 for none or one below 1, and at
// most 16384 frames.
int blockSizeTaken (std::intptr_t announced)
{
    if (announced == noBlockSize || announced < 1)
        return 1024;
    return (int) std::min<std::intptr_t> (announced, 16384);
}

// Which of the host's buffers each channel of a block is given.
struct Routing
{
    const char* what;
    std::intptr_t announced;
    int frames;
    int inputs[2];
    int outputs[2];

    int numBuffers() const { return 1 + std::max ({ inputs[0], inputs[1], outputs[0], outputs[1] }); }
};

constexpr int routedBlocks = 3;

// What the host's buffers hold after each block, every buffer filled with its noise before it.
std::vector<float> playRouted (const Routing& routing)
{
    Session session ("VSTPluginMain", routing.announced);
    std::vector<std::vector<float>> buffers ((size_t) routing.numBuffers(), std::vector<float> ((size_t) routing.frames));
    std::vector<float> heard;
    for (int b = 0; b < routedBlocks && session.effect != nullptr; ++b)
    {
        for (size_t k = 0; k < buffers.size(); ++k)
            fillNoise (buffers[k].data(), routing.frames, (int) k, b);
        float* inputs[2] = { buffers[(size_t) routing.inputs[0]].data(), buffers[(size_t) routing.inputs[1]].data() };
        float* outputs[2] = { buffers[(size_t) routing.outputs[0]].data(), buffers[(size_t) routing.outputs[1]].data() };
        session.process (inputs, outputs, routing.frames);
        for (auto& buffer : buffers)
            heard.insert (heard.end(), buffer.begin(), buffer.end());
    }
    return heard;
}

// The same from a host that gives every channel a buffer of its own and plays blocks in pieces no
// longer than the block size taken: a buffer then holds the output of the last channel given
// it, or else its input.
std::vector<float> expectedRouted (const Routing& routing)
{
    const int piece = blockSizeTaken (routing.announced);
    Session session ("VSTPluginMain", piece);
    const auto frames = (size_t) routing.frames;
    std::vector<float> in[2], out[2], buffer (frames);
    std::vector<float> expected;
    for (int b = 0; b < routedBlocks && session.effect != nullptr; ++b)
    {
        for (int c = 0; c < 2; ++c)
        {
            in[c].resize (frames);
            out[c].assign (frames, 0.0f);
            fillNoise (in[c].data(), routing.frames, routing.inputs[c], b);
        }
        for (int start = 0; start < routing.frames; start += piece)
        {
            float* inputs[2] = { in[0].data() + start, in[1].data() + start };
            float* outputs[2] = { out[0].data() + start, out[1].data() + start };
            session.process (inputs, outputs, std::min (piece, routing.frames - start));
        }
        for (int k = 0; k < routing.numBuffers(); ++k)
        {
            fillNoise (buffer.data(), routing.frames, k, b);
            for (int c = 0; c < 2; ++c)
                if (routing.outputs[c] == k)
                    buffer = out[c];
            expected.insert (expected.end(), buffer.begin(), buffer.end());
        }
    }
    return expected;
}

TEST (Vst2RawHost, BlocksOfAnyLengthAndChannelsSharingBuffersSoundAsSeparateAnnouncedBlocks)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const Routing routings[] = {
        { "one buffer for both outputs, 512 frames after a block size of 64", 64, 512, { 0, 1 }, { 2, 2 } },
        { "one buffer for both outputs, 512 frames after a block size of 0", 0, 512, { 0, 1 }, { 2, 2 } },
        { "one buffer for both outputs, 512 frames after a block size of -1", -1, 512, { 0, 1 }, { 2, 2 } },
        { "one buffer for both outputs, 4096 frames and no block size sent", noBlockSize, 4096, { 0, 1 }, { 2, 2 } },
        { "one buffer for both outputs, 512 frames after a block size of 2^31 - 1", INT_MAX, 512, { 0, 1 }, { 2, 2 } },
        { "one buffer for both outputs within the block size", 512, 512, { 0, 1 }, { 2, 2 } },
        { "the outputs on each other's inputs", 512, 512, { 0, 1 }, { 1, 0 } },
        { "the right input is the left output", 512, 512, { 0, 1 }, { 1, 2 } },
        { "one buffer for every channel (a mono host)", 512, 512, { 0, 0 }, { 0, 0 } },
        { "one buffer for every channel, 4096 frames after 64", 64, 4096, { 0, 0 }, { 0, 0 } },
        { "in place, 4096 frames after 512", 512, 4096, { 0, 1 }, { 0, 1 } },
    };
    for (auto& routing : routings)
        EXPECT_EXIT (std::_Exit (playRouted (routing) == expectedRouted (routing) ? 0 : 3), ::testing::ExitedWithCode (0), "")
            << routing.what;
}

TEST (Vst2RawHost, ChannelsSharingABufferAllocateNothingOnTheAudioThread)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto allocationsOfFirstSharedBlock = [] {
        Session session;
        Signal signal;
        if (session.effect == nullptr)
            return -1;
        session.process (signal.inputs, signal.outputs, blockSize);
        signal.outputs[1] = signal.outputs[0];
        countingAllocations = true;
        session.process (signal.inputs, signal.outputs, blockSize);
        countingAllocations = false;
        return allocationsCounted.load();
    };
    EXPECT_EXIT (std::_Exit (allocationsOfFirstSharedBlock() == 0 ? 0 : 3), ::testing::ExitedWithCode (0), "");
}

// The plug-in offers single precision only (flags 0x231), but a host that calls the
// double-precision entry anyway hears what the single-precision one plays.
TEST (Vst2RawHost, DoublePrecisionBlocksSoundAsSinglePrecisionOnes)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const struct
    {
        const char* what;
        int frames;
        bool inPlace;
    } cases[] = {
        { "512 frames", 512, false },
        { "512 frames in place", 512, true },
        { "4096 frames after a block size of 512", 4096, false },
    };

    for (auto& c : cases)
    {
        const auto sameAsSinglePrecision = [&c] {
            const auto frames = (size_t) c.frames;
            Session single, twice;
            if (single.effect == nullptr || twice.effect == nullptr)
                return false;
            for (int b = 0; b < 4; ++b)
            {
                std::vector<float> in[2], out[2];
                std::vector<double> in64[2], out64[2];
                for (int ch = 0; ch < 2; ++ch)
                {
                    in[ch].resize (frames);
                    fillNoise (in[ch].data(), c.frames, ch, b);
                    out[ch].assign (frames, 0.5f);
                    in64[ch].assign (in[ch].begin(), in[ch].end());
                    out64[ch].assign (frames, 0.5);
                }
                float* inputs[2] = { in[0].data(), in[1].data() };
                float* outputs[2] = { out[0].data(), out[1].data() };
                double* inputs64[2] = { in64[0].data(), in64[1].data() };
                double* outputs64[2] = { out64[0].data(), out64[1].data() };
                single.process (inputs, outputs, c.frames);
                twice.process (inputs64, c.inPlace ? inputs64 : outputs64, c.frames);
                for (int ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < frames; ++i)
                        if ((c.inPlace ? in64 : out64)[ch][i] != (double) out[ch][i])
                            return false;
            }
            return true;
        };
        EXPECT_EXIT (std::_Exit (sameAsSinglePrecision() ? 0 : 3), ::testing::ExitedWithCode (0), "") << c.what;
    }
}

// The editor's size in the host's window after the host sent a content scale factor
// (effVendorSpecific 'PreS' 'AeCs', the factor in opt); exits 0 when it is `expectedWidth` wide
// at 3:1 and the window in the host's is that size. An editor that never settles on a size
// keeps effEditIdle from returning: the alarm ends the process then.
int badValueErrors = 0;
int countBadValues (Display*, XErrorEvent* error)
{
    if (error->error_code == BadValue)
        ++badValueErrors;
    return 0;
}

[[noreturn]] void scaleEditor (float factor, int expectedWidth, std::intptr_t expectedAnswer)
{
    alarm (60);
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        std::_Exit (0);
    // As a host's: it serves the plug-in's connection too. Without one, Xlib ends the process
    // on any error.
    XSetErrorHandler (countBadValues);

    Session session;
    const Window host = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 300, 0, 0, 0);
    XMapWindow (display, host);
    XSync (display, False);
    if (session.effect == nullptr || session.dispatch (opEditOpen, 0, 0, reinterpret_cast<void*> (host)) != 1)
        std::_Exit (2);
    for (int i = 0; i < 20; ++i)
        session.idle();

    const auto answer = session.dispatch (opVendorSpecific, 0x50726553, 0x41654373, nullptr, factor);
    for (int i = 0; i < 20; ++i)
        session.idle();

    RawRect* rect = nullptr;
    session.dispatch (opEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        std::_Exit (4);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;

    XSync (display, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XWindowAttributes editor {};
    if (XQueryTree (display, host, &root, &parent, &children, &count) == 0 || count != 1)
        std::_Exit (5);
    XGetWindowAttributes (display, children[0], &editor);
    XFree (children);

    if (const char* folder = std::getenv ("HALVANE2_SCALE_SHOTS"))
    {
        XResizeWindow (display, host, (unsigned) width, (unsigned) height);
        XSync (display, False);
        for (int i = 0; i < 20; ++i)
            session.idle();
        const auto command = "import -window " + std::to_string (host) + " " + folder + "/vst2-scale-" + std::to_string (factor) + ".png";
        if (std::system (command.c_str()) != 0)
            std::_Exit (6);
    }

    session.dispatch (opEditClose);
    for (int i = 0; i < 5; ++i)
        session.idle();
    const bool sized = width == expectedWidth && height * 3 == expectedWidth && editor.width == width && editor.height == height;
    std::_Exit (sized && answer == expectedAnswer && badValueErrors == 0 ? 0 : 3);
}

TEST (Vst2RawHost, ContentScaleFactorsKeepTheEditorWithinItsSizes)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Factors that are not a finite positive number are refused (answer 0), the rest held to
    // the 0.5 to 2 that keeps the 900-pixel default within 450 to 1800 pixels.
    const struct
    {
        float factor;
        int width;
        std::intptr_t answer;
    } cases[] = {
        { 0.0f, 900, 0 },     { std::nanf (""), 900, 0 }, { INFINITY, 900, 0 }, { -1.0f, 900, 0 },
        { 1.0e6f, 1800, 1 },  { 1.0f, 900, 1 },           { 1.5f, 1350, 1 },    { 2.0f, 1800, 1 },
    };
    for (auto& c : cases)
        EXPECT_EXIT (scaleEditor (c.factor, c.width, c.answer), ::testing::ExitedWithCode (0), "") << "factor " << c.factor;
}
// The library's entry point, the library opened once for all threads.
EntryPoint entryPoint()
{
    void* library = dlopen (libraryPath(), RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain")) : nullptr;
}

// An effect from the entry point, opened (effOpen); null when there is none.
RawEffect* openedEffect (EntryPoint entry)
{
    auto* effect = entry (hostCallback);
    if (effect != nullptr)
        effect->dispatcher (effect, opOpen, 0, 0, nullptr, 0.0f);
    return effect;
}

void closeEffect (RawEffect* effect) { effect->dispatcher (effect, opClose, 0, 0, nullptr, 0.0f); }

// Rounds of effects opened at once on several threads, each thread calling the entry point and
// opening the effect, as a host that scans or loads on several threads does. Exits 0 when every
// effect was made, and is ended if it hangs.
[[noreturn]] void firstEffectsAtOnce (Release close, int rounds)
{
    endProcessIfStillRunningAfter (kRoundsTimeLimitSeconds);
    withoutDisplay();
    const auto entry = entryPoint();
    if (entry == nullptr)
        std::_Exit (2);
    const auto notMade = roundsOfInstancesMadeAtOnce<RawEffect*> (
        close, rounds, [entry] { return openedEffect (entry); }, [] (RawEffect*& effect) { closeEffect (effect); });
    std::_Exit (notMade == 0 ? 0 : 3);
}

// First effects opened at the same moment on several threads: JUCE's client sets up what its
// effects share (the message manager, on Linux its message thread) with the first and ends it
// with the last, and nothing of JUCE's keeps two threads from doing so at once. Each way of
// closing them in a process of its own, which fails the case if it hangs or crashes.
TEST (Vst2RawHost, FirstEffectsOpenedAtOnceOnSeveralThreadsAreOpenedAndClosedWithoutHanging)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        Release close;
    } cases[] = {
        { "closed on the main thread afterwards", Release::onTheMainThreadAfterwards },
        { "closed on their threads", Release::onTheirThreads },
        { "closed on the main thread while the next are opened", Release::onTheMainThreadWhileTheNextAreMade },
    };
    for (const auto& c : cases)
        EXPECT_EXIT (firstEffectsAtOnce (c.close, 100), ::testing::ExitedWithCode (0), "") << c.what;
}

// One effect plays on an audio thread of its own while rounds of others are opened at once on
// several threads and closed there; each of those waits, while it is open, until the playing one
// has played two more blocks. Exits 0 when every block sounded and every other effect was made;
// is ended if anything waits for ever.
[[noreturn]] void openEffectPlaysWhileOthersAreOpened (int rounds)
{
    endProcessIfStillRunningAfter (kRoundsTimeLimitSeconds);
    withoutDisplay();
    Session playing;
    const auto entry = entryPoint();
    if (playing.effect == nullptr || entry == nullptr)
        std::_Exit (2);

    std::atomic<bool> stop { false }, spoilt { false };
    std::atomic<long> blocksPlayed { 0 };
    std::thread audio ([&] {
        Signal signal;
        while (! stop)
        {
            signal.next();
            playing.process (signal.inputs, signal.outputs, blockSize);
            for (auto& channel : signal.out)
                if (! std::all_of (channel.begin(), channel.end(), [] (float v) { return std::isfinite (v); })
                    || std::all_of (channel.begin(), channel.end(), [] (float v) { return v == 0.0f; }))
                    spoilt = true;
            ++blocksPlayed;
        }
    });

    std::atomic<int> failed { 0 };
    for (int round = 0; round < rounds; roundReached = ++round)
    {
        runAtOnce (kThreadsAtOnce, [&] (int) {
            auto* other = openedEffect (entry);
            if (other == nullptr)
            {
                ++failed;
                return;
            }
            for (const auto seen = blocksPlayed.load(); blocksPlayed.load() < seen + 2;)
                std::this_thread::yield();
            closeEffect (other);
        });
    }

    stop = true;
    audio.join();
    std::_Exit (failed == 0 && ! spoilt ? 0 : 3);
}

TEST (Vst2RawHost, AnEffectKeepsPlayingWhileOthersAreOpenedAndClosedAtOnce)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (openEffectPlaysWhileOthersAreOpened (100), ::testing::ExitedWithCode (0), "");
}
} // namespace
