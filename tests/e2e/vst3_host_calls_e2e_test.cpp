// The built VST3 called as an unusual or misbehaving host calls it, through the interfaces alone:
// every way to an object ends at the same guarded object, blocks the host did not announce,
// results that say what happened, and messages and values that JUCE's client would take as given.
#include "HostileStates.h"
#include "ThreadsAtOnce.h"
#include "Vst3Module.h"
#include "Vst3TestHost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <fstream>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>
#include <random>
#include <string>
#include <future>
#include <thread>

namespace
{
using namespace halvane2test;
using namespace Steinberg;

constexpr const char* kComponentClass = "Audio Module Class";
constexpr const char* kControllerClass = "Component Controller Class";

bool sameId (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

// A message without an attribute list.
class BareMessage : public Vst::IMessage
{
public:
    FIDString PLUGIN_API getMessageID() override { return "TextMessage"; }
    void PLUGIN_API setMessageID (FIDString) override {}
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return nullptr; }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// What a host that runs the two sides apart puts between them: messages are handed on (or only
// recorded), and the other side cannot be asked for anything.
class Relay : public Vst::IConnectionPoint
{
public:
    explicit Relay (Vst::IConnectionPoint* targetToUse = nullptr) : target (targetToUse) {}

    tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify (Vst::IMessage* message) override
    {
        if (message != nullptr && message->getAttributes() != nullptr)
            message->getAttributes()->getInt ("JuceVST3EditController", lastAddress);
        return target != nullptr ? target->notify (message) : kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    Vst::IConnectionPoint* target;
    int64 lastAddress = 0;
};

IPtr<Vst::IMessage> addressMessage (int64 address)
{
    auto message = owned (static_cast<Vst::IMessage*> (new Vst3Message()));
    message->setMessageID ("JuceVST3EditController");
    message->getAttributes()->setInt ("JuceVST3EditController", address);
    return message;
}

struct Interface
{
    const char* name;
    const TUID& id;
};

const Interface componentInterfaces[] {
    { "IComponent", Vst::IComponent::iid },           { "IPluginBase", IPluginBase::iid },
    { "FUnknown", FUnknown::iid },                    { "IAudioProcessor", Vst::IAudioProcessor::iid },
    { "IConnectionPoint", Vst::IConnectionPoint::iid }, { "IUnitInfo", Vst::IUnitInfo::iid },
    { "IProcessContextRequirements", Vst::IProcessContextRequirements::iid },
};

const Interface controllerInterfaces[] {
    { "IEditController", Vst::IEditController::iid },   { "IPluginBase", IPluginBase::iid },
    { "FUnknown", FUnknown::iid },                      { "IEditController2", Vst::IEditController2::iid },
    { "IConnectionPoint", Vst::IConnectionPoint::iid }, { "IMidiMapping", Vst::IMidiMapping::iid },
    { "IUnitInfo", Vst::IUnitInfo::iid },               { "IInfoListener", Vst::ChannelContext::IInfoListener::iid },
    { "IDependent", IDependent::iid },
};

// From each entry interface the factory is asked for, every interface and back again gives the
// same pointers; and none of them is JUCE's own object, which answers for its class identifier.
template <size_t N>
void expectOneIdentity (const Vst3Module& module, const char* category, const Interface (&interfaces)[N])
{
    const auto cid = module.classId (category);
    const auto* classInterface = reinterpret_cast<const char*> (cid.data());

    for (const auto& entry : interfaces)
    {
        SCOPED_TRACE (std::string ("created as ") + entry.name);
        auto created = owned (module.create (cid, entry.id));
        ASSERT_NE (created, nullptr);

        std::vector<IPtr<FUnknown>> expected;
        for (const auto& to : interfaces)
        {
            expected.push_back (query<FUnknown> (created, to.id));
            ASSERT_NE (expected.back(), nullptr) << to.name;
        }

        for (const auto& from : interfaces)
        {
            auto start = query<FUnknown> (created, from.id);
            EXPECT_EQ (query<FUnknown> (start, classInterface), nullptr) << from.name << " is JUCE's object";
            for (size_t i = 0; i < N; ++i)
                EXPECT_EQ (query<FUnknown> (start, interfaces[i].id), expected[i]) << from.name << " -> " << interfaces[i].name;
        }
    }
}

TEST (Vst3HostCalls, EveryWayToAnObjectEndsAtOneGuardedObject)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();

    {
        SCOPED_TRACE ("audio component");
        expectOneIdentity (module, kComponentClass, componentInterfaces);
    }
    {
        SCOPED_TRACE ("edit controller");
        expectOneIdentity (module, kControllerClass, controllerInterfaces);
    }
}

juce::MemoryBlock stateOf (Vst::IComponent& component)
{
    Vst3MemoryStream stream;
    EXPECT_EQ (component.getState (&stream), kResultOk);
    return stream.bytes;
}

TEST (Vst3HostCalls, HostileStatesAreRefusedWhicheverWayTheComponentWasReached)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    const auto cid = module.classId (kComponentClass);
    Vst3HostApplication host;

    // A good state that differs from the defaults, from an instance of its own.
    juce::MemoryBlock good;
    {
        auto source = query<Vst::IComponent> (owned (module.create (cid, Vst::IComponent::iid)));
        ASSERT_NE (source, nullptr);
        source->initialize (&host);
        Vst3MemoryStream distinct (processorState());
        ASSERT_EQ (source->setState (&distinct), kResultOk);
        good = stateOf (*source);
        source->terminate();
    }
    ASSERT_GT (good.getSize(), (size_t) 176);

    for (const auto& entry : componentInterfaces)
    {
        SCOPED_TRACE (std::string ("created as ") + entry.name);
        auto created = owned (module.create (cid, entry.id));
        auto component = query<Vst::IComponent> (query<FUnknown> (created, Vst::IAudioProcessor::iid));
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (&host), kResultOk);
        const auto defaults = stateOf (*component);

        for (const auto& c : hostileStates (good))
        {
            Vst3MemoryStream stream (c.bytes);
            EXPECT_EQ (component->setState (&stream), kResultFalse) << c.what;
        }

        Vst3MemoryStream endless ({}, SIZE_MAX, Vst3MemoryStream::Reading::endlessly);
        EXPECT_EQ (component->setState (&endless), kResultFalse) << "a stream that never ends";
        Vst3MemoryStream minusOne (good, SIZE_MAX, Vst3MemoryStream::Reading::minusOne);
        EXPECT_EQ (component->setState (&minusOne), kResultFalse) << "a read that reports -1 bytes";

        EXPECT_EQ (stateOf (*component), defaults);
        Vst3MemoryStream restore (good);
        EXPECT_EQ (component->setState (&restore), kResultOk);
        EXPECT_EQ (stateOf (*component), good);
        component->terminate();
    }
}

// A stereo block of the host's: input and output channels and the bus records pointing at them.
using HostBlock = Vst3HostBlock;

struct Playing
{
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
};

Playing startPlaying (const Vst3Module& module, Vst3HostApplication& host, int32 maxSamples)
{
    Playing playing;
    playing.component = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
    playing.processor = query<Vst::IAudioProcessor> (playing.component);
    if (playing.processor == nullptr)
        return playing;

    playing.component->initialize (&host);
    // Hosts switch on the buses they connect; JUCE's client writes nothing to a bus left off.
    playing.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    playing.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamples, kRate };
    EXPECT_EQ (playing.processor->setupProcessing (setup), kResultOk);
    playing.component->setActive (true);
    playing.processor->setProcessing (true);
    return playing;
}

TEST (Vst3HostCalls, NegativeBlockLengthsAreRefusedWithNothingTouched)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto playing = startPlaying (module, host, kBlock);
    ASSERT_NE (playing.processor, nullptr);

    std::vector<float> in (kBlock, 0.5f), out (kBlock, 7.0f);
    for (const int32 numSamples : { -1, -512 })
    {
        HostBlock block (in.data(), in.data(), out.data(), out.data(), numSamples);
        EXPECT_EQ (playing.processor->process (block.data), kInvalidArgument) << numSamples;
        EXPECT_EQ (std::count (out.begin(), out.end(), 7.0f), (long) out.size()) << numSamples;
    }
    playing.component->setActive (false);
    playing.component->terminate();
}

// One block spoilt as a careless host spoils it, then a good one, in a process of its own so that
// a crash fails one case rather than the run. Exits 0 when the spoilt block was refused with
// nothing written (or, where not refused, wrote only finite samples) and the good one played.
[[noreturn]] void playSpoiltThenGood (const std::function<void (HostBlock&)>& spoil, bool refused)
{
    Vst3Module module;
    Vst3HostApplication host;
    auto playing = startPlaying (module, host, kBlock);
    if (playing.processor == nullptr)
        std::_Exit (2);
    std::vector<float> in (kBlock, 0.5f), left (kBlock, 7.0f), right (kBlock, 7.0f);
    const auto all = [&] (auto&& rule) { return std::all_of (left.begin(), left.end(), rule) && std::all_of (right.begin(), right.end(), rule); };

    HostBlock spoilt (in.data(), in.data(), left.data(), right.data(), kBlock);
    spoil (spoilt);
    const auto result = playing.processor->process (spoilt.data);
    if (refused ? result != kInvalidArgument || ! all ([] (float v) { return v == 7.0f; }) : ! all ([] (float v) { return std::isfinite (v); }))
        std::_Exit (3);

    std::fill (left.begin(), left.end(), 7.0f);
    std::fill (right.begin(), right.end(), 7.0f);
    HostBlock good (in.data(), in.data(), left.data(), right.data(), kBlock);
    const bool played = playing.processor->process (good.data) == kResultOk && all ([] (float v) { return std::isfinite (v) && v != 7.0f; });
    std::_Exit (played ? 0 : 4);
}

TEST (Vst3HostCalls, CarelessBlocksAreSurvived)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        std::function<void (HostBlock&)> spoil;
        bool refused;
    } cases[] = {
        { "no input bus list, one input bus counted", [] (HostBlock& b) { b.data.inputs = nullptr; }, true },
        { "no output bus list, one output bus counted", [] (HostBlock& b) { b.data.outputs = nullptr; }, true },
        { "an input bus of -1 channels", [] (HostBlock& b) { b.input.numChannels = -1; }, true },
        { "an output bus of -1 channels", [] (HostBlock& b) { b.output.numChannels = -1; }, true },
        { "no input channel list", [] (HostBlock& b) { b.input.channelBuffers32 = nullptr; }, false },
        { "no output channel list", [] (HostBlock& b) { b.output.channelBuffers32 = nullptr; }, false },
        { "a missing input channel", [] (HostBlock& b) { b.inputChannels[0] = nullptr; }, false },
        { "a missing output channel", [] (HostBlock& b) { b.outputChannels[1] = nullptr; }, false },
    };
    for (auto& c : cases)
        EXPECT_EXIT (playSpoiltThenGood (c.spoil, c.refused), ::testing::ExitedWithCode (0), "") << c.what;
}

TEST (Vst3HostCalls, BlocksLongerThanAnnouncedSoundAsTheAnnouncedBlocksWould)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;

    struct Case
    {
        const char* what;
        int32 announced;
        int32 setWhileActive; // 0: none; below 1: refused
        int32 blockLength;
    };
    const Case cases[] {
        { "600 after 512", 512, 0, 600 },
        { "4096 after 512", 512, 0, 4096 },
        { "64 after 1", 1, 0, 64 },
        { "512 after 128 set while active", 512, 128, 512 },
        { "600 after a refused maximum of 0", 512, -1, 600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int32 effective = c.setWhileActive > 0 ? c.setWhileActive : c.announced;
        const int numBlocks = 2;
        const int total = numBlocks * c.blockLength;

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> left ((size_t) total), right ((size_t) total);
        for (int i = 0; i < total; ++i)
        {
            left[(size_t) i] = noise (random);
            right[(size_t) i] = noise (random);
        }

        // Each long block whole, or in pieces no longer than the maximum; the first block's
        // parameter change goes with its first piece.
        const auto play = [&] (bool inPieces)
        {
            auto playing = startPlaying (module, host, c.announced);
            std::vector<float> outLeft ((size_t) total), outRight ((size_t) total);
            if (playing.processor == nullptr)
                return std::make_pair (outLeft, outRight);

            if (c.setWhileActive != 0)
            {
                Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, std::max (c.setWhileActive, 0), kRate };
                EXPECT_EQ (playing.processor->setupProcessing (setup), c.setWhileActive > 0 ? kResultOk : kResultFalse);
            }

            Vst3OneChange change (1, 0.9);
            for (int b = 0; b < numBlocks; ++b)
            {
                const int blockStart = b * c.blockLength;
                const int pieceLength = inPieces ? effective : c.blockLength;
                for (int start = 0; start < c.blockLength; start += pieceLength)
                {
                    const auto at = (size_t) (blockStart + start);
                    HostBlock block (&left[at], &right[at], &outLeft[at], &outRight[at], std::min (pieceLength, c.blockLength - start));
                    block.data.inputParameterChanges = b == 0 && start == 0 ? &change : nullptr;
                    EXPECT_EQ (playing.processor->process (block.data), kResultOk);
                }
            }

            playing.component->setActive (false);
            playing.component->terminate();
            return std::make_pair (outLeft, outRight);
        };

        const auto expected = play (true);
        const auto actual = play (false);
        EXPECT_EQ (actual.first, expected.first);
        EXPECT_EQ (actual.second, expected.second);
    }
}

TEST (Vst3HostCalls, ResultsSayWhatHappened)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto component = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
    ASSERT_NE (component, nullptr);
    component->initialize (&host);
    Vst3MemoryStream distinct (processorState());
    ASSERT_EQ (component->setState (&distinct), kResultOk);
    const auto good = stateOf (*component);
    ASSERT_GT (good.getSize(), (size_t) 250);

    // A stream that takes fewer bytes than asked, and says so.
    for (const size_t capacity : { (size_t) 0, (size_t) 10, (size_t) 100, good.getSize() - 1 })
    {
        Vst3MemoryStream small ({}, capacity);
        EXPECT_EQ (component->getState (&small), kResultFalse) << capacity;
    }
    Vst3MemoryStream enough ({}, good.getSize());
    EXPECT_EQ (component->getState (&enough), kResultOk);
    EXPECT_EQ (enough.bytes, good);

    // States that are cut short apply nothing, and say so.
    Vst3MemoryStream defaults;
    {
        auto fresh = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
        fresh->initialize (&host);
        defaults.bytes = stateOf (*fresh);
        fresh->terminate();
    }
    for (const size_t length : { (size_t) 176, (size_t) 200, good.getSize() / 2 })
    {
        Vst3MemoryStream cut (juce::MemoryBlock (good.getData(), length));
        EXPECT_EQ (component->setState (&cut), kResultFalse) << length << " of " << good.getSize() << " bytes";
        EXPECT_EQ (stateOf (*component), good) << length;
    }
    EXPECT_EQ (component->setState (&defaults), kResultOk);
    EXPECT_EQ (stateOf (*component), defaults.bytes);

    // Bus arrangements: one for each bus, else the arguments are wrong; a layout the processor
    // does not take is refused.
    auto processor = query<Vst::IAudioProcessor> (component);
    ASSERT_NE (processor, nullptr);
    Vst::SpeakerArrangement stereo[5] { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo,
                                        Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo };
    Vst::SpeakerArrangement surround[1] { Vst::SpeakerArr::k51 };
    struct Arrangement
    {
        const char* what;
        Vst::SpeakerArrangement* inputs;
        int32 numIns;
        Vst::SpeakerArrangement* outputs;
        int32 numOuts;
        tresult expected;
    };
    const Arrangement arrangements[] {
        { "five buses each way", stereo, 5, stereo, 5, kInvalidArgument },
        { "no arrays for one bus each", nullptr, 1, nullptr, 1, kInvalidArgument },
        { "no output bus", stereo, 1, nullptr, 0, kInvalidArgument },
        { "negative counts", stereo, -1, stereo, -1, kInvalidArgument },
        { "5.1 in and out", surround, 1, surround, 1, kResultFalse },
        { "stereo in and out", stereo, 1, stereo, 1, kResultTrue },
    };
    for (const auto& a : arrangements)
        EXPECT_EQ (processor->setBusArrangements (a.inputs, a.numIns, a.outputs, a.numOuts), a.expected) << a.what;

    component->terminate();
}

// A parameter of the processor's that takes any value between 0 and 1.
Vst::ParamID continuousParameter (Vst::IEditController& controller)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == kResultOk && info.stepCount == 0 && (info.flags & Vst::ParameterInfo::kIsBypass) == 0)
            return info.id;
    }
    ADD_FAILURE() << "no continuous parameter";
    return 0;
}

TEST (Vst3HostCalls, ControllerTakesOnlyItsOwnMessagesAndParameterValues)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto component = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
    auto controller = query<Vst::IEditController> (owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid)));
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    component->initialize (&host);
    controller->initialize (&host);
    auto componentPoint = query<Vst::IConnectionPoint> (component);
    auto controllerPoint = query<Vst::IConnectionPoint> (controller);
    ASSERT_NE (componentPoint, nullptr);
    ASSERT_NE (controllerPoint, nullptr);

    // The address a controller names itself by, kept after the controller has gone.
    int64 goneAddress = 0;
    {
        auto gone = query<Vst::IEditController> (owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid)));
        gone->initialize (&host);
        Relay recorder;
        query<Vst::IConnectionPoint> (gone)->connect (&recorder);
        goneAddress = recorder.lastAddress;
        gone->terminate();
    }
    ASSERT_NE (goneAddress, 0);

    int notMine = 0;
    BareMessage bare;
    struct Message
    {
        const char* what;
        Vst::IMessage* message;
    };
    const auto toNothing = addressMessage ((int64) (intptr_t) &notMine);
    const auto toGone = addressMessage (goneAddress);
    const auto toNull = addressMessage (0);
    const Message ignored[] {
        { "no attribute list", &bare },
        { "an address that is no controller", toNothing },
        { "the address of a released controller", toGone },
        { "a null address", toNull },
    };
    for (const auto& m : ignored)
    {
        componentPoint->notify (m.message);
        controllerPoint->notify (m.message);
    }
    EXPECT_EQ (controller->getParameterCount(), 0) << "the controller took another's processor";

    // Messages relayed by a host from the controller: the one that names a live controller is
    // taken, and the controller gets its parameters.
    Relay relay (componentPoint);
    ASSERT_EQ (controllerPoint->connect (&relay), kResultOk);
    ASSERT_NE (relay.lastAddress, 0);
    ASSERT_EQ (controller->getParameterCount(), kNumParameters + 1);

    for (const int32 index : { -1, kNumParameters + 1, INT_MAX, INT_MIN })
    {
        Vst::ParameterInfo info {};
        EXPECT_EQ (controller->getParameterInfo (index, info), kInvalidArgument) << index;
    }
    const auto id = continuousParameter (*controller);

    struct Value
    {
        Vst::ParamValue given;
        tresult result;
        Vst::ParamValue kept;
    };
    const Value values[] {
        { 0.25, kResultOk, 0.25 },
        { std::numeric_limits<double>::quiet_NaN(), kInvalidArgument, 0.25 },
        { std::numeric_limits<double>::infinity(), kResultOk, 1.0 },
        { -std::numeric_limits<double>::infinity(), kResultOk, 0.0 },
    };
    for (const auto& v : values)
    {
        EXPECT_EQ (controller->setParamNormalized (id, v.given), v.result) << v.given;
        EXPECT_EQ (controller->getParamNormalized (id), v.kept) << v.given;
    }

    controllerPoint->disconnect (&relay);
    controller->terminate();
    component->terminate();
}

TEST (Vst3HostCalls, GuardsConnectedToEachOtherConnectJucesObjects)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto playing = startPlaying (module, host, kBlock);
    auto controller = query<Vst::IEditController> (owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid)));
    ASSERT_NE (playing.processor, nullptr);
    ASSERT_NE (controller, nullptr);
    controller->initialize (&host);
    auto componentPoint = query<Vst::IConnectionPoint> (playing.component);
    auto controllerPoint = query<Vst::IConnectionPoint> (controller);

    ASSERT_EQ (componentPoint->connect (controllerPoint), kResultOk);
    ASSERT_EQ (controllerPoint->connect (componentPoint), kResultOk);
    EXPECT_EQ (controller->getParameterCount(), kNumParameters + 1);

    // While the transport plays, JUCE's component tells its controller so, and the controller
    // leaves the processor's values to the host's parameter changes: only if the component found
    // JUCE's controller behind the guard.
    std::vector<float> in (kBlock, 0.0f), out (kBlock);
    HostBlock block (in.data(), in.data(), out.data(), out.data(), kBlock);
    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kPlaying;
    context.sampleRate = kRate;
    block.data.processContext = &context;
    ASSERT_EQ (playing.processor->process (block.data), kResultOk);

    const auto before = stateOf (*playing.component);
    const auto id = continuousParameter (*controller);
    EXPECT_EQ (controller->setParamNormalized (id, 0.9), kResultOk);
    EXPECT_EQ (stateOf (*playing.component), before);

    EXPECT_EQ (controllerPoint->disconnect (componentPoint), kResultOk);
    EXPECT_EQ (componentPoint->disconnect (controllerPoint), kResultOk);
    controller->terminate();
    playing.component->setActive (false);
    playing.component->terminate();
}

// A processor state with this name and Size (normalised), as a host hands one to setState.
juce::MemoryBlock namedState (const juce::String& name, double size)
{
    const auto xml = "<Halvane2PresetFile><PluginState PresetName=\"" + name + "\"/><Param Index=\"2\" Value=\"" + juce::String (size)
                     + "\"/></Halvane2PresetFile>";
    return Bytes().text ("VC2!").little32 ((juce::uint32) xml.getNumBytesAsUTF8()).text (xml.toRawUTF8()).get();
}

// The processor's document inside a state the component saved, or nullptr.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& saved)
{
    for (size_t i = 0; i + 8 <= saved.getSize(); ++i)
        if (std::memcmp (saved.begin() + i, "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (saved.begin() + i, (int) (saved.getSize() - i));
    return nullptr;
}

// A host saves the state on a worker thread while the user restores one of two on another: every
// state saved is one of the two, whole (its name of 200 'A' or 300 'B' with the Size it came with).
TEST (Vst3HostCalls, StateSavedWhileAnotherIsRestoredIsOneWholeState)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto playing = startPlaying (module, host, kBlock);
    ASSERT_NE (playing.component, nullptr);

    struct Whole
    {
        juce::String name;
        double size;
        juce::MemoryBlock state;
    };
    const Whole wholes[2] { { juce::String::repeatedString ("A", 200), 0.125, namedState (juce::String::repeatedString ("A", 200), 0.125) },
                            { juce::String::repeatedString ("B", 300), 0.875, namedState (juce::String::repeatedString ("B", 300), 0.875) } };

    {
        Vst3MemoryStream first (wholes[0].state);
        ASSERT_EQ (playing.component->setState (&first), kResultOk);
    }
    constexpr int rounds = 1500;
    std::atomic<bool> stop { false };
    std::thread restore ([&] {
        for (int i = 0; ! stop; ++i)
        {
            Vst3MemoryStream stream (wholes[i & 1].state);
            playing.component->setState (&stream);
        }
    });

    int broken = 0;
    for (int r = 0; r < rounds; ++r)
    {
        const auto document = documentOf (stateOf (*playing.component));
        const auto* named = document != nullptr ? document->getChildByName ("PluginState") : nullptr;
        const auto name = named != nullptr ? named->getStringAttribute ("PresetName") : juce::String();
        double size = -1.0;
        if (document != nullptr)
            for (auto* param : document->getChildWithTagNameIterator ("Param"))
                if (param->getIntAttribute ("Index") == 2)
                    size = param->getDoubleAttribute ("Value");
        const bool whole = (name == wholes[0].name && size == wholes[0].size) || (name == wholes[1].name && size == wholes[1].size);
        if (! whole && broken++ < 3)
            ADD_FAILURE() << "round " << r << ": a state named " << name.length() << " characters with Size " << size;
    }
    stop = true;
    restore.join();
    EXPECT_EQ (broken, 0);

    playing.component->setActive (false);
    playing.component->terminate();
}

// A component and a controller from the module, initialised with the host, and their connection
// points (null where anything is missing).
struct InitializedPair
{
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;
};

InitializedPair initializedPair (const Vst3Module& module, Vst::IHostApplication& host)
{
    InitializedPair pair;
    pair.component = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
    pair.controller = query<Vst::IEditController> (owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid)));
    if (pair.component == nullptr || pair.controller == nullptr)
        return pair;
    pair.component->initialize (&host);
    pair.controller->initialize (&host);
    pair.componentPoint = query<Vst::IConnectionPoint> (pair.component);
    pair.controllerPoint = query<Vst::IConnectionPoint> (pair.controller);
    return pair;
}

// Creates and releases a controller on another thread and waits for it, as a host that does its
// object bookkeeping on a worker thread does; whether that finished within ten seconds.
struct ElsewhereCreation
{
    const Vst3Module& module;
    std::vector<std::future<void>> started;
    int late = 0;

    void run()
    {
        started.push_back (std::async (std::launch::async, [this] {
            auto other = owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid));
            other = nullptr;
        }));
        if (started.back().wait_for (std::chrono::seconds (10)) != std::future_status::ready)
            ++late;
    }

    ~ElsewhereCreation()
    {
        for (auto& f : started)
            f.wait();
    }
};

// A message whose attribute list does that whenever it is read.
class CallingBackMessage : public Vst3Message
{
public:
    explicit CallingBackMessage (ElsewhereCreation& elsewhereToUse) : elsewhere (elsewhereToUse) {}
    tresult PLUGIN_API getInt (AttrID key, int64& value) override
    {
        elsewhere.run();
        return Vst3Message::getInt (key, value);
    }

private:
    ElsewhereCreation& elsewhere;
};

class CallingBackHost : public Vst3HostApplication
{
public:
    explicit CallingBackHost (ElsewhereCreation& elsewhereToUse) : elsewhere (elsewhereToUse) {}
    tresult PLUGIN_API createInstance (TUID cid, TUID interfaceId, void** obj) override
    {
        elsewhere.run();
        if (sameId (cid, Vst::IMessage::iid) && sameId (interfaceId, Vst::IMessage::iid))
        {
            *obj = static_cast<Vst::IMessage*> (new CallingBackMessage (elsewhere));
            return kResultOk;
        }
        return Vst3HostApplication::createInstance (cid, interfaceId, obj);
    }

private:
    ElsewhereCreation& elsewhere;
};

// The host's callbacks from inside connect and notify (its message factory, the message's
// attributes) create and release instances on another thread and wait for them: the plug-in holds
// no lock of its own while it calls the host or JUCE, so these finish.
TEST (Vst3HostCalls, HostThatCreatesInstancesElsewhereFromInsideConnectAndNotifyFinishes)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    ElsewhereCreation elsewhere { module, {} };
    CallingBackHost host (elsewhere);
    auto pair = initializedPair (module, host);
    ASSERT_NE (pair.componentPoint, nullptr);
    ASSERT_NE (pair.controllerPoint, nullptr);
    auto& [component, controller, componentPoint, controllerPoint] = pair;

    // Messages relayed by the host, so that the component reads the controller's address.
    Relay relay (componentPoint);
    ASSERT_EQ (controllerPoint->connect (&relay), kResultOk);
    EXPECT_EQ (controller->getParameterCount(), kNumParameters + 1);
    EXPECT_GE (elsewhere.started.size(), 2u);
    EXPECT_EQ (elsewhere.late, 0) << "a creation on another thread waited for the plug-in";

    controllerPoint->disconnect (&relay);
    controller->terminate();
    component->terminate();
}

// The host disconnects the controller from a component it has already released: JUCE's
// controller is disconnected from JUCE's component all the same (the one it was connected to).
TEST (Vst3HostCalls, DisconnectAfterTheOtherGuardIsGoneReachesJucesObject)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto pair = initializedPair (module, host);
    ASSERT_NE (pair.componentPoint, nullptr);
    ASSERT_NE (pair.controllerPoint, nullptr);
    auto& [component, controller, componentPoint, controllerPoint] = pair;
    ASSERT_EQ (componentPoint->connect (controllerPoint), kResultOk);
    ASSERT_EQ (controllerPoint->connect (componentPoint), kResultOk);

    auto* goneComponent = componentPoint.get();
    EXPECT_EQ (componentPoint->disconnect (controllerPoint), kResultOk);
    component->terminate();
    componentPoint = nullptr;
    component = nullptr;

    EXPECT_EQ (controllerPoint->disconnect (goneComponent), kResultOk) << "JUCE's controller stayed connected";
    EXPECT_NE (controllerPoint->disconnect (goneComponent), kResultOk) << "disconnected twice";
    controller->terminate();
}

// The process's address space in bytes, as the kernel counts it.
long long addressSpace()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    long long kilobytes = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kilobytes)
            return kilobytes * 1024;
    return -1;
}

// A host that announces a huge maximum block, in a process of its own: exits 0 when it was set
// up, its memory stayed within bounds, and a long block sounds as in pieces of the most JUCE's
// client is set up for (16384 frames).
[[noreturn]] void playAfterHugeMaximum (int32 announced)
{
    constexpr int32 blockLength = 40000;
    std::vector<float> left (blockLength), right (blockLength);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int32 i = 0; i < blockLength; ++i)
    {
        left[(size_t) i] = noise (random);
        right[(size_t) i] = noise (random);
    }

    Vst3Module module;
    Vst3HostApplication host;
    const auto play = [&] (int32 maximum, int32 pieceLength, long long* grown)
    {
        std::vector<float> outLeft (blockLength, 7.0f), outRight (blockLength, 7.0f);
        const auto before = addressSpace();
        auto playing = startPlaying (module, host, maximum);
        if (playing.processor == nullptr)
            std::_Exit (2);
        if (grown != nullptr)
            *grown = addressSpace() - before;
        for (int32 start = 0; start < blockLength; start += pieceLength)
        {
            HostBlock block (&left[(size_t) start], &right[(size_t) start], &outLeft[(size_t) start], &outRight[(size_t) start],
                             std::min (pieceLength, blockLength - start));
            if (playing.processor->process (block.data) != kResultOk)
                std::_Exit (4);
        }
        playing.component->setActive (false);
        playing.component->terminate();
        return std::make_pair (outLeft, outRight);
    };

    long long grown = 0;
    const auto whole = play (announced, blockLength, &grown);
    const auto pieces = play (16384, 16384, nullptr);
    if (grown > 256ll << 20)
        std::_Exit (5);
    std::_Exit (whole == pieces ? 0 : 3);
}

TEST (Vst3HostCalls, AHugeMaximumBlockIsSetUpWithinBoundedMemory)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (const int32 announced : { INT_MAX, 1 << 30, 1 << 26 })
        EXPECT_EXIT (playAfterHugeMaximum (announced), ::testing::ExitedWithCode (0), "") << "maximum " << announced;
}

// A Linux host's frame for plug-in views, with the run loop on the host's thread; it records the
// sizes the view asks for.
struct ViewFrame : Vst3RunLoopFrame
{
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (newSize == nullptr)
            return kInvalidArgument;
        asked.push_back (*newSize);
        view->onSize (newSize);
        return kResultTrue;
    }

    std::vector<ViewRect> asked;
};

// The open editor given a content scale factor, in a process of its own: exits 0 when the call
// answered `expectedResult`, the view is `expectedWidth` wide at 3:1, and the view never asked
// the host for a size outside the editor's 450 x 150 to 1800 x 600.
[[noreturn]] void scaleView (float factor, int32 expectedWidth, tresult expectedResult)
{
    alarm (60);
    // As a host's: JUCE asks for window-manager properties that a bare X server does not have.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        std::_Exit (0);
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 300, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);

    Vst3Module module;
    Vst3HostApplication host;
    auto component = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
    auto controller = query<Vst::IEditController> (owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid)));
    if (component == nullptr || controller == nullptr)
        std::_Exit (2);
    component->initialize (&host);
    controller->initialize (&host);
    auto componentPoint = query<Vst::IConnectionPoint> (component);
    auto controllerPoint = query<Vst::IConnectionPoint> (controller);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    ViewFrame frame;
    auto view = owned (controller->createView (Vst::ViewType::kEditor));
    auto scaling = query<IPlugViewContentScaleSupport> (view);
    if (view == nullptr || scaling == nullptr)
        std::_Exit (2);
    view->setFrame (&frame);
    if (view->attached ((void*) window, kPlatformTypeX11EmbedWindowID) != kResultTrue)
        std::_Exit (2);
    frame.run (std::chrono::milliseconds (300));

    const auto result = scaling->setContentScaleFactor (factor);
    frame.run (std::chrono::milliseconds (600));
    ViewRect size {};
    view->getSize (&size);

    if (const char* folder = std::getenv ("HALVANE2_SCALE_SHOTS"))
    {
        XResizeWindow (display, window, (unsigned) size.getWidth(), (unsigned) size.getHeight());
        XSync (display, False);
        frame.run (std::chrono::milliseconds (600));
        const auto command = "import -window " + std::to_string (window) + " " + folder + "/vst3-scale-" + std::to_string (factor) + ".png";
        if (std::system (command.c_str()) != 0)
            std::_Exit (6);
    }

    const bool askedWithin = std::all_of (frame.asked.begin(), frame.asked.end(), [] (const ViewRect& r) {
        return r.getWidth() >= 450 && r.getWidth() <= 1800 && r.getHeight() >= 150 && r.getHeight() <= 600;
    });
    view->removed();
    view->setFrame (nullptr);
    view = nullptr;
    scaling = nullptr;
    controllerPoint->disconnect (componentPoint);
    componentPoint->disconnect (controllerPoint);
    controller->terminate();
    component->terminate();
    std::_Exit (result == expectedResult && askedWithin && size.getWidth() == expectedWidth && size.getHeight() * 3 == expectedWidth ? 0 : 3);
}

TEST (Vst3HostCalls, ContentScaleFactorsKeepTheEditorWithinItsSizes)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Factors that are not a finite positive number are refused, the rest held to the 0.5 to 2
    // that keeps the 900-pixel default within 450 to 1800 pixels.
    const struct
    {
        float factor;
        int32 width;
        tresult result;
    } cases[] = {
        { 0.0f, 900, kResultFalse },    { std::nanf (""), 900, kResultFalse }, { INFINITY, 900, kResultFalse },
        { -1.0f, 900, kResultFalse },   { 100.0f, 1800, kResultOk },           { 1.0e6f, 1800, kResultOk },
        { 1.0f, 900, kResultOk },       { 1.5f, 1350, kResultOk },             { 2.0f, 1800, kResultOk },
    };
    for (auto& c : cases)
        EXPECT_EXIT (scaleView (c.factor, c.width, c.result), ::testing::ExitedWithCode (0), "") << "factor " << c.factor;
}
} // namespace

namespace
{
// Besides its own interfaces, each guard answers for the owner of JUCE's processor, the one object
// of JUCE's that a host can reach (JUCE's controller looks for it on the other side of a
// connection): through both guards it is the same object, and it is not the guard.
TEST (Vst3HostCalls, BothGuardsAnswerForTheSameProcessorOwnerAndNothingElseOfJuces)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    auto pair = initializedPair (module, host);
    ASSERT_NE (pair.componentPoint, nullptr);
    ASSERT_NE (pair.controllerPoint, nullptr);
    auto& [component, controller, componentPoint, controllerPoint] = pair;
    ASSERT_EQ (componentPoint->connect (controllerPoint), kResultOk);
    ASSERT_EQ (controllerPoint->connect (componentPoint), kResultOk);

    const TUID ownerId = INLINE_UID (0x0101ABAB, 0xABCDEF01, 'Crvl', 'Hlv2');
    const auto fromComponent = query<FUnknown> (component, ownerId);
    const auto fromController = query<FUnknown> (controller, ownerId);
    ASSERT_NE (fromComponent, nullptr);
    EXPECT_EQ (fromComponent, fromController);
    EXPECT_NE (query<FUnknown> (fromComponent), query<FUnknown> (component));

    const TUID unknownId = INLINE_UID (0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321);
    EXPECT_EQ (query<FUnknown> (component, unknownId), nullptr);
    EXPECT_EQ (query<FUnknown> (controller, unknownId), nullptr);

    controllerPoint->disconnect (componentPoint);
    componentPoint->disconnect (controllerPoint);
    controller->terminate();
    component->terminate();
}
} // namespace

namespace
{
// A host's object that throws a C++ exception whenever the plug-in calls it: as a host context,
// a component handler, or a stream.
class ThrowingHostObject : public IBStream, public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void**) override { throw std::runtime_error ("host object asked"); }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32*) override { throw 42; }
    tresult PLUGIN_API write (void*, int32, int32*) override { throw std::bad_alloc(); }
    tresult PLUGIN_API seek (int64, int32, int64*) override { throw 42; }
    tresult PLUGIN_API tell (int64*) override { throw 42; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { throw 42; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { throw 42; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { throw 42; }
    tresult PLUGIN_API restartComponent (int32) override { throw 42; }
};
} // namespace

// What a host's object throws into the plug-in ends at the entry point the host called, which
// answers a failure; the objects stay usable afterwards.
TEST (Vst3HostCalls, ExceptionsFromTheHostsObjectsEndAtTheEntryPointCalled)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    Vst3HostApplication host;
    ThrowingHostObject thrower;
    auto* asStream = static_cast<IBStream*> (&thrower);

    auto component = query<Vst::IComponent> (owned (module.create (module.classId (kComponentClass), Vst::IComponent::iid)));
    auto controller = query<Vst::IEditController> (owned (module.create (module.classId (kControllerClass), Vst::IEditController::iid)));
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (component->initialize (&host), kResultOk);
    ASSERT_EQ (controller->initialize (&host), kResultOk);

    const struct
    {
        const char* call;
        std::function<tresult()> make;
    } cases[] {
        { "factory setHostContext", [&] { return query<IPluginFactory3> (module.factory)->setHostContext (asStream); } },
        { "controller setComponentHandler", [&] { return controller->setComponentHandler (&thrower); } },
        { "controller setComponentState", [&] { return controller->setComponentState (asStream); } },
        { "controller setState", [&] { return controller->setState (asStream); } },
        { "controller getState", [&] { return controller->getState (asStream); } },
        { "component setState", [&] { return component->setState (asStream); } },
        { "component getState", [&] { return component->getState (asStream); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        tresult result = kResultOk;
        EXPECT_NO_THROW (result = c.make());
        EXPECT_NE (result, kResultOk);
    }

    // Still whole: the component saves and restores its state; the controller takes a handler
    // again (JUCE's kept the one it was given before asking it, which would throw again).
    EXPECT_EQ (controller->setComponentHandler (nullptr), kResultOk);
    Vst3MemoryStream saved;
    EXPECT_EQ (component->getState (&saved), kResultOk);
    saved.seek (0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ (component->setState (&saved), kResultOk);
    EXPECT_EQ (query<IPluginFactory3> (module.factory)->setHostContext (&host), kResultOk);
    controller->terminate();
    component->terminate();
    // The factory outlives the test where JUCE's hosting in this process keeps the module loaded,
    // and would hand this stack's host to the next component it makes.
    query<IPluginFactory3> (module.factory)->setHostContext (nullptr);
}

namespace
{
// Rounds of components made at once on several threads, each thread taking the factory from the
// entry point, creating a component and initialising it, as a host that scans or loads on
// several threads does; no factory is alive between rounds either. Exits 0 when every instance
// was made and initialised, and is ended if it hangs.
[[noreturn]] void firstInstancesAtOnce (Release release, int rounds)
{
    endProcessIfStillRunningAfter (kRoundsTimeLimitSeconds);
    withoutDisplay();
    Vst3Module module;
    if (module.factory == nullptr)
        std::_Exit (2);
    const auto cid = module.classId (kComponentClass);
    using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();
    const auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (module.handle, "GetPluginFactory"));
    if (getFactory == nullptr)
        std::_Exit (2);
    module.factory->release();
    module.factory = nullptr;

    Vst3HostApplication host;
    std::atomic<int> uninitialised { 0 };
    const auto notMade = roundsOfInstancesMadeAtOnce<IPtr<Vst::IComponent>> (
        release, rounds,
        [&] {
            void* obj = nullptr;
            auto factory = owned (getFactory());
            if (factory == nullptr || factory->createInstance (cid.data(), Vst::IComponent::iid, &obj) != kResultOk)
                return IPtr<Vst::IComponent>();
            auto component = owned (static_cast<Vst::IComponent*> (obj));
            factory = nullptr;
            if (component->initialize (&host) != kResultOk)
                ++uninitialised;
            return component;
        },
        [] (IPtr<Vst::IComponent>& component) {
            component->terminate();
            component = nullptr;
        });
    std::_Exit (notMade == 0 && uninitialised == 0 ? 0 : 3);
}

// One instance plays on an audio thread of its own while rounds of others are made at once on
// several threads and released there; each of those waits, while it lives, until the playing
// one has played two more blocks. Exits 0 when every block played and sounded, and every other
// instance was made; is ended if anything waits for ever.
[[noreturn]] void existingInstancePlaysWhileOthersAreMade (int rounds)
{
    endProcessIfStillRunningAfter (kRoundsTimeLimitSeconds);
    withoutDisplay();
    Vst3Module module;
    Vst3HostApplication host;
    auto playing = startPlaying (module, host, kBlock);
    if (playing.processor == nullptr)
        std::_Exit (2);

    std::atomic<bool> stop { false }, spoilt { false };
    std::atomic<long> blocksPlayed { 0 };
    std::thread audio ([&] {
        std::vector<float> in (kBlock), left (kBlock), right (kBlock);
        for (int i = 0; i < kBlock; ++i)
            in[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
        while (! stop)
        {
            HostBlock block (in.data(), in.data(), left.data(), right.data(), kBlock);
            const auto sounded = [] (const std::vector<float>& out) {
                return std::all_of (out.begin(), out.end(), [] (float v) { return std::isfinite (v); })
                       && std::any_of (out.begin(), out.end(), [] (float v) { return v != 0.0f; });
            };
            if (playing.processor->process (block.data) != kResultOk || ! sounded (left) || ! sounded (right))
                spoilt = true;
            ++blocksPlayed;
        }
    });

    const auto cid = module.classId (kComponentClass);
    std::atomic<int> failed { 0 };
    for (int round = 0; round < rounds; roundReached = ++round)
        runAtOnce (kThreadsAtOnce, [&] (int) {
            auto component = query<Vst::IComponent> (owned (module.create (cid, Vst::IComponent::iid)));
            if (component == nullptr || component->initialize (&host) != kResultOk)
            {
                ++failed;
                return;
            }
            for (const auto seen = blocksPlayed.load(); blocksPlayed.load() < seen + 2;)
                std::this_thread::yield();
            component->terminate();
        });

    stop = true;
    audio.join();
    playing.component->setActive (false);
    playing.component->terminate();
    std::_Exit (failed == 0 && ! spoilt ? 0 : 3);
}
} // namespace

// First instances made at the same moment on several threads: JUCE's client sets up what its
// instances share (the message manager, on Linux its message thread) with the first instance and
// ends it with the last, and nothing of JUCE's keeps two threads from doing so at once. Each way
// of releasing them in a process of its own, which fails the case if it hangs or crashes.
TEST (Vst3HostCalls, FirstInstancesMadeAtOnceOnSeveralThreadsAreMadeAndReleasedWithoutHanging)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        Release release;
    } cases[] = {
        { "released on the main thread afterwards", Release::onTheMainThreadAfterwards },
        { "released on their threads", Release::onTheirThreads },
        { "released on the main thread while the next are made", Release::onTheMainThreadWhileTheNextAreMade },
    };
    for (const auto& c : cases)
        EXPECT_EXIT (firstInstancesAtOnce (c.release, 50), ::testing::ExitedWithCode (0), "") << c.what;
}

TEST (Vst3HostCalls, AnInstanceKeepsPlayingWhileOthersAreMadeAndReleasedAtOnce)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (existingInstancePlaysWhileOthersAreMade (100), ::testing::ExitedWithCode (0), "");
}
