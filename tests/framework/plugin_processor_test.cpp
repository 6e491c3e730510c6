/*
 * Tests how TestProcessor places tagged parameters and how its tag-based setters and readers
 * behave. addTaggedParameter places each parameter by its tag, and getTaggedParameter looks
 * parameters up by position, which is also JUCE's index. IDs are read as numbers in the manner of
 * atoi. The gesture tests use HostEventRecorder's events to check that the notifying setters send
 * a whole begin, value, end gesture and notify the owner, while the silent setters and readers
 * send nothing. The last test checks each parameter's step size against its range.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Builds a float parameter named "P" plus the tag on p, with its default at the minimum; the
// caller hands it to addTaggedParameter.
zel::FloatParameter* makeFloat (TestProcessor& p, int tag, float min = 0.0f, float max = 200.0f)
{
    return new zel::FloatParameter (&p, tag, "P" + juce::String (tag), min, max, min);
}

TEST (PluginProcessorTags, InsertRulePlacesParametersByTag)
{
    // The cases show the rule: a tag from 0 up to the current count lands at that position, and
    // any other tag goes to the end, so in {-3, 0} the -3 sits at 0 until tag 0 is put before it.
    const struct { std::vector<int> order; std::vector<int> tagsByPosition; } cases[] = {
        { { 0, 1, 2, 3 }, { 0, 1, 2, 3 } },
        { { 0, 2, 1 }, { 0, 1, 2 } },
        { { 0, 5 }, { 0, 5 } },       // 5 is appended at position 1
        { { 1, 0 }, { 0, 1 } },       // 1 is appended, then 0 is inserted before it
        { { -3, 0 }, { 0, -3 } },
    };

    for (auto& c : cases)
    {
        TestProcessor p;
        for (int tag : c.order)
            p.addTaggedParameter (makeFloat (p, tag));

        std::vector<int> tags;
        for (int i = 0; i < (int) c.order.size(); ++i)
            tags.push_back (p.getTaggedParameter (i)->tag);
        EXPECT_EQ (tags, c.tagsByPosition);
    }
}

TEST (PluginProcessorTags, PositionEqualsJuceIndexAndInvalidTagsGiveNull)
{
    TestProcessor p;
    for (int tag = 0; tag <= 10; ++tag)
        p.addTaggedParameter (makeFloat (p, tag));

    for (int tag = 0; tag <= 10; ++tag)
    {
        ASSERT_NE (p.getTaggedParameter (tag), nullptr);
        EXPECT_EQ (p.getTaggedParameter (tag)->tag, tag);
        EXPECT_EQ (p.getTaggedParameter (tag)->getParameterIndex(), tag);
        EXPECT_EQ (p.getParameters()[tag], p.getTaggedParameter (tag));
    }

    EXPECT_EQ (p.getTaggedParameter (-1), nullptr);
    EXPECT_EQ (p.getTaggedParameter (11), nullptr);

    // Tag 5 lands at position 1. Lookup is by position, so asking for 5 finds nothing.
    TestProcessor gap;
    gap.addTaggedParameter (makeFloat (gap, 0));
    gap.addTaggedParameter (makeFloat (gap, 5));
    EXPECT_EQ (gap.getTaggedParameter (5), nullptr);
    EXPECT_EQ (gap.getTaggedParameter (1)->tag, 5);
}

TEST (PluginProcessorTags, IdsAreReadLikeAtoi)
{
    TestProcessor p;
    for (int tag = 0; tag <= 10; ++tag)
        p.addTaggedParameter (makeFloat (p, tag));

    // Leading whitespace and a sign are skipped and trailing text is ignored. Unreadable text
    // reads as 0 and so finds tag 0. A number past the last position, negative or too large, finds
    // nothing.
    const struct { const char* id; int tag; } cases[] = {
        { "3", 3 }, { "abc", 0 }, { "", 0 }, { " 7x", 7 }, { "+4", 4 }, { "\t10", 10 }, { "-1", -1 }, { "11", -1 },
        { "99999999999999999999", -1 }, { "-0", 0 },
    };
    for (auto& c : cases)
    {
        auto* found = p.getTaggedParameterByID (c.id);
        if (c.tag < 0)
            EXPECT_EQ (found, nullptr) << '"' << c.id << '"';
        else
            EXPECT_EQ (found, p.getTaggedParameter (c.tag)) << '"' << c.id << '"';
    }
}

// Tag 0 is a 0..200 float and tag 1 a -60..3 dB gain.
struct GestureFixture : ::testing::Test
{
    TestProcessor p;
    GestureFixture()
    {
        p.addTaggedParameter (makeFloat (p, 0));
        p.addTaggedParameter (new zel::GainParameter (&p, 1, "Gain", -60.0f, 3.0f, 0.0f));
    }
};

TEST_F (GestureFixture, NotifyingSettersRunTheWholeGestureEvenForAnUnchangedValue)
{
    HostEventRecorder host (p);

    p.setTaggedParameterNotifyingHost (0, 0.25f);
    p.setTaggedParameterNotifyingHost (0, 0.25f);

    // Normalised 0.25 of 0..200 is plain 50. The repeated identical call still sends a whole
    // second gesture and a second owner notification.
    const std::vector<std::string> oneGesture { "begin 0", "value 0 0.2500", "end 0" };
    std::vector<std::string> expected = oneGesture;
    expected.insert (expected.end(), oneGesture.begin(), oneGesture.end());
    EXPECT_EQ (host.events, expected);
    EXPECT_EQ (p.changedTags, (std::vector<int> { 0, 0 }));
    EXPECT_EQ (p.getTaggedParameterPlain (0), 50.0f);
}

TEST_F (GestureFixture, PlainNotifyingSetterClampsWhatTheHostSees)
{
    HostEventRecorder host (p);
    // 500 is clamped to 200, so the host sees normalised 1.
    p.setTaggedParameterPlainNotifyingHost (0, 500.0f);

    EXPECT_EQ (host.events, (std::vector<std::string> { "begin 0", "value 0 1.0000", "end 0" }));
    EXPECT_EQ (p.getTaggedParameterPlain (0), 200.0f);
}

TEST_F (GestureFixture, InvalidTagsDoNothingAtAll)
{
    HostEventRecorder host (p);

    for (int tag : { -1, 2, 1000 })
    {
        p.setTaggedParameterNotifyingHost (tag, 0.5f);
        p.setTaggedParameterPlainNotifyingHost (tag, 0.5f);
        p.setTaggedParameterNormalised (tag, 0.5f);
        p.setTaggedParameterPlain (tag, 0.5f);
    }

    EXPECT_TRUE (host.events.empty());
    EXPECT_TRUE (p.changedTags.empty());
    // Readers given unknown tags answer 0 or empty text.
    EXPECT_EQ (p.getTaggedParameterNormalised (-1), 0.0f);
    EXPECT_EQ (p.getTaggedParameterText (5, 0), "");
}

TEST_F (GestureFixture, SilentSettersAndReaders)
{
    HostEventRecorder host (p);

    p.setTaggedParameterPlain (0, 300.0f);
    EXPECT_EQ (p.getTaggedParameterPlain (0), 300.0f);
    EXPECT_EQ (p.getTaggedParameterNormalised (0), 1.0f);

    // Normalised 0 of the gain is -60 dB, which is linear 0.001.
    p.setTaggedParameterNormalised (1, 0.0f);
    EXPECT_EQ (p.getTaggedParameterPlain (1), -60.0f);
    EXPECT_FLOAT_EQ (p.getTaggedParameterValueForDsp (1), 0.001f);
    EXPECT_EQ (p.getTaggedParameterText (1, 0), "-60.0dB");
    // convertTaggedParameterToPlain only converts; the stored value stays at -60.
    EXPECT_FLOAT_EQ (p.convertTaggedParameterToPlain (1, 1.0f), 3.0f);
    EXPECT_EQ (p.getTaggedParameterPlain (1), -60.0f);

    EXPECT_TRUE (host.events.empty());
    EXPECT_TRUE (p.changedTags.empty());
}

TEST (PluginProcessorTags, StepSizeRule)
{
    TestProcessor p;
    p.addTaggedParameter (makeFloat (p, 0, 0.0f, 1.0f));
    p.addTaggedParameter (makeFloat (p, 1, 0.0f, 200.0f));
    p.addTaggedParameter (makeFloat (p, 2, -60.0f, 3.0f));
    p.addTaggedParameter (new zel::IntegerParameter (&p, 3, "Switch", 2, 0, {}));

    // Ranges of 200, 63 and 2 give 0.01 divided by the range, for example 0.01 / 200 = 0.00005,
    // while the 0..1 range gives 0.0001.
    EXPECT_EQ (p.getTaggedParameterStepSize (0), 0.0001);
    EXPECT_DOUBLE_EQ (p.getTaggedParameterStepSize (1), 0.00005);
    EXPECT_DOUBLE_EQ (p.getTaggedParameterStepSize (2), 0.01 / 63.0);
    EXPECT_DOUBLE_EQ (p.getTaggedParameterStepSize (3), 0.005);
}
} // namespace
