/*
 * Tests the multitap delay and its allpass variant. A delay keeps a circular buffer of capacity
 * samples, with a write index, a read index for the main loop and one read index per tap. The loop
 * and the taps can be set in samples, milliseconds or as a fraction of the loop. Setters refuse
 * values that do not fit and keep the previous setting. set_sample_rate rebuilds the buffer for
 * the new rate and recomputes lengths from the stored milliseconds. expect_positions_inside is the
 * shared check that every index stays in [0, capacity).
 */
#include "zelsp_delay_multitap.h"
#include "zelsp_delay_multitap_allpass.h"
#include "zelsp_test_support.h"

#include <vector>

namespace {

void expect_positions_inside(const zelsp_delay_multitap& d)
{
    EXPECT_GE(d.read_index, 0);
    EXPECT_LT(d.read_index, d.capacity);
    EXPECT_GE(d.write_index, 0);
    EXPECT_LT(d.write_index, d.capacity);
    for (int k = 0; k < d.tap_count; ++k) {
        EXPECT_GE(d.tap_index[k], 0) << k;
        EXPECT_LT(d.tap_index[k], d.capacity) << k;
    }
}

} // namespace

// The constructor sizes the buffer at twice 44100 samples and sets a loop of 44100 samples, which
// is 1000 ms. All taps start at 0.
TEST(Multitap, ConstructionIsAOneSecondLoopIn88200Samples)
{
    const zelsp_delay_multitap delay(3);
    EXPECT_EQ(delay.capacity, 88200);
    EXPECT_EQ(delay.delay_samples, 44100);
    EXPECT_PRINTED(delay.delay_ms, "1000.0");
    EXPECT_EQ(delay.tap_count, 3);
    EXPECT_EQ(delay.read_index, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(delay.tap_index[k], 0);
        EXPECT_EQ(delay.tap_samples[k], 0);
        EXPECT_EQ(delay.tap_ms[k], 0.0f);
    }
}

// The input at sample n is n + 1, so every output names the sample it came from. For example, at n
// = 150 the main output is 51, which was written 100 samples earlier. A second delay with the same
// settings checks process(), because each call advances the indices and both calls cannot share
// one instance.
TEST(Multitap, MainOutputAndTapsReadTheLoop)
{
    // Loop 100; taps of 100, 0, 1 and 37 samples.
    zelsp_delay_multitap delay(4);
    delay.set_length_samples(100);
    const int taps[] = {100, 0, 1, 37};
    for (int k = 0; k < 4; ++k)
        delay.set_tap_samples(k, taps[k]);

    zelsp_delay_multitap summing(4);
    summing.set_length_samples(100);
    for (int k = 0; k < 4; ++k)
        summing.set_tap_samples(k, taps[k]);

    float out[4];
    for (int n = 0; n < 400; ++n) {
        const float x = static_cast<float>(n + 1);
        const float main = delay.process_taps(x, out);
        // The lambda is called at once with s = 100: s samples ago the input was n + 1 - s. Until
        // s samples have been written, the zeroed buffer yields 0.
        const float past = [&](int s) { return n >= s ? static_cast<float>(n + 1 - s) : 0.0f; }(100);
        ASSERT_EQ(main, past) << n;
        ASSERT_EQ(out[0], past) << n; // a tap of L is the main output
        ASSERT_EQ(out[1], past) << n; // so is a tap of 0
        ASSERT_EQ(out[2], n >= 1 ? static_cast<float>(n) : 0.0f) << n;
        ASSERT_EQ(out[3], n >= 37 ? static_cast<float>(n + 1 - 37) : 0.0f) << n;
        // process adds the taps to the main output, in tap order.
        ASSERT_EQ(summing.process(x), (((main + out[0]) + out[1]) + out[2]) + out[3]) << n;
    }
}

TEST(Multitap, LoopLengthRefusalRules)
{
    zelsp_delay_multitap delay(2);
    // After set_sample_rate(44100), the capacity is 2 × 44100 + 4 = 88204, four more than the
    // constructor gives. The accepted loop lengths run from 1 up to the capacity. 0, negative,
    // too-large and NaN lengths all leave 88204 in place.
    delay.set_sample_rate(44100.0f);
    ASSERT_EQ(delay.capacity, 88204);
    delay.set_length_samples(88204);
    EXPECT_EQ(delay.delay_samples, 88204);
    for (int n : {88205, -1, 0, INT_MIN}) {
        delay.set_length_samples(n);
        EXPECT_EQ(delay.delay_samples, 88204) << n;
    }
    delay.set_delay_ms(NAN);
    EXPECT_EQ(delay.delay_samples, 88204);
}

// The loop length is 149.6 × 44.1 = 6597.36 in double, plus 0.5, truncated to 6597. Taps round the
// same way in float, so 11.9 ms gives 524.79 and then 525. The stored milliseconds are the rounded
// samples divided back, for example 525/44.1 = 11.9048 ms.
TEST(Multitap, MillisecondsRoundHalfUpForLoopAndTaps)
{
    // The reverb's tank delays at 44.1 kHz: loop via 0.5 in double, taps via 0.5 in float.
    zelsp_delay_multitap delay(3);
    delay.set_delay_ms(149.6f);
    delay.set_tap_ms(0, 11.9f);
    delay.set_tap_ms(1, 66.9f);
    delay.set_tap_ms(2, 121.9f);
    const float spm = 44100.0f * 0.001f;
    EXPECT_EQ(delay.delay_samples, static_cast<int>(static_cast<double>(149.6f * spm) + 0.5));
    EXPECT_EQ(delay.delay_samples, 6597);
    EXPECT_EQ(delay.tap_samples[0], 525);  // 524.79
    EXPECT_EQ(delay.tap_samples[1], 2950); // 2950.29
    EXPECT_EQ(delay.tap_samples[2], 5376); // 5375.79
    EXPECT_EQ(delay.tap_ms[0], 525.0f / spm);
    EXPECT_EQ(delay.delay_ms, 6597.0f / spm);
}

// 0.5 of 101 samples is 50.5, truncated to 50.
TEST(Multitap, TapFractionIsOfTheLoopTruncated)
{
    zelsp_delay_multitap delay(1);
    delay.set_length_samples(101);
    delay.set_tap_fraction(0, 0.5f);
    EXPECT_EQ(delay.tap_samples[0], 50);
}

// With two taps, only tap numbers 0 and 1 are accepted. A negative or NaN delay on tap 1 is
// refused, so it keeps its 10 samples, and tap 0 is never touched.
TEST(Multitap, TapNumbersAndDelaysThatDoNotFitAreIgnored)
{
    zelsp_delay_multitap delay(2);
    delay.set_length_samples(100);
    delay.set_tap_samples(1, 10);
    for (int tap : {-1, 2, 1000})
        delay.set_tap_samples(tap, 5);
    delay.set_tap_samples(1, -3);
    delay.set_tap_ms(1, NAN);
    EXPECT_EQ(delay.tap_samples[1], 10);
    EXPECT_EQ(delay.tap_samples[0], 0);
    expect_positions_inside(delay);
}

// After 950 samples, read_index 950 no longer fits a loop of 100. The tap keeps its stored 900
// samples even though this exceeds the loop, but every tap index is folded into [0, 100). The
// following 300 samples check that processing keeps them there.
TEST(Multitap, ShorteningTheLoopKeepsTapsAndPositionInsideIt)
{
    zelsp_delay_multitap delay(2);
    delay.set_length_samples(1000);
    delay.set_tap_samples(0, 900);
    delay.set_tap_samples(1, 10);
    float out[2];
    for (int n = 0; n < 950; ++n)
        delay.process_taps(1.0f, out);
    delay.set_length_samples(100); // read_index 950 falls back to 0
    EXPECT_EQ(delay.read_index, 0);
    EXPECT_EQ(delay.tap_samples[0], 900);
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(delay.tap_index[k], 0);
        EXPECT_LT(delay.tap_index[k], 100);
    }
    for (int n = 0; n < 300; ++n)
        delay.process_taps(1.0f, out);
    expect_positions_inside(delay);
}

TEST(Multitap, RepreparingReplaysTheWholeSampleMilliseconds)
{
    zelsp_delay_multitap delay(2);
    delay.set_delay_ms(125.0f);   // 5512.5 -> 5513 samples, stored as 125.0113 ms
    delay.set_tap_ms(0, 35.8f);   // 1579 samples, stored as 35.805 ms
    delay.set_tap_ms(1, 89.8f);
    EXPECT_EQ(delay.delay_samples, 5513);
    delay.set_sample_rate(48000.0f);
    EXPECT_EQ(delay.capacity, 96004);
    EXPECT_EQ(delay.delay_samples, 6001); // 6000.54 rounded: the stored value, not 125 ms
    EXPECT_EQ(delay.write_index, 6001);
    EXPECT_EQ(delay.tap_samples[0], 1719);
    expect_positions_inside(delay);
}

// Each pass sets the loop to the whole current capacity and then changes the rate, so the capacity
// grows or shrinks under a full loop. The delay must then be clamped to the new capacity, with all
// indices inside it, before and after processing.
TEST(Multitap, FullLengthLoopStaysInsideAcrossRateChanges)
{
    zelsp_delay_multitap delay(2);
    delay.set_tap_samples(0, 5);
    for (float rate : {96000.0f, 22050.0f, 192000.0f, 44100.0f, 8000.0f}) {
        SCOPED_TRACE(rate);
        delay.set_length_samples(delay.capacity);
        delay.set_sample_rate(rate);
        expect_positions_inside(delay);
        EXPECT_LE(delay.delay_samples, delay.capacity);
        float out[2];
        for (int n = 0; n < 100; ++n)
            delay.process_taps(1.0f, out);
        expect_positions_inside(delay);
    }
}

// reset() clears the stored samples but keeps the read index, the tap indices and the loop length.
// A zero input right after it therefore gives zero on both the main output and the tap.
TEST(Multitap, ResetClearsSamplesOnly)
{
    zelsp_delay_multitap delay(1);
    delay.set_length_samples(10);
    delay.set_tap_samples(0, 3);
    for (int n = 0; n < 7; ++n)
        delay.process(1.0f);
    const int read_index = delay.read_index;
    const int tap_index = delay.tap_index[0];
    delay.reset();
    EXPECT_EQ(delay.read_index, read_index);
    EXPECT_EQ(delay.tap_index[0], tap_index);
    EXPECT_EQ(delay.delay_samples, 10);
    float out[1];
    EXPECT_EQ(delay.process_taps(0.0f, out), 0.0f);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(MultitapAllpass, TapsCarryTheFractionAsCoefficient)
{
    // In this variant, set_tap_ms splits the delay into whole samples and a fraction. For example,
    // 0.05 ms × 44.1 = 2.205 gives a coefficient of 0.205, and the tap reads 3 samples behind the
    // write index, one more than the whole part. tap_samples and tap_ms are left at 0.
    zelsp_delay_multitap_allpass delay(2);
    delay.set_tap_ms(0, 0.05f); // 2.205 samples
    delay.set_tap_ms(1, 1.0f);  // 44.100002 samples
    EXPECT_NEAR(delay.tap_coefficient[0], 0.205f, 1e-5f);
    EXPECT_EQ(delay.tap_index[0], delay.write_index - 3);
    EXPECT_EQ(delay.tap_index[1], delay.write_index - 45);
    EXPECT_EQ(delay.tap_samples[0], 0); // set_tap_ms leaves the stored samples
    EXPECT_EQ(delay.tap_ms[0], 0.0f);

    // Impulse: s = (in - state) * c + previous, reading x(n - 3) for tap 0.
    const float c = delay.tap_coefficient[0];
    float out[2];
    float state = 0.0f;
    float previous = 0.0f;
    // The reference recursion assumes tap 0 sees the impulse three samples later. out[0] must
    // equal (in - state) × c + previous exactly, with previous being the tap's raw input one
    // sample earlier.
    for (int n = 0; n < 8; ++n) {
        delay.process_allpass_taps(impulse(n), out);
        const float in = n == 3 ? 1.0f : 0.0f;
        state = (in - state) * c + previous;
        previous = in;
        ASSERT_EQ(out[0], state) << n;
    }
}

// reset() zeroes the fractional coefficient along with the allpass state and previous input. A
// negative time given afterwards is refused, so the coefficient stays 0.
TEST(MultitapAllpass, ResetDropsFractionStateAndPrevious)
{
    zelsp_delay_multitap_allpass delay(1);
    delay.set_tap_ms(0, 0.05f);
    float out[1];
    for (int n = 0; n < 5; ++n)
        delay.process_allpass_taps(impulse(n), out);
    delay.reset();
    EXPECT_EQ(delay.tap_coefficient[0], 0.0f);
    EXPECT_EQ(delay.tap_state[0], 0.0f);
    EXPECT_EQ(delay.tap_previous[0], 0.0f);
    delay.set_tap_ms(0, -1.0f); // refused
    EXPECT_EQ(delay.tap_coefficient[0], 0.0f);
    expect_positions_inside(delay);
}
