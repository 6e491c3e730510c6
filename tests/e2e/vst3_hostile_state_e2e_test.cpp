// Component states that JUCE's VST3 client would read out of bounds, loop on or allocate for
// without end, handed to the built VST3 as a host restoring a damaged project does: refused, the
// instance keeps its settings and still restores a good state afterwards.
#include "HostileStates.h"

using namespace halvane2test;

TEST (Vst3HostileState, StatesJucesLoadersCannotReadAreRefused)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    applyDistinctSettings (*plugin);
    const auto good = vst3ComponentState (*plugin);
    ASSERT_GT (good.getSize(), (size_t) 176);

    for (const auto& c : hostileStates (good))
    {
        setVst3ComponentState (*plugin, c.bytes);
        EXPECT_EQ (vst3ComponentState (*plugin), good) << c.what;
    }

    auto other = loadVst3();
    ASSERT_NE (other, nullptr);
    setVst3ComponentState (*other, good);
    expectSameParameterValues (*plugin, *other);
}

TEST (Vst3HostileState, WellFormedWrappingsStillLoad)
{
    // The plain processor state, and the same with a trailer whose tree holds every kind of value.
    const juce::MemoryBlock everyKind = Bytes()
        .byte (1).byte (6)                                                              // six properties
        .text ("Bypass").byte (0).byte (1).byte (1).byte (3)                           // false
        .text ("i").byte (0).byte (1).byte (5).byte (1).little32 (7)                   // int
        .text ("d").byte (0).byte (1).byte (9).byte (4).little64 (0)                   // double
        .text ("s").byte (0).byte (1).byte (3).byte (5).text ("x").byte (0)           // string
        .text ("b").byte (0).byte (1).byte (3).byte (8).byte (1).byte (2)             // binary
        .text ("a").byte (0).byte (1).byte (6).byte (7).byte (1).byte (1).byte (1).byte (1).byte (2) // [true]
        .byte (0)                                                                       // no children
        .get();

    for (const auto& state : { processorState(), withTrailer (privateTree (everyKind)) })
    {
        auto plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
        setVst3ComponentState (*plugin, state);
        EXPECT_EQ (plugin->getParameters()[1]->getValue(), 1.0f);
    }
}
