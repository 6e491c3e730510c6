// Every unit of the extended library on noise through a run of rate, frequency,
// q and bypass changes. The outputs must stay finite; under the address and
// undefined-behaviour sanitizers (scripts/run-dsp-sanitizers.sh) the run also
// proves that nothing reads or writes outside its memory.
#include "zelsp.h"
#include "zelsp_test_support.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each Unit pairs the trace name with a factory that builds a new block on every call. Returning
// the base pointer lets every unit run through the same zelsp_block interface.
struct Unit
{
    const char* name;
    std::function<std::unique_ptr<zelsp_block>()> make;
};

template <typename T>
Unit unit(const char* name)
{
    // T must derive from zelsp_block so that the unique_ptr<T> converts to
    // unique_ptr<zelsp_block>.
    return {name, [] { return std::unique_ptr<zelsp_block>(std::make_unique<T>()); }};
}

std::vector<Unit> units()
{
    return {
        unit<zelsp_filter_rbj_high_pass>("rbj high-pass"),
        unit<zelsp_filter_rbj_band_pass>("rbj band-pass"),
        unit<zelsp_filter_rbj_notch>("rbj notch"),
        unit<zelsp_filter_rbj_low_shelf>("rbj low shelf"),
        unit<zelsp_filter_rbj_high_shelf>("rbj high shelf"),
        unit<zelsp_filter_rbj_multimode>("rbj multimode"),
        unit<zelsp_filter_two_section_cascade>("two-section cascade"),
        unit<zelsp_filter_three_section_cascade>("three-section cascade"),
        unit<zelsp_filter_allpass_second_order>("second-order allpass"),
        unit<zelsp_filter_direct_form_two>("direct form II"),
        unit<zelsp_filter_band_pass>("width band-pass"),
        unit<zelsp_filter_hollin_low_pass>("hollin low-pass"),
        unit<zelsp_filter_ladder_four_pole>("ladder"),
        unit<zelsp_filter_bilinear_low_pass>("bilinear low-pass"),
        unit<zelsp_filter_bilinear_pole>("bilinear pole"),
        unit<zelsp_table_gain>("table gain"),
        unit<zelsp_filter_tan_one_pole>("tan one-pole"),
        unit<zelsp_filter_tan_coefficient>("tan coefficient"),
        unit<zelsp_filter_cubic_tuned>("cubic tuned"),
        unit<zelsp_filter_three_output>("three output"),
    };
}

struct Setting
{
    float rate;
    float hz;
    float q;
    // Modes 0 to 3 give table gain amounts of -0.7, 0, 0.7 and 1.4.
    int mode; // multimode and output type; table gain amount = mode - 1
    bool bypass;
};

// Rates from 22.05 to 192 kHz, corners from 20 Hz to 0.45 of the rate.
const Setting kSettings[] = {
    {44100.0f, 1000.0f, 0.707f, 0, false},
    {96000.0f, 15000.0f, 5.0f, 1, false},
    {22050.0f, 20.0f, 0.3f, 2, true},
    {48000.0f, 21600.0f, 1.0f, 3, false},
    {192000.0f, 300.0f, 10.0f, 1, false},
    {44100.0f, 19845.0f, 0.1f, 0, false},
};

// The rate is set before any frequency, and bypass last. Each cast is tried on its own, so a block
// matching several of the casts receives each matching setting. The shelf gains come from q: for
// example, q 0.707 gives -2.293 to the low shelf and 2.293 to the high shelf.
void apply(zelsp_block& block, const Setting& s)
{
    block.set_sample_rate(s.rate);
    if (auto* f = dynamic_cast<zelsp_filter*>(&block)) {
        f->set_frequency(s.hz);
        f->set_q(s.q);
        f->set_resonance(s.q * 0.1f);
    }
    if (auto* m = dynamic_cast<zelsp_filter_rbj_multimode*>(&block))
        m->set_mode(s.mode);
    if (auto* t = dynamic_cast<zelsp_filter_three_output*>(&block))
        t->set_output_type(s.mode);
    if (auto* g = dynamic_cast<zelsp_table_gain*>(&block))
        g->amount = static_cast<float>(s.mode - 1) * 0.7f;
    if (auto* low = dynamic_cast<zelsp_filter_rbj_low_shelf*>(&block))
        low->set_gain(s.q - 3.0f);
    if (auto* high = dynamic_cast<zelsp_filter_rbj_high_shelf*>(&block))
        high->set_gain(3.0f - s.q);
    block.set_bypass(s.bypass);
}

} // namespace

TEST(NoiseRun, EveryUnitStaysFiniteThroughSettingChanges)
{
    // The fixed seed makes every run use the same noise. The seed carries on across units and
    // settings, so every block and setting gets fresh samples.
    std::uint32_t seed = 2024u;
    std::vector<float> in(4096);
    std::vector<float> out(in.size());
    for (const Unit& u : units()) {
        SCOPED_TRACE(u.name);
        auto block = u.make();
        for (const Setting& s : kSettings) {
            SCOPED_TRACE(testing::Message() << s.hz << " Hz at " << s.rate << ", q " << s.q);
            apply(*block, s);
            for (float& v : in) {
                // This is a linear congruential step. Unsigned overflow wraps it modulo 2^32.
                seed = seed * 1664525u + 1013904223u;
                // seed >> 8 keeps 24 bits, 0 to 16777215. Dividing by 2^23 maps this to [0, 2),
                // and subtracting 1 gives noise in [-1, 1).
                v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            }
            block->process_block(in.data(), out.data(), static_cast<unsigned>(in.size()));
            // The second pass filters the first pass's output again, with input and output the
            // same buffer. So the block must also handle in-place processing.
            block->process_block(out.data(), out.data(), static_cast<unsigned>(out.size()));
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_TRUE(std::isfinite(out[i])) << i;
            // Bypass is released and the state cleared, so each setting starts from a reset block.
            // Only the row that asks for bypass runs with it.
            block->set_bypass(false);
            block->reset();
        }
    }
}
