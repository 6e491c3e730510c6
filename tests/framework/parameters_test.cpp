/*
 * Tests the zel parameter types (float, gain, percent and integer), each built on a TestProcessor
 * through the fixture's add helper. The tests check how normalised, plain, DSP and text values map
 * onto each other, and how typed text reads back. The processor's changedTags records each owner
 * notification, so the tests use it to separate setValue, which notifies on every call, from the
 * silent setters and stepToNextValue. The later tests run tables of cases through every entry
 * point, including out-of-range, non-finite and typed-text input.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct ParameterFixture : ::testing::Test
{
    // Every parameter added points back to this processor, whose changedTags lists the tags that
    // notified their owner.
    TestProcessor processor;

    // Builds a P with this processor as owner and the remaining arguments, registers it, and
    // returns a reference so the test can drive it directly; nothing in the fixture deletes it.
    template <typename P, typename... Args>
    P& add (Args&&... args)
    {
        auto* p = new P (&processor, std::forward<Args> (args)...);
        processor.addTaggedParameter (p);
        return *p;
    }
};

TEST_F (ParameterFixture, FloatParameterConvertsAndFormats)
{
    // With the range 0 to 200, normalised 0.5 is plain 100. That shows as "100.00" at length 0 and
    // as "100" at length 3, so getText's second argument cuts the text to that many characters.
    auto& delay = add<zel::FloatParameter> (0, "Pre-Delay Time", 0.0f, 200.0f, 0.0f);
    auto& time = add<zel::FloatParameter> (1, "Reverb Time", 0.1f, 9.9f, 5.0f);

    EXPECT_EQ (delay.getValue(), 0.0f);
    EXPECT_EQ (delay.getText (0.5f, 0), "100.00");
    EXPECT_EQ (delay.getText (0.5f, 3), "100");
    // getTextForValue takes a plain value, not a normalised one, so 0.1 shows as "0.10".
    EXPECT_EQ (delay.getTextForValue (0.1f, 0), "0.10");
    // (5.0 - 0.1) / (9.9 - 0.1) = 4.9 / 9.8 = 0.5 normalised.
    EXPECT_FLOAT_EQ (time.getDefaultValue(), 0.5f);
    EXPECT_EQ (time.getCurrentText (0), "5.00");

    // The silent plain setter stores out-of-range values; normalised reports clamp them.
    delay.setPlainValue (300.0f);
    EXPECT_EQ (delay.getPlainValue(), 300.0f);
    EXPECT_EQ (delay.getValue(), 1.0f);
    EXPECT_EQ (delay.getCurrentText (0), "300.00");
    // setPlainValue leaves the owner unnotified.
    EXPECT_TRUE (processor.changedTags.empty());

    // The parameter ID is the tag written as decimal text.
    EXPECT_EQ (delay.getParameterID(), "0");
    EXPECT_EQ (delay.getLabel(), "");
    EXPECT_FALSE (delay.isMetaParameter());
    EXPECT_FALSE (delay.isDiscrete());
}

TEST_F (ParameterFixture, SetValueClampsStoresAndNotifiesOwnerEvenWhenUnchanged)
{
    // On 1..99, normalised 1.5 is clamped to 1, which is plain 99, and -1.0 is clamped to 0, which
    // is plain 1.
    auto& size = add<zel::FloatParameter> (0, "Size", 1.0f, 99.0f, 50.0f);

    size.setValue (1.5f);
    EXPECT_EQ (size.getPlainValue(), 99.0f);
    size.setValue (-1.0f);
    EXPECT_EQ (size.getPlainValue(), 1.0f);
    size.setValue (0.0f);
    // Three calls give three notifications, including the last one, which sets the plain value 1
    // that was already stored.
    EXPECT_EQ (processor.changedTags, (std::vector<int> { 0, 0, 0 }));
}

TEST_F (ParameterFixture, GainParameter)
{
    // On -60..3 dB the 0 dB default sits 60 dB above the bottom, so it is 60/63 normalised, and
    // its DSP value is the linear gain 10^(0/20) = 1.
    auto& gain = add<zel::GainParameter> (7, "Input Level", -60.0f, 3.0f, 0.0f);

    EXPECT_EQ (gain.getValueForDsp(), 1.0f);
    EXPECT_EQ (gain.getCurrentText (0), "0.0dB");
    EXPECT_NEAR (gain.getDefaultValue(), 60.0f / 63.0f, 1e-7f);

    // -60 dB gives 10^(-3) = 0.001 and +3 dB gives 10^(0.15) ≈ 1.4125. -0.04 dB rounds to one
    // decimal yet keeps its minus, so it shows as "-0.0dB".
    const struct { float dB; float linear; const char* text; } cases[] = {
        { -60.0f, 0.001f, "-60.0dB" }, { 3.0f, 1.4125376f, "3.0dB" }, { -0.04f, 0.99540544f, "-0.0dB" },
    };
    for (auto& c : cases)
    {
        gain.setPlainValue (c.dB);
        EXPECT_NEAR (gain.getValueForDsp(), c.linear, 1e-6f) << c.dB;
        EXPECT_EQ (gain.getCurrentText (0), c.text) << c.dB;
    }

    // At and below -100 dB, and for NaN, exact silence rather than 1e-5.
    for (float dB : { -100.0f, -120.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        gain.setPlainValue (dB);
        EXPECT_EQ (gain.getValueForDsp(), 0.0f) << dB;
    }
    // -99.9 dB lies just above the silence cutoff, so it still gives a positive gain.
    gain.setPlainValue (-99.9f);
    EXPECT_GT (gain.getValueForDsp(), 0.0f);

    // -12 dB is 48 dB above -60, so 48/63 normalised. The "dB" suffix and leading spaces are both
    // accepted.
    EXPECT_FLOAT_EQ (gain.getValueForText ("-12dB"), 48.0f / 63.0f);
    EXPECT_FLOAT_EQ (gain.getValueForText ("  -12"), 48.0f / 63.0f);
}

TEST_F (ParameterFixture, PercentParameterRoundsHalfToEven)
{
    // The DSP value of a percentage is its fraction, so 50 gives 0.5, not 50.
    auto& mix = add<zel::PercentParameter> (0, "Output Mix", 0.0f, 100.0f, 50.0f);
    auto& pan = add<zel::PercentParameter> (1, "Balance", -100.0f, 100.0f, 0.0f);

    EXPECT_EQ (mix.getValueForDsp(), 0.5f);

    // Halves go to the even neighbour: 50.5 shows as "50" and 51.5 shows as "52".
    const struct { float value; const char* text; } unsignedCases[] = {
        { 50.0f, "50%" }, { 50.5f, "50%" }, { 51.5f, "52%" }, { 0.0f, "0%" }, { 100.0f, "100%" },
    };
    for (auto& c : unsignedCases)
        EXPECT_EQ (mix.getTextForValue (c.value, 0), c.text) << c.value;

    // A range reaching below zero puts a sign on every value, "+0%" included. -0.4 rounds to zero
    // yet keeps its minus.
    const struct { float value; const char* text; } signedCases[] = {
        { 25.0f, "+25%" }, { -25.0f, "-25%" }, { 0.0f, "+0%" }, { -0.4f, "-0%" },
    };
    for (auto& c : signedCases)
        EXPECT_EQ (pan.getTextForValue (c.value, 0), c.text) << c.value;

    // "100%" cut to two characters gives "10".
    EXPECT_EQ (mix.getTextForValue (100.0f, 2), "10");
    EXPECT_FLOAT_EQ (mix.getValueForText ("50%"), 0.5f);
    // Text that cannot be read gives normalised 0.
    EXPECT_EQ (mix.getValueForText ("abc"), 0.0f);
}

TEST_F (ParameterFixture, IntegerParameterKeepsFractionsAndLabelsWhole)
{
    // Range 0 to 2. The stored plain value keeps its fraction, and the DSP value is that same
    // fraction; only the text and getIntValue round it.
    auto& diffusion = add<zel::IntegerParameter> (0, "Diffusion", 2, 0, juce::StringArray { "Low", "Med", "High" });
    // Starts at plain 2 with no labels, so its text is the number itself.
    auto& plain = add<zel::IntegerParameter> (1, "Count", 2, 2, juce::StringArray());

    // 0.3 × 2 = 0.6, which rounds to 1, "Med". 0.25 gives 0.5 and 0.75 gives 1.5, which round half
    // to even, to 0 "Low" and 2 "High".
    const struct { float normalised; float stored; const char* text; int intValue; } cases[] = {
        { 0.3f, 0.6f, "Med", 1 }, { 0.25f, 0.5f, "Low", 0 }, { 0.75f, 1.5f, "High", 2 }, { 1.0f, 2.0f, "High", 2 },
    };
    for (auto& c : cases)
    {
        diffusion.setValue (c.normalised);
        EXPECT_FLOAT_EQ (diffusion.getPlainValue(), c.stored);
        EXPECT_FLOAT_EQ (diffusion.getValueForDsp(), c.stored);
        EXPECT_EQ (diffusion.getCurrentText (0), c.text);
        EXPECT_EQ (diffusion.getIntValue(), c.intValue);
    }

    // Labels are not cut to the host's length; an index outside the list gives no text.
    EXPECT_EQ (diffusion.getTextForValue (2.0f, 2), "High");
    EXPECT_EQ (diffusion.getTextForValue (5.0f, 0), "");
    EXPECT_EQ (diffusion.getTextForValue (-1.0f, 0), "");
    EXPECT_EQ (plain.getCurrentText (0), "2");

    // Typed text is read as a number: "1" and "1.4" both land on step 1 of 2, which is 0.5
    // normalised. A label such as "Med" is not matched and reads as 0.
    EXPECT_FLOAT_EQ (diffusion.getValueForText ("1"), 0.5f);
    EXPECT_FLOAT_EQ (diffusion.getValueForText ("1.4"), 0.5f);
    EXPECT_EQ (diffusion.getValueForText ("Med"), 0.0f);
}

TEST_F (ParameterFixture, StepToNextValueWrapsSilently)
{
    auto& rolloff = add<zel::IntegerParameter> (0, "Rolloff", 2, 0, juce::StringArray { "Low", "Med", "High" });
    auto& mute = add<zel::IntegerParameter> (1, "Input Mute", 1, 0, juce::StringArray { "Off", "On" });

    // Starting from 0, each step returns the new integer and wraps back to 0 after the maximum, so
    // four steps give 1, 2, 0, 1.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back (rolloff.stepToNextValue());
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0, 1 }));
    EXPECT_EQ (rolloff.getPlainValue(), 1.0f);

    // 0.6 is read as 1 under the default reading, so the step goes to 2 and stores a whole 2.0.
    rolloff.setPlainValue (0.6f);
    EXPECT_EQ (rolloff.stepToNextValue(), 2);
    EXPECT_EQ (rolloff.getPlainValue(), 2.0f);

    // A two-label switch steps from 0 to 1 and then back to 0.
    EXPECT_EQ (mute.stepToNextValue(), 1);
    EXPECT_EQ (mute.stepToNextValue(), 0);
    EXPECT_TRUE (processor.changedTags.empty());
}

// A switch reads a value between two integers by truncation and a toggle by its upper half, as
// the engine does; the label, the integer and the next step all follow that one reading.
TEST_F (ParameterFixture, IntegerParameterReadingsAgreeForLabelIntegerAndStep)
{
    using Reading = zel::IntegerParameter::Reading;
    // The same 0..2 switch under the default reading and under truncated, plus a 0..1 toggle under
    // aboveHalf.
    auto& nearest = add<zel::IntegerParameter> (0, "Rolloff", 2, 0, juce::StringArray { "Low", "Med", "High" });
    auto& truncated = add<zel::IntegerParameter> (1, "Diffusion", 2, 0, juce::StringArray { "Low", "Med", "High" },
                                                  Reading::truncated);
    auto& aboveHalf = add<zel::IntegerParameter> (2, "Input Mute", 1, 0, juce::StringArray { "Off", "On" },
                                                  Reading::aboveHalf);
    auto& unlabelled = add<zel::IntegerParameter> (3, "Count", 2, 0, juce::StringArray(), Reading::truncated);

    // Worked cases: truncated 1.9 reads 1 "Med" and steps to 2. aboveHalf 0.5 is not above half,
    // so it reads "Off" and steps to 1. nearest 0.5 goes to the even 0 "Low".
    const struct { zel::IntegerParameter* p; float plain; const char* text; int integer; int step; } cases[] = {
        // The framework's default keeps JUCE's rounding, halfway to even.
        { &nearest, 0.9f, "Med", 1, 2 },     { &nearest, 1.5f, "High", 2, 2 },    { &nearest, 0.5f, "Low", 0, 2 },
        { &truncated, 0.0f, "Low", 0, 1 },   { &truncated, 0.9f, "Low", 0, 1 },   { &truncated, 1.0f, "Med", 1, 2 },
        { &truncated, 1.9f, "Med", 1, 2 },   { &truncated, 2.0f, "High", 2, 0 },
        { &aboveHalf, 0.0f, "Off", 0, 1 },   { &aboveHalf, 0.5f, "Off", 0, 1 },   { &aboveHalf, 0.51f, "On", 1, 0 },
        { &aboveHalf, 0.6f, "On", 1, 0 },    { &aboveHalf, 1.0f, "On", 1, 0 },    { &aboveHalf, 0.49f, "Off", 0, 1 },
        { &unlabelled, 1.7f, "1", 1, 2 },
        // Outside the range (only the silent setter stores such values): no label, the step wraps,
        // and numbers beyond int's range are read without overflow.
        { &truncated, 5.0f, "", 5, 0 },      { &truncated, 3.0e9f, "", std::numeric_limits<int>::max(), 0 },
        { &truncated, -3.0e9f, "", std::numeric_limits<int>::min(), 1 },
        { &aboveHalf, 7.0f, "On", 1, 0 },    { &aboveHalf, -2.0f, "Off", 0, 1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.p->getName (64) + " at " + juce::String (c.plain));
        c.p->setPlainValue (c.plain);
        EXPECT_EQ (c.p->getCurrentText (0), c.text);
        // A host only holds normalised values, so the host's route through convertTo0to1 and
        // getText is checked for in-range values only.
        if (c.plain >= 0.0f && c.plain <= c.p->getMaximum()) // what a host asks for the same value
        {
            EXPECT_EQ (c.p->getText (c.p->convertTo0to1 (c.plain), 0), c.text);
        }
        EXPECT_EQ (c.p->getIntValue(), c.integer);
        EXPECT_EQ (c.p->stepToNextValue(), c.step);
        // Each step stores the whole number it returned.
        EXPECT_EQ (c.p->getPlainValue(), (float) c.step);
    }
    // None of the silent setters or steps in the table notified the owner.
    EXPECT_TRUE (processor.changedTags.empty());
}

// Hosts and typed texts can hand any float. A NaN would pass every later range check (each
// comparison is false) and index tables or enter the tank, so every entry point refuses it and
// keeps the value; infinity is clamped like any other value outside the range.
TEST_F (ParameterFixture, NonFiniteValuesAreRefusedOrClampedAtEveryEntryPoint)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    auto& time = add<zel::FloatParameter> (0, "Reverb Time", 0.1f, 9.9f, 5.0f);
    auto& gain = add<zel::GainParameter> (1, "Input Level", -60.0f, 3.0f, 0.0f);
    auto& mix = add<zel::PercentParameter> (2, "Output Mix", 0.0f, 100.0f, 50.0f);
    auto& rolloff = add<zel::IntegerParameter> (3, "Rolloff", 2, 1, juce::StringArray { "Low", "Med", "High" });
    // All four types run through the same tables by way of their shared base class, so every entry
    // point is checked on every type.
    zel::AudioProcessorParameterWithTag* const all[] = { &time, &gain, &mix, &rolloff };

    // Each case starts from normalised 0.25. atQuarter gives that start as a plain value, which is
    // the expected result when a NaN is refused.
    const auto start = [&] (zel::AudioProcessorParameterWithTag& p) { p.setNormalisedValue (0.25f); };
    const auto atQuarter = [] (zel::AudioProcessorParameterWithTag& p) { return p.convertFrom0to1 (0.25f); };

    enum class Expect { unchanged, minimum, maximum };
    // setPlainValue is also given -nan, a NaN with its sign bit set, since a plain check on the
    // sign alone would not catch it.
    const struct { const char* entry; float value; Expect expect; } cases[] = {
        { "setValue", nan, Expect::unchanged },           { "setValue", inf, Expect::maximum },
        { "setValue", -inf, Expect::minimum },            { "setNormalisedValue", nan, Expect::unchanged },
        { "setNormalisedValue", inf, Expect::maximum },   { "setNormalisedValue", -inf, Expect::minimum },
        { "setPlainValue", nan, Expect::unchanged },      { "setPlainValue", -nan, Expect::unchanged },
        { "setPlainValue", inf, Expect::maximum },        { "setPlainValue", -inf, Expect::minimum },
    };

    for (auto* p : all)
        for (auto& c : cases)
        {
            SCOPED_TRACE (p->getName (64) + " " + c.entry + " " + juce::String (c.value));
            start (*p);
            processor.changedTags.clear();

            const juce::String entry (c.entry);
            if (entry == "setValue")
                p->setValue (c.value);
            else if (entry == "setNormalisedValue")
                p->setNormalisedValue (c.value);
            else
                p->setPlainValue (c.value);

            // Unchanged means the 0.25 start survives. Otherwise -inf lands on the minimum and
            // +inf on the maximum, whether the input was plain or normalised.
            const float expected = c.expect == Expect::unchanged ? atQuarter (*p)
                                 : c.expect == Expect::minimum   ? p->getMinimum()
                                                                 : p->getMaximum();
            EXPECT_EQ (p->getPlainValue(), expected);
            EXPECT_TRUE (std::isfinite (p->getValueForDsp()));
            // A host that kept what it sent asks for that value's text.
            EXPECT_EQ (p->getText (c.value, 0), std::isnan (c.value) ? p->getCurrentText (0)
                                                                     : p->getTextForValue (p->convertFrom0to1 (c.value), 0));
            // Only setValue notifies, and only when it set something.
            const bool notified = entry == "setValue" && c.expect != Expect::unchanged;
            EXPECT_EQ (processor.changedTags, notified ? std::vector<int> { p->tag } : std::vector<int> {});
        }

    // Typed texts: "nan" keeps the current value, infinities and huge numbers read as the ends.
    const struct { const char* text; Expect expect; } texts[] = {
        { "nan", Expect::unchanged }, { "NaN", Expect::unchanged }, { "-nan", Expect::unchanged },
        { "inf", Expect::maximum },   { "-inf", Expect::minimum },  { "1e999", Expect::maximum },
        { "-1e999", Expect::minimum }, { "3e9", Expect::maximum },  { "-3e9", Expect::minimum },
    };
    for (auto* p : all)
        for (auto& t : texts)
        {
            SCOPED_TRACE (p->getName (64) + " text " + t.text);
            start (*p);
            // The result is normalised: 0.25 when the text is refused, otherwise 0 or 1. 3e9 lies
            // beyond every range here, so it is clamped like an infinity.
            const float n = p->getValueForText (t.text);
            ASSERT_FALSE (std::isnan (n));
            EXPECT_EQ (n, t.expect == Expect::unchanged ? 0.25f : (t.expect == Expect::minimum ? 0.0f : 1.0f));
        }
}
} // namespace
