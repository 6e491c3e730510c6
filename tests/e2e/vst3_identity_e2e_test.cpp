// The VST3 build that replaces the VST2 build: class identifiers derived from the VST2 unique id
// and the name, read from the built module the way a host reads them, and the VST3 state in
// the VST2-compatible wrapping that lets each build load the other's state.
#include "FormatBuildsSupport.h"
#include "Vst3Module.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace
{
using namespace halvane2test;
using ClassId = std::array<juce::uint8, 16>;

// The identifier a VST3 class gets when it stands in for a VST2 plug-in, as 32 hexadecimal
// digits: the class tag, the unique id and the first nine bytes of the lowered name.
juce::String vst2CompatibleClassDigits (const char (&tag)[4], const char (&uniqueId)[5], const char* name)
{
    char digits[40] = {};
    int n = std::snprintf (digits, sizeof (digits), "%06X%08X", (unsigned) ((tag[0] << 16) | (tag[1] << 8) | tag[2]),
                           (unsigned) juce::ByteOrder::bigEndianInt (uniqueId));
    const size_t length = std::strlen (name);

    for (size_t i = 0; i < 9; ++i)
    {
        unsigned char c = i < length ? (unsigned char) name[i] : 0;
        if (c >= 'A' && c <= 'Z')
            c = (unsigned char) (c - 'A' + 'a');
        n += std::snprintf (digits + n, sizeof (digits) - (size_t) n, "%02X", c);
    }

    return digits;
}

// The 16 bytes of those digits, read as one 32-bit number, two 16-bit numbers and eight bytes.
// The VST3 SDK stores identifiers COM-compatible only on Windows, the three numbers
// little-endian; elsewhere the bytes follow the digits.
ClassId classIdBytes (const juce::String& digits, bool comCompatible)
{
    ClassId id {};
    for (int i = 0; i < 16; ++i)
        id[(size_t) i] = (juce::uint8) digits.substring (2 * i, 2 * i + 2).getHexValue32();

    if (comCompatible)
    {
        std::reverse (id.begin(), id.begin() + 4);
        std::reverse (id.begin() + 4, id.begin() + 6);
        std::reverse (id.begin() + 6, id.begin() + 8);
    }

    return id;
}

#if JUCE_WINDOWS
constexpr bool kComCompatible = true;
#else
constexpr bool kComCompatible = false;
#endif
const ClassId componentId = classIdBytes (vst2CompatibleClassDigits ("VST", "Hlv2", "Halvane2"), kComCompatible);
const ClassId controllerId = classIdBytes (vst2CompatibleClassDigits ("VSE", "Hlv2", "Halvane2"), kComCompatible);

ClassId toClassId (const Steinberg::TUID tuid)
{
    ClassId id;
    std::memcpy (id.data(), tuid, id.size());
    return id;
}

std::string hexOf (const ClassId& id)
{
    return juce::String::toHexString (id.data(), (int) id.size(), 0).toStdString();
}

TEST (Vst3ClassIds, RuleGivesTheseBytes)
{
    // Worked by hand for "Hlv2" and "Halvane2", so that a slip in the rule above cannot hide
    // behind the same slip in the plug-in.
    const auto component = vst2CompatibleClassDigits ("VST", "Hlv2", "Halvane2");
    const auto controller = vst2CompatibleClassDigits ("VSE", "Hlv2", "Halvane2");
    EXPECT_EQ (component, "565354486C763268616C76616E653200");
    EXPECT_EQ (controller, "565345486C763268616C76616E653200");
    EXPECT_EQ (hexOf (classIdBytes (component, true)), "48545356766c6832616c76616e653200");
    EXPECT_EQ (hexOf (classIdBytes (controller, true)), "48455356766c6832616c76616e653200");
    EXPECT_EQ (hexOf (classIdBytes (component, false)), "565354486c763268616c76616e653200");

    // Names shorter and longer than nine bytes.
    EXPECT_EQ (vst2CompatibleClassDigits ("VST", "Abcd", "AB").substring (14), "616200000000000000");
    EXPECT_EQ (vst2CompatibleClassDigits ("VST", "Abcd", "ABCDEFGHIJK").substring (14), "616263646566676869");
}

TEST (Vst3ClassIds, FactoryRegistersBothClassesUnderTheRuleIds)
{
    Vst3Module module;
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Corvell, Inc.");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);
    ASSERT_NE (factory2, nullptr);

    struct Expected { const char* category; ClassId id; bool found; };
    Expected classes[] = { { "Audio Module Class", componentId, false },
                           { "Component Controller Class", controllerId, false } };

    for (Steinberg::int32 i = 0; i < module.factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);

        for (auto& expected : classes)
        {
            if (std::strcmp (info.category, expected.category) != 0)
                continue;

            SCOPED_TRACE (expected.category);
            expected.found = true;
            EXPECT_EQ (hexOf (toClassId (info.cid)), hexOf (expected.id));
            EXPECT_STREQ (info.name, "Halvane2");
            EXPECT_STREQ (info.subCategories, "Fx|Reverb");
            EXPECT_STREQ (info.version, "2.1.0");
            EXPECT_STREQ (info.vendor, "Corvell, Inc.");
        }
    }

    factory2->release();
    for (auto& expected : classes)
        EXPECT_TRUE (expected.found) << expected.category;
}

TEST (Vst3ClassIds, HostedComponentNamesTheControllerByItsRuleId)
{
    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    auto* component = static_cast<Steinberg::Vst::IComponent*> (vst3->getPlatformSpecificData());
    ASSERT_NE (component, nullptr);

    Steinberg::TUID controller {};
    ASSERT_EQ (component->getControllerClassId (controller), Steinberg::kResultOk);
    EXPECT_EQ (hexOf (toClassId (controller)), hexOf (controllerId));
}

juce::uint32 bigEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::bigEndianInt (block.begin() + offset);
}

TEST (Vst3State, IsAVst2ChunkBankAroundTheVst2BuildsState)
{
    auto vst2 = loadVst2();
    auto vst3 = loadVst3();
    ASSERT_NE (vst2, nullptr);
    ASSERT_NE (vst3, nullptr);
    applyDistinctSettings (*vst2);
    applyDistinctSettings (*vst3);
    const auto vst2State = vst2Chunk (*vst2);
    const auto state = vst3ComponentState (*vst3);
    ASSERT_FALSE (vst2State.isEmpty());
    ASSERT_GE (state.getSize(), (size_t) 176);
    const auto chunkSize = state.getSize() - 176;

    // 'VstW' header of 8 more bytes (version 1, not bypassed), then the 160-byte bank header.
    const std::pair<size_t, juce::uint32> fields[] = {
        { 0, juce::ByteOrder::bigEndianInt ("VstW") },   { 4, 8 },   { 8, 1 },   { 12, 0 },
        { 16, juce::ByteOrder::bigEndianInt ("CcnK") },  { 20, (juce::uint32) (152 + chunkSize) },
        { 24, juce::ByteOrder::bigEndianInt ("FBCh") },  { 28, 2 },
        { 32, juce::ByteOrder::bigEndianInt ("Hlv2") },  { 36, 0x20100 },
        { 172, (juce::uint32) chunkSize },
    };
    for (auto& [offset, expected] : fields)
        EXPECT_EQ (bigEndianAt (state, offset), expected) << "offset " << offset;
    for (size_t offset = 40; offset < 172; ++offset)
        ASSERT_EQ (state[offset], 0) << "offset " << offset;

    // The chunk is the processor's state, as the VST2 build stores it, then the trailer in
    // which JUCE's VST3 client keeps its bypass control.
    const juce::String trailer ("JUCEPrivateData");
    ASSERT_GE (chunkSize, vst2State.getSize() + (size_t) trailer.length());
    EXPECT_EQ (std::memcmp (state.begin() + 176, vst2State.getData(), vst2State.getSize()), 0)
        << "the two builds store different state for the same settings";
    EXPECT_EQ (juce::String (state.begin() + state.getSize() - trailer.length(), (size_t) trailer.length()), trailer);
}

TEST (Vst3State, RoundTrips)
{
    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    applyDistinctSettings (*vst3);
    juce::MemoryBlock hostState;
    vst3->getStateInformation (hostState);

    auto restored = loadVst3();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());
    expectSameParameterValues (*vst3, *restored);
    EXPECT_EQ (vst3ComponentState (*restored), vst3ComponentState (*vst3));
}

TEST (Vst3State, LoadsTheStateTheVst2BuildSaved)
{
    auto vst2 = loadVst2();
    ASSERT_NE (vst2, nullptr);
    applyDistinctSettings (*vst2);

    // A project saved with the VST2 build keeps its bank ('CcnK'); a host that substitutes the
    // VST3 build hands that bank to the audio component.
    juce::MemoryBlock bank;
    vst2->getStateInformation (bank);
    ASSERT_GT (bank.getSize(), (size_t) 160);
    EXPECT_EQ (bigEndianAt (bank, 0), juce::ByteOrder::bigEndianInt ("CcnK"));

    auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    setVst3ComponentState (*vst3, bank);
    expectSameParameterValues (*vst2, *vst3);
    EXPECT_EQ (std::memcmp (vst3ComponentState (*vst3).begin() + 176, vst2Chunk (*vst2).getData(), vst2Chunk (*vst2).getSize()), 0);
}
} // namespace
