/*
 * Tests the base block and filter classes. A new or re-rated zelsp_block keeps the rate, its
 * period and its samples per millisecond, and process hands each sample back unchanged. On an RBJ
 * low-pass, process_block gives the same output as per-sample processing, whether in place or not,
 * and a count of zero changes nothing. ProbeFilter counts the virtual reset and
 * compute_coefficients calls, so the filter tests can check that set_sample_rate resets and
 * recomputes on every call while the frequency and Q setters only recompute, and only when the
 * value differs.
 */
#include "zelsp_block.h"
#include "zelsp_filter.h"
#include "zelsp_filter_rbj_low_pass.h"
#include "zelsp_test_support.h"

#include <vector>

namespace {

// Records which virtual operations the base class dispatches to.
class ProbeFilter : public zelsp_filter
{
public:
    // Counting instead of doing work lets the tests see each dispatch from the base setters; there
    // are no coefficients or history here.
    void reset() override { ++resets; }
    void compute_coefficients() override { ++computes; }
    void set_q(float value) override
    {
        // last_q is recorded before forwarding so the resonance test can tell the call came
        // through this override, and forwarding keeps the stored Q that get_q reads.
        last_q = value;
        zelsp_filter::set_q(value);
    }
    int resets = 0;
    int computes = 0;
    // No test passes -1, so an untouched last_q stays recognisable.
    float last_q = -1.0f;
};

// Gives deterministic input in [-1, 1.5]. (i*7)%11 cycles through 0..10; for example i = 2 gives
// 14 % 11 = 3, and 0.75 - 1 = -0.25.
std::vector<float> ramp_signal(int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = 0.25f * static_cast<float>((i * 7) % 11) - 1.0f;
    return v;
}

} // namespace

TEST(Block, NewObjectRunsAt44100InAllThreeForms)
{
    zelsp_block block;
    EXPECT_EQ(block.sample_rate, 44100.0f);
    EXPECT_EQ(block.sample_period, 1.0f / 44100.0f);
    // The printed checks pin the single-precision results; 44100 * 0.001f is not exactly 44.1 in
    // float, which is why 44.100002 is expected.
    EXPECT_PRINTED(block.sample_period, "2.2675737e-5");
    EXPECT_EQ(block.samples_per_ms, 44100.0f * 0.001f);
    EXPECT_PRINTED(block.samples_per_ms, "44.100002");
}

TEST(Block, SetSampleRateStoresTheThreeForms)
{
    zelsp_block block;
    block.set_sample_rate(48000.0f);
    EXPECT_EQ(block.sample_rate, 48000.0f);
    EXPECT_EQ(block.sample_period, 1.0f / 48000.0f);
    EXPECT_EQ(block.samples_per_ms, 48000.0f * 0.001f);
}

TEST(Block, ProcessReturnsItsInputBitForBit)
{
    zelsp_block block;
    // The list covers signed zero, a subnormal, a huge value, infinity and NaN. memcmp is used
    // because EXPECT_EQ fails on NaN and cannot tell -0 from 0.
    for (float x : {0.0f, -0.0f, 1.0f, -3.5e-39f, 1e30f, INFINITY, NAN}) {
        const float out = block.process(x);
        EXPECT_EQ(std::memcmp(&out, &x, sizeof out), 0) << x;
    }
}

TEST(Block, ProcessBlockInPlaceMatchesSeparateArrays)
{
    const std::vector<float> input = ramp_signal(64);
    zelsp_filter_rbj_low_pass separate_filter;
    zelsp_filter_rbj_low_pass in_place_filter;
    std::vector<float> separate(input.size());
    std::vector<float> in_place = input;
    // Two filters are needed because each process_block call advances its own filter's history;
    // the in-place run passes the same array as input and output.
    separate_filter.process_block(input.data(), separate.data(), 64);
    in_place_filter.process_block(in_place.data(), in_place.data(), 64);
    EXPECT_EQ(separate, in_place);

    // A third new filter gives the per-sample reference, so process_block must equal calling
    // process on each sample in order.
    zelsp_filter_rbj_low_pass reference;
    for (std::size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(separate[i], reference.process(input[i])) << i;
}

TEST(Block, ProcessBlockOfZeroSamplesTouchesNothing)
{
    zelsp_filter_rbj_low_pass filter;
    // One processed sample makes y1 nonzero, so an unchanged y1 after the zero-length call shows
    // the history was not touched.
    filter.process(1.0f);
    const float y1 = filter.y1;
    const float offset = filter.denormal_offset;
    float out = 42.0f;
    // The null input pointer goes with a count of 0, so the call must not read it, and out must
    // keep its 42.
    filter.process_block(nullptr, &out, 0);
    EXPECT_EQ(out, 42.0f);
    EXPECT_EQ(filter.y1, y1);
    EXPECT_EQ(filter.denormal_offset, offset);
}

TEST(Filter, SetSampleRateResetsAndRecomputesEveryTime)
{
    ProbeFilter filter;
    filter.set_sample_rate(48000.0f);
    EXPECT_EQ(filter.resets, 1);
    EXPECT_EQ(filter.computes, 1);
    EXPECT_EQ(filter.samples_per_ms, 48000.0f * 0.001f);
    filter.set_sample_rate(48000.0f); // no changed-value test for the rate
    EXPECT_EQ(filter.resets, 2);
    EXPECT_EQ(filter.computes, 2);
}

TEST(Filter, SettersRecomputeOnlyOnARealChange)
{
    ProbeFilter filter;
    filter.set_frequency(0.0f); // equal to the stored 0
    filter.set_q(0.0f);
    EXPECT_EQ(filter.computes, 0);
    filter.set_frequency(440.0f);
    filter.set_q(2.0f);
    EXPECT_EQ(filter.computes, 2);
    EXPECT_EQ(filter.get_frequency(), 440.0f);
    EXPECT_EQ(filter.get_q(), 2.0f);
    filter.set_frequency(NAN); // NaN never equals, so it stores and recomputes twice
    filter.set_frequency(NAN);
    EXPECT_EQ(filter.computes, 4);
    EXPECT_EQ(filter.resets, 0); // setters never touch the history
}

TEST(Filter, SetResonanceIsSetQThroughTheVirtualTable)
{
    ProbeFilter filter;
    // Because last_q changes, set_resonance must dispatch through the virtual set_q rather than
    // writing Q directly.
    filter.set_resonance(3.25f);
    EXPECT_EQ(filter.last_q, 3.25f);
    EXPECT_EQ(filter.get_q(), 3.25f);
}

TEST(Filter, UnchangedFrequencyLeavesCoefficientsAndHistoryExactly)
{
    zelsp_filter_rbj_low_pass filter;
    for (int i = 0; i < 5; ++i)
        filter.process(0.5f);
    // Copying the whole filter takes a snapshot of coefficients, history, w0 and alpha. Since 1000
    // Hz is the frequency already stored, the setter must change none of them.
    const zelsp_filter_rbj_low_pass before = filter;
    filter.set_frequency(1000.0f);
    const float kept[] = {filter.a1, filter.a2, filter.b0, filter.b1, filter.b2,
                          filter.x1, filter.x2, filter.y1, filter.y2, filter.w0, filter.alpha};
    const float was[] = {before.a1, before.a2, before.b0, before.b1, before.b2,
                         before.x1, before.x2, before.y1, before.y2, before.w0, before.alpha};
    // memcmp compares the bit patterns of all eleven values at once, so a NaN or sign-of-zero
    // difference also counts as a change.
    EXPECT_EQ(std::memcmp(kept, was, sizeof kept), 0);

    // A real change rewrites the coefficients but keeps x1 and y1, in line with setters never
    // resetting.
    filter.set_frequency(2000.0f);
    EXPECT_NE(filter.a1, before.a1);
    EXPECT_EQ(filter.x1, before.x1); // history kept
    EXPECT_EQ(filter.y1, before.y1);
}
