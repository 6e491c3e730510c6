#pragma once

// Loading the VST2 and VST3 builds side by side, and the raw state a host stores for each.
#include "PluginHost.h"
#include "Vst2Interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>

namespace halvane2test
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// The processor's parameters; the VST3 client adds its bypass control after them.
constexpr int kNumParameters = 11;

inline std::unique_ptr<juce::AudioPluginInstance> loadBuild (const char* path)
{
    juce::String error;
    auto plugin = halvane2host::loadPlugin (juce::File (path), kRate, kBlock, error);
    EXPECT_NE (plugin, nullptr) << path << ": " << error;
    return plugin;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVst2() { return loadBuild (HALVANE2_VST2_PATH); }
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3() { return loadBuild (HALVANE2_VST3_PATH); }

inline Vst2::AEffect& effectOf (juce::AudioPluginInstance& vst2)
{
    return *static_cast<Vst2::AEffect*> (vst2.getPlatformSpecificData());
}

// The chunk the VST2 effect hands a host for its whole state (effGetChunk).
inline juce::MemoryBlock vst2Chunk (juce::AudioPluginInstance& vst2)
{
    juce::MemoryBlock chunk;
    juce::VSTPluginFormat::getChunkData (&vst2, chunk, false);
    return chunk;
}

// The bytes the VST3 audio component writes from IComponent::getState; JUCE's VST3 hosting
// keeps them base64-encoded in its own XML state.
inline juce::MemoryBlock vst3ComponentState (juce::AudioPluginInstance& vst3)
{
    juce::MemoryBlock hostState, component;
    vst3.getStateInformation (hostState);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

// Hands the VST3 audio component these bytes through IComponent::setState, as a host does when it
// restores a project.
inline void setVst3ComponentState (juce::AudioPluginInstance& vst3, const juce::MemoryBlock& component)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    vst3.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Binary records built field by field, for states and program files.
struct Bytes
{
    juce::MemoryBlock data;

    Bytes& raw (const void* p, size_t n) { data.append (p, n); return *this; }
    Bytes& text (const char* s) { return raw (s, std::strlen (s)); }
    Bytes& zeros (size_t n) { for (size_t i = 0; i < n; ++i) byte (0); return *this; }
    Bytes& byte (int v) { const auto b = (juce::uint8) v; return raw (&b, 1); }
    Bytes& big32 (juce::uint32 v) { const auto b = juce::ByteOrder::swapIfLittleEndian (v); return raw (&b, 4); }
    Bytes& little32 (juce::uint32 v) { const auto b = juce::ByteOrder::swapIfBigEndian (v); return raw (&b, 4); }
    Bytes& little64 (juce::uint64 v) { const auto b = juce::ByteOrder::swapIfBigEndian (v); return raw (&b, 8); }
    Bytes& block (const juce::MemoryBlock& b) { return raw (b.getData(), b.getSize()); }
    juce::MemoryBlock get() const { return data; }
};

// A setting of every parameter away from its default, the same for both builds.
inline void applyDistinctSettings (juce::AudioPluginInstance& plugin)
{
    const float values[] = { 0.25f, 0.8f, 0.3f, 1.0f, 0.0f, 0.5f, 1.0f, 0.6f, 0.75f, 1.0f, 0.0f };

    static_assert (std::size (values) == kNumParameters);
    for (int id = 0; id < kNumParameters; ++id)
        halvane2host::setParameter (plugin, juce::String (id), values[id]);
}

inline void expectSameParameterValues (juce::AudioPluginInstance& expected, juce::AudioPluginInstance& actual)
{
    ASSERT_GE (expected.getParameters().size(), kNumParameters);
    ASSERT_GE (actual.getParameters().size(), kNumParameters);

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* e = expected.getParameters()[i];
        auto* a = actual.getParameters()[i];
        EXPECT_NEAR (e->getValue(), a->getValue(), 1.0e-6f) << "parameter " << i;
        EXPECT_EQ (e->getCurrentValueAsText(), a->getCurrentValueAsText()) << "parameter " << i;
    }
}
} // namespace halvane2test
