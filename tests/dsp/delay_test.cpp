/*
 * Tests the ring-buffer delay and its interpolating, allpass and multitap variants, mostly by
 * feeding the counting signal x(n) = n + 1 so each output shows which input it came from. The
 * cases cover starting half full, whole-sample and millisecond delays, and refusal of delays that
 * do not fit. They also cover rate changes that rescale the buffer from its built size plus four
 * samples of headroom, explicit buffer sizes, and fractional delays read by linear or allpass
 * interpolation. After the steps that move or rebuild the ring, expect_indexes_inside checks that
 * both indexes lie in [0, capacity) and that last_index is capacity - 1.
 */
#include "zelsp_delay.h"
#include "zelsp_delay_allpass.h"
#include "zelsp_delay_interp.h"
#include "zelsp_delay_multitap.h"
#include "zelsp_test_support.h"

#include <vector>

namespace {

// Feeds x(n) = n + 1 and returns the outputs.
std::vector<float> run_counting(zelsp_delay& delay, int samples)
{
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
        out.push_back(delay.process(static_cast<float>(n + 1)));
    return out;
}

void expect_indexes_inside(const zelsp_delay& d)
{
    EXPECT_GE(d.read_index, 0);
    EXPECT_LT(d.read_index, d.capacity);
    EXPECT_GE(d.write_index, 0);
    EXPECT_LT(d.write_index, d.capacity);
    EXPECT_EQ(d.last_index, d.capacity - 1);
}

} // namespace

TEST(Delay, ConstructionStartsHalfFull)
{
    // Construction gives half the capacity (4410) to the delay and starts write_index that far
    // ahead of read_index. delay_ms is then 4410 / 44.1 = 100 ms at the default rate.
    const zelsp_delay pre(8820);
    EXPECT_EQ(pre.capacity, 8820);
    EXPECT_EQ(pre.last_index, 8819);
    EXPECT_EQ(pre.delay_samples, 4410);
    EXPECT_EQ(pre.write_index, 4410);
    EXPECT_EQ(pre.read_index, 0);
    EXPECT_EQ(pre.delay_ms, 4410.0f / (44100.0f * 0.001f));
    for (int i = 0; i < pre.capacity; ++i)
        ASSERT_EQ(pre.buffer[i], 0.0f);

    // The default capacity of 4096 gives 2048 samples, and 2048 / 44.1 is about 46.44 ms.
    const zelsp_delay plain;
    EXPECT_EQ(plain.capacity, 4096);
    EXPECT_EQ(plain.delay_samples, 2048);
    EXPECT_PRINTED(plain.delay_ms, "46.44");
}

TEST(Delay, WholeSampleDelaysReturnTheInputThatManySamplesAgo)
{
    for (int d : {0, 1, 7, 99, 100}) { // 100 = the capacity, i.e. the delay 0
        SCOPED_TRACE(d);
        zelsp_delay delay(100);
        delay.set_delay_samples(d);
        const std::vector<float> out = run_counting(delay, 250);
        // A delay equal to the capacity wraps to 0, so d = 100 expects each input back at once.
        // The first effective outputs are skipped because they read the starting zeros.
        const int effective = d % 100;
        for (int n = effective; n < 250; ++n)
            ASSERT_EQ(out[static_cast<std::size_t>(n)], static_cast<float>(n + 1 - effective)) << n;
        expect_indexes_inside(delay);
    }
}

TEST(Delay, WriteIndexWrapsToZeroWhenTheSumReachesTheCapacity)
{
    zelsp_delay delay(100);
    delay.set_delay_samples(0);
    // After three samples read_index is 3, so asking for 97 makes the sum 3 + 97 = 100, which must
    // wrap to 0 rather than point one past the end.
    run_counting(delay, 3); // read_index 3
    delay.set_delay_samples(97);
    EXPECT_EQ(delay.write_index, 0);
}

// The delay equal to the capacity used to put write_index one past the end
// after reset (and so after every re-preparation); it must stay inside.
TEST(Delay, DelayOfTheCapacityStaysInsideTheBufferAfterReset)
{
    zelsp_delay delay(64);
    // delay_samples keeps the requested 64 even though in the ring it acts as 0, and every output
    // then equals its input.
    delay.set_delay_samples(64);
    EXPECT_EQ(delay.delay_samples, 64);
    delay.reset();
    EXPECT_EQ(delay.write_index, 0);
    expect_indexes_inside(delay);
    const std::vector<float> out = run_counting(delay, 200);
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ(out[static_cast<std::size_t>(n)], static_cast<float>(n + 1));
    expect_indexes_inside(delay);

    // Re-preparing replays delay_ms (64 samples' worth) into a 68-sample ring.
    delay.set_sample_rate(44100.0f);
    // 68 is the 64 built samples scaled by 44100 / 44100, plus 4 samples of headroom.
    EXPECT_EQ(delay.capacity, 68);
    expect_indexes_inside(delay);
    run_counting(delay, 200);
    expect_indexes_inside(delay);
}

TEST(Delay, MillisecondsAreTruncatedToWholeSamples)
{
    const struct { float ms; int samples; } cases[] = {
        {0.99f, 43},   // 43.659 truncated
        {200.0f, 8820},
        {0.0f, 0},
        {0.02f, 0},    // 0.882 truncated
    };
    for (const auto& c : cases) {
        zelsp_delay delay(8820);
        delay.set_delay_ms(c.ms);
        EXPECT_EQ(delay.delay_samples, c.samples) << c.ms;
        // delay_ms is rewritten from the truncated count, so set_delay_ms(0.99f) reads back as 43
        // / 44.1 ms rather than 0.99.
        EXPECT_EQ(delay.delay_ms, static_cast<float>(c.samples) / (44100.0f * 0.001f)) << c.ms;
    }
}

TEST(Delay, ReapplyingMillisecondsCanLoseASample)
{
    zelsp_delay delay(1000);
    delay.set_delay_samples(23);
    EXPECT_PRINTED(delay.delay_ms, "0.5215");
    // 23 / 44.1 is stored as about 0.5215 ms. Replaying it multiplies by 44.1 in single precision
    // and lands just under 23.
    delay.set_sample_rate(44100.0f);
    EXPECT_EQ(delay.delay_samples, 22); // 22.99999 truncated
}

TEST(Delay, BufferFollowsTheRateWithFourSamplesOfHeadroom)
{
    // The capacity is the built one scaled to the rate, whatever rates came before.
    const struct { float first; float second; int capacity_after_first; int capacity_after_second; } cases[] = {
        {44100.0f, 44100.0f, 8824, 8824},
        {48000.0f, 48000.0f, 9604, 9604},
        {96000.0f, 44100.0f, 19204, 8824},
        {8000.0f, 768000.0f, 1604, 153604},
    };
    // The ring scales from its built 8820 samples. At 48 kHz that is 8820 * 48000 / 44100 = 9600,
    // plus 4, giving 9604; going from 96 kHz back to 44.1 kHz gives 8824 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        zelsp_delay pre(8820);
        // One processed sample makes the buffer nonzero, so the zero check shows a rate change
        // clears it.
        pre.process(1.0f);
        pre.set_sample_rate(c.first);
        EXPECT_EQ(pre.capacity, c.capacity_after_first);
        EXPECT_EQ(pre.last_index, c.capacity_after_first - 1);
        EXPECT_EQ(pre.sample_rate, c.first);
        for (int i = 0; i < pre.capacity; ++i)
            ASSERT_EQ(pre.buffer[i], 0.0f);
        pre.set_delay_ms(200.0f);
        // The expected count uses the same float expression, 200 * (rate * 0.001), so the
        // truncation matches exactly.
        EXPECT_EQ(pre.delay_samples, static_cast<int>(200.0f * (c.first * 0.001f)));
        pre.set_sample_rate(c.second);
        EXPECT_EQ(pre.capacity, c.capacity_after_second);
        expect_indexes_inside(pre);
    }

    zelsp_delay first(8820);
    first.set_sample_rate(44100.0f);
    EXPECT_EQ(first.delay_samples, 4410); // kept through its milliseconds
}

TEST(Delay, ManyRateChangesEndWithTheCapacityOfTheLastRateAlone)
{
    // A host switching rates back and forth once grew every line by its headroom per switch.
    // (The processor holds rates to 8 to 768 kHz; the refused ones are the line's own business.)
    const float hostile[] = {8000.0f, 768000.0f, 44100.5f, 7999.0f, 0.0f, -48000.0f, NAN, INFINITY, 192000.0f, 22050.0f};
    zelsp_delay pre(8820);
    zelsp_delay_multitap loop(3);
    zelsp_delay sized(100);
    sized.set_sample_rate(48000.0f);
    sized.set_buffer_size(480); // 10 ms at 48 kHz, from here on the one that scales
    for (int cycle = 0; cycle < 500; ++cycle)
        for (zelsp_delay* d : {&pre, static_cast<zelsp_delay*>(&loop), &sized})
            d->set_sample_rate(hostile[cycle % 10]);
    for (float last : {96000.0f, 8000.0f}) {
        SCOPED_TRACE(last);
        zelsp_delay fresh_pre(8820);
        zelsp_delay_multitap fresh_loop(3);
        for (zelsp_delay* d : {&pre, static_cast<zelsp_delay*>(&loop), &sized, &fresh_pre, static_cast<zelsp_delay*>(&fresh_loop)})
            d->set_sample_rate(last);
        // Lines built new and given only the last rate are the reference, so anything left over
        // from the 500 cycles shows as a capacity difference.
        EXPECT_EQ(pre.capacity, fresh_pre.capacity);
        EXPECT_EQ(loop.capacity, fresh_loop.capacity);
        // The explicit size scales from 480 at 48 kHz, with 0.5 added before truncation to round;
        // at 96 kHz that is 960 + 4 = 964.
        EXPECT_EQ(sized.capacity, static_cast<int>(480.0f * last / 48000.0f + 4.0f + 0.5f));
        expect_indexes_inside(loop);
    }
}

TEST(Delay, RefusedDelaysLeaveTheOldOne)
{
    zelsp_delay delay(100);
    delay.set_delay_samples(10);
    const int write_index = delay.write_index;
    // Negative and above-capacity counts are both refused, including the integer extremes.
    // write_index staying put shows no index moves on refusal.
    for (int n : {-1, 101, INT_MIN, INT_MAX}) {
        delay.set_delay_samples(n);
        EXPECT_EQ(delay.delay_samples, 10) << n;
        EXPECT_EQ(delay.write_index, write_index) << n;
    }
    // 5 ms is 220 samples, more than the 100-sample ring, so it is refused just like NaN,
    // infinity, negative and huge values.
    for (float ms : {-1.0f, 5.0f, NAN, INFINITY, 1e30f}) {
        delay.set_delay_ms(ms);
        EXPECT_EQ(delay.delay_samples, 10) << ms;
    }
    // The refused request is kept, so a later rate can try it again.
    delay.set_delay_ms(3.0f);
    // 3 ms is 132 samples here, more than 100, so the delay stays at 10 while delay_ms holds the 3
    // that was asked.
    EXPECT_EQ(delay.delay_ms, 3.0f);
    delay.set_sample_rate(96000.0f); // 222 samples now, 288 asked
    EXPECT_EQ(delay.delay_samples, 10);
}

TEST(Delay, BufferSizeLimitsTheDelayAndClears)
{
    zelsp_delay delay(100);
    delay.set_delay_samples(80);
    delay.process(1.0f);
    // Shrinking to 50 clamps the 80-sample delay to 49, the largest that fits, and restarts the
    // indexes. delay_ms keeps its 80-sample value.
    delay.set_buffer_size(50);
    EXPECT_EQ(delay.capacity, 50);
    EXPECT_EQ(delay.delay_samples, 49);
    EXPECT_EQ(delay.write_index, 49);
    EXPECT_EQ(delay.read_index, 0);
    EXPECT_EQ(delay.delay_ms, 80.0f / (44100.0f * 0.001f)); // not touched

    // A size below 1 is a failed reallocation: the buffer stays.
    delay.set_buffer_size(0);
    delay.set_buffer_size(-5);
    EXPECT_EQ(delay.capacity, 50);
    expect_indexes_inside(delay);
}

TEST(Delay, RatesThatAreNotPositiveAreIgnored)
{
    zelsp_delay delay(100);
    for (float rate : {0.0f, -44100.0f, NAN, INFINITY}) {
        delay.set_sample_rate(rate);
        EXPECT_EQ(delay.capacity, 100) << rate;
        EXPECT_EQ(delay.sample_rate, 44100.0f) << rate;
    }
    // A requested capacity of 0 becomes 1, where the only possible delay is 0, so process returns
    // its input.
    zelsp_delay tiny(0);
    EXPECT_EQ(tiny.capacity, 1);
    EXPECT_EQ(tiny.process(0.5f), 0.5f);
}

TEST(DelayInterp, FractionalDelaysInterpolateLinearly)
{
    // d, then the weights of x(n - i - 1) and x(n - i).
    const struct { float d; int i; float older; float newer; } cases[] = {
        {2.25f, 2, 0.25f, 0.75f},
        {0.5f, 1, 0.5f, 0.5f}, // lengthened to 1.5
        {4.0f, 4, 0.0f, 1.0f},
        {-3.0f, 1, 0.0f, 1.0f}, // negative counts as 0, then lengthened to 1
        {NAN, 1, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        zelsp_delay_interp delay;
        delay.set_delay_fractional(c.d);
        EXPECT_EQ(delay.delay_samples, c.i);
        const std::vector<float> out = run_counting(delay, 40);
        // Checks start at n = 10, once the initial zeros in the buffer have passed.
        for (int n = 10; n < 40; ++n) {
            // With x(n) = n + 1, the samples x(n - i - 1) and x(n - i) are n - i and n + 1 - i.
            // For d = 2.25 this gives 0.25 * (n - 2) + 0.75 * (n - 1).
            const float expected = c.older * static_cast<float>(n - c.i) + c.newer * static_cast<float>(n + 1 - c.i);
            ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(n)], expected) << n;
        }
        EXPECT_EQ(delay.last_output, out.back());
    }
}

TEST(DelayInterp, MillisecondsKeepTheFraction)
{
    zelsp_delay_interp delay;
    delay.set_delay_ms(1.0f);
    // 1 ms at 44.1 kHz is 44.1 samples, so the whole part is 44 while delay_ms keeps exactly 1.
    EXPECT_EQ(delay.delay_samples, 44);
    EXPECT_EQ(delay.delay_ms, 1.0f);
    delay.set_delay_fractional(10.5f);
    EXPECT_EQ(delay.delay_ms, 1.0f); // the fractional setter leaves it
    EXPECT_EQ(delay.weight, 0.5f);
}

TEST(DelayInterp, DelaysLongerThanTheRingStayInside)
{
    zelsp_delay_interp delay;
    // Each of these is longer than the 4096-sample default ring. The test requires only that the
    // indexes stay in range, not any particular clamped delay.
    for (float d : {4095.0f, 4096.5f, 10000.25f, 1e9f, INFINITY}) {
        delay.set_delay_fractional(d);
        expect_indexes_inside(delay);
        delay.process(1.0f);
        expect_indexes_inside(delay);
    }
}

TEST(DelayAllpass, ImpulseThroughTheAllpassInterpolator)
{
    // d = 2.25: coefficient 0.75, u = x(n - 3), p = x(n - 4).
    zelsp_delay_allpass delay;
    // Worked response: the impulse comes out after three samples as 0.75. Next comes 0.4375 = 1 -
    // 0.75², and each later term is the one before times -0.75: -0.328125, then 0.24609375.
    delay.set_delay_fractional(2.25f);
    EXPECT_EQ(delay.weight, 0.75f);
    const float expected[] = {0.0f, 0.0f, 0.0f, 0.75f, 0.4375f, -0.328125f, 0.24609375f};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(delay.process(impulse(n)), expected[n]) << n;
    // allpass_state ends up equal to the last output.
    EXPECT_EQ(delay.allpass_state, expected[6]);
}

TEST(DelayAllpass, ReadWrapsAtTheLastIndex)
{
    zelsp_delay_allpass delay;
    // An 8-sample ring run for 50 samples makes the read wrap past last_index many times.
    delay.set_buffer_size(8);
    delay.set_delay_fractional(3.0f);
    for (int n = 0; n < 50; ++n) {
        delay.process(static_cast<float>(n));
        expect_indexes_inside(delay);
    }
    delay.reset();
    EXPECT_EQ(delay.weight, 1.0f); // settings survive a reset
    // allpass_state is not cleared by reset.
    EXPECT_NE(delay.allpass_state, 0.0f);
}
