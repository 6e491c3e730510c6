// Cost of one process call of each DSP unit in the reverb's per-sample loop,
// set up as the reverb sets it up at 44.1 kHz and called through the virtual
// table as the reverb calls it. Read the ns_per_call column.
#include "zelsp.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// Benchmarks single per-sample calls of each DSP unit on a fixed 256-sample noise signal.
// bench_unit applies a unit's settings, then prepare sets the process-wide rate before the unit's
// own rate, and run feeds every sample through the call in each iteration; report turns the count
// of calls into a time per call. The first group uses the reverb's settings at 44.1 kHz, the
// second default-constructed library units at one setting each, and the two smoother benchmarks
// drive C-style structs directly.
constexpr int kCallsPerIteration = 256;

// Band-limited-ish noise in [-0.5, 0.5], so no unit sees constant or silent input.
const std::array<float, kCallsPerIteration>& signal()
{
    // Built once on first use, so every benchmark gets the same 256 samples.
    static const std::array<float, kCallsPerIteration> samples = [] {
        std::array<float, kCallsPerIteration> s{};
        std::uint32_t seed = 12345u;
        float previous = 0.0f;
        for (float& v : s) {
            // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 fall in [0, 1), so white is in [-0.5, 0.5).
            const float white = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            // One-pole average of the last output and new white noise keeps the range and smooths
            // it: from 0, white 0.4 gives 0.2, then white -0.4 gives -0.1.
            previous = 0.5f * previous + 0.5f * white;
            v = previous;
        }
        return s;
    }();
    return samples;
}

void report(benchmark::State& state)
{
    // The call count is divided by the run's time and then inverted, giving time per call; for
    // example 1e6 iterations of 256 calls in 1 s give about 3.9e-9 s, 3.9 ns.
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCallsPerIteration,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs `call(x)` once per sample of the signal, kCallsPerIteration per iteration.
template <typename Call>
void run(benchmark::State& state, Call&& call)
{
    const auto& in = signal();
    for (auto _ : state) {
        // DoNotOptimize keeps each call's result live and ClobberMemory keeps the units' state
        // writes from being dropped or hoisted out of the loop.
        for (float x : in)
            benchmark::DoNotOptimize(call(x));
        benchmark::ClobberMemory();
    }
    report(state);
}

void prepare(zelsp_block& block)
{
    // The process-wide rate is set before the unit's own, since set_sample_rate of the modulated
    // diffuser computes its LFO increment from the process-wide period.
    zelsp_set_sample_rate(44100.0f);
    block.set_sample_rate(44100.0f);
}

// Builds a Unit, applies the reverb's settings, prepares it for 44.1 kHz and
// times `step(unit, x)` per sample.
template <typename Unit, typename Configure, typename Step>
void bench_unit(benchmark::State& state, Configure&& configure, Step&& step, Unit&& unit)
{
    // Settings come before prepare; for the diffusers set_sample_rate replays length and taps from
    // the stored milliseconds, so the settings survive it.
    configure(unit);
    prepare(unit);
    run(state, [&](float x) { return step(unit, x); });
}

// The plain virtual process call, as the reverb makes it.
const auto process_call = [](zelsp_block& unit, float x) { return unit.process(x); };

// Shared output of the tap reads; a global, so the stores cannot be removed as dead.
float tank_taps[3];

void BM_InputLowPass(benchmark::State& state)
{
    bench_unit(state, [](auto& f) { f.set_frequency(12000.0f); }, process_call,
               zelsp_filter_butterworth_fourth_order_low_pass());
}

void BM_PreDelay(benchmark::State& state)
{
    // 8820 samples is 200 ms at 44.1 kHz.
    bench_unit(state, [](auto& d) { d.set_delay_ms(20.0f); }, process_call, zelsp_delay(8820));
}

void BM_InputDiffuser(benchmark::State& state)
{
    // 4.77 ms at 44.1 samples per ms is 210.357, rounded half up to 210 samples.
    bench_unit(state, [](auto& d) { d.set_coefficient(0.75f); d.set_length_ms(4.77f); },
               process_call, zelsp_dattorro_diffuser());
}

void BM_TankDiffuserTaps(benchmark::State& state)
{
    bench_unit(state,
               [](auto& d) {
                   d.set_coefficient(0.625f);
                   // 60.48 ms gives a length of 2667 samples and the taps 277 and 1821, both below
                   // the length as place_tap requires; a tap refused against the default length is
                   // tried again when prepare replays the taps after the length.
                   d.set_length_ms(60.48f);
                   d.set_tap1_ms(6.28f);
                   d.set_tap2_ms(41.3f);
               },
               [](zelsp_dattorro_diffuser& d, float x) { return d.process_taps(x, tank_taps) + tank_taps[0]; },
               zelsp_dattorro_diffuser());
}

void BM_ModulatedDiffuser(benchmark::State& state)
{
    bench_unit(state,
               [](auto& d) {
                   d.set_coefficient(-0.7f);
                   d.set_length_ms(22.58f);
                   d.set_lfo_rate(1.0f);
                   // A length of 22.58 ms rounds to 996 samples, so the delay sweeps about 976 to
                   // 1016 samples.
                   d.set_mod_depth(20);
               },
               process_call, zelsp_dattorro_diffuser_modulated());
}

void BM_TankDelayTaps(benchmark::State& state)
{
    // Must be at most 3, the number of entries in tap_ms; the registrations use 2 and 3.
    const int tap_count = static_cast<int>(state.range(0));
    bench_unit(state,
               [tap_count](auto& d) {
                   const float tap_ms[] = {11.9f, 66.9f, 121.9f};
                   d.set_delay_ms(149.6f);
                   for (int k = 0; k < tap_count; ++k)
                       d.set_tap_ms(k, tap_ms[k]);
               },
               [](zelsp_delay_multitap& d, float x) { return d.process_taps(x, tank_taps) + tank_taps[0]; },
               zelsp_delay_multitap(tap_count));
}

void BM_Damper(benchmark::State& state)
{
    bench_unit(state, [](auto& d) { d.damping = 0.5f; }, process_call, zelsp_filter_dattorro_damper());
}

void BM_LowShelf(benchmark::State& state)
{
    bench_unit(state, [](auto& f) { f.set_frequency(1000.0f); f.set_gain(6.0f); }, process_call,
               zelsp_filter_hollin_low_shelf());
}

void BM_HighShelf(benchmark::State& state)
{
    bench_unit(state, [](auto& f) { f.set_frequency(1000.0f); f.set_gain(-6.0f); }, process_call,
               zelsp_filter_hollin_high_shelf());
}

void BM_SmootherTick(benchmark::State& state)
{
    zelsp_set_sample_rate(44100.0f);
    zelsp_smoother smoother;
    zelsp_smoother_init(&smoother);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.005f);
    // The target follows every input sample, so the smoother is always chasing a changing value;
    // it is a plain struct, so only the process-wide rate is set.
    run(state, [&smoother](float x) {
        smoother.target = x;
        return zelsp_smoother_tick(&smoother);
    });
}

void BM_FollowerTick(benchmark::State& state)
{
    zelsp_set_sample_rate(44100.0f);
    zelsp_smoother smoother;
    zelsp_smoother_init(&smoother);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.005f);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_RELEASE, 0.005f);
    run(state, [&smoother](float x) {
        smoother.target = x;
        return zelsp_follower_tick(&smoother);
    });
}

// The library's further units, which the reverb does not run: one process
// call each on the same noise, at a typical setting.
template <typename Unit, typename Configure>
void bench_library_unit(benchmark::State& state, Configure&& configure)
{
    // Unit must be default-constructible and accept the configure callable; at_2khz takes a
    // zelsp_filter&, so units given it derive from zelsp_filter.
    bench_unit(state, configure, process_call, Unit());
}

const auto at_2khz = [](zelsp_filter& f) { f.set_frequency(2000.0f); };

void BM_RbjHighPass(benchmark::State& state) { bench_library_unit<zelsp_filter_rbj_high_pass>(state, at_2khz); }
void BM_RbjLowShelf(benchmark::State& state)
{
    bench_library_unit<zelsp_filter_rbj_low_shelf>(state, [](auto& f) { f.set_gain(6.0f); });
}
void BM_RbjMultimode(benchmark::State& state)
{
    bench_library_unit<zelsp_filter_rbj_multimode>(state, [](auto& f) { f.set_mode(2); });
}
void BM_ThreeSectionCascade(benchmark::State& state)
{
    bench_library_unit<zelsp_filter_three_section_cascade>(state, at_2khz);
}
void BM_AllpassSecondOrder(benchmark::State& state)
{
    bench_library_unit<zelsp_filter_allpass_second_order>(state, at_2khz);
}
void BM_DirectFormTwo(benchmark::State& state) { bench_library_unit<zelsp_filter_direct_form_two>(state, at_2khz); }
void BM_WidthBandPass(benchmark::State& state) { bench_library_unit<zelsp_filter_band_pass>(state, at_2khz); }
void BM_HollinLowPass(benchmark::State& state) { bench_library_unit<zelsp_filter_hollin_low_pass>(state, at_2khz); }
void BM_Ladder(benchmark::State& state)
{
    bench_library_unit<zelsp_filter_ladder_four_pole>(state, [](auto& f) { f.set_frequency(2000.0f); f.set_q(5.0f); });
}
void BM_BilinearLowPass(benchmark::State& state) { bench_library_unit<zelsp_filter_bilinear_low_pass>(state, at_2khz); }
void BM_TableGain(benchmark::State& state)
{
    bench_library_unit<zelsp_table_gain>(state, [](auto& g) { g.amount = 0.3f; });
}
void BM_TanOnePole(benchmark::State& state) { bench_library_unit<zelsp_filter_tan_one_pole>(state, at_2khz); }
void BM_TanCoefficient(benchmark::State& state) { bench_library_unit<zelsp_filter_tan_coefficient>(state, at_2khz); }
void BM_CubicTuned(benchmark::State& state) { bench_library_unit<zelsp_filter_cubic_tuned>(state, at_2khz); }
void BM_ThreeOutput(benchmark::State& state) { bench_library_unit<zelsp_filter_three_output>(state, at_2khz); }

} // namespace

BENCHMARK(BM_InputLowPass);
BENCHMARK(BM_PreDelay);
BENCHMARK(BM_InputDiffuser);
BENCHMARK(BM_TankDiffuserTaps);
BENCHMARK(BM_ModulatedDiffuser);
// Registers two runs, with two and with three taps.
BENCHMARK(BM_TankDelayTaps)->Arg(2)->Arg(3);
BENCHMARK(BM_Damper);
BENCHMARK(BM_LowShelf);
BENCHMARK(BM_HighShelf);
BENCHMARK(BM_SmootherTick);
BENCHMARK(BM_FollowerTick);

BENCHMARK(BM_RbjHighPass);
BENCHMARK(BM_RbjLowShelf);
BENCHMARK(BM_RbjMultimode);
BENCHMARK(BM_ThreeSectionCascade);
BENCHMARK(BM_AllpassSecondOrder);
BENCHMARK(BM_DirectFormTwo);
BENCHMARK(BM_WidthBandPass);
BENCHMARK(BM_HollinLowPass);
BENCHMARK(BM_Ladder);
BENCHMARK(BM_BilinearLowPass);
BENCHMARK(BM_TableGain);
BENCHMARK(BM_TanOnePole);
BENCHMARK(BM_TanCoefficient);
BENCHMARK(BM_CubicTuned);
BENCHMARK(BM_ThreeOutput);
