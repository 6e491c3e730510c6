// Cost of one process call of each DSP unit in the reverb's per-sample loop,
// set up as the reverb sets it up at 44.1 kHz and called through the virtual
// table as the reverb calls it. Read the ns_per_call column.
#include "zelsp.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

constexpr int kCallsPerIteration = 256;

// Band-limited-ish noise in [-0.5, 0.5], so no unit sees constant or silent input.
const std::array<float, kCallsPerIteration>& signal()
{
    static const std::array<float, kCallsPerIteration> samples = [] {
        std::array<float, kCallsPerIteration> s{};
        std::uint32_t seed = 12345u;
        float previous = 0.0f;
        for (float& v : s) {
            seed = seed * 1664525u + 1013904223u;
            const float white = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            previous = 0.5f * previous + 0.5f * white;
            v = previous;
        }
        return s;
    }();
    return samples;
}

void report(benchmark::State& state)
{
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
        for (float x : in)
            benchmark::DoNotOptimize(call(x));
        benchmark::ClobberMemory();
    }
    report(state);
}

void prepare(zelsp_block& block)
{
    zelsp_set_sample_rate(44100.0f);
    block.set_sample_rate(44100.0f);
}

void BM_InputLowPass(benchmark::State& state)
{
    zelsp_filter_butterworth_fourth_order_low_pass filter;
    filter.set_frequency(12000.0f);
    prepare(filter);
    zelsp_block* unit = &filter;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_PreDelay(benchmark::State& state)
{
    zelsp_delay delay(8820);
    prepare(delay);
    delay.set_delay_ms(20.0f);
    zelsp_block* unit = &delay;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_InputDiffuser(benchmark::State& state)
{
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_coefficient(0.75f);
    diffuser.set_length_ms(4.77f);
    prepare(diffuser);
    zelsp_block* unit = &diffuser;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_TankDiffuserTaps(benchmark::State& state)
{
    zelsp_dattorro_diffuser diffuser;
    diffuser.set_coefficient(0.625f);
    diffuser.set_length_ms(60.48f);
    diffuser.set_tap1_ms(6.28f);
    diffuser.set_tap2_ms(41.3f);
    prepare(diffuser);
    zelsp_dattorro_diffuser* unit = &diffuser;
    float taps[2];
    run(state, [unit, &taps](float x) { return unit->process_taps(x, taps) + taps[0]; });
}

void BM_ModulatedDiffuser(benchmark::State& state)
{
    zelsp_dattorro_diffuser_modulated diffuser;
    diffuser.set_coefficient(-0.7f);
    diffuser.set_length_ms(22.58f);
    diffuser.set_lfo_rate(1.0f);
    diffuser.set_mod_depth(20);
    prepare(diffuser);
    zelsp_block* unit = &diffuser;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_TankDelayTaps(benchmark::State& state)
{
    const int tap_count = static_cast<int>(state.range(0));
    zelsp_delay_multitap delay(tap_count);
    delay.set_delay_ms(149.6f);
    const float tap_ms[] = {11.9f, 66.9f, 121.9f};
    for (int k = 0; k < tap_count; ++k)
        delay.set_tap_ms(k, tap_ms[k]);
    prepare(delay);
    zelsp_delay_multitap* unit = &delay;
    float taps[3];
    run(state, [unit, &taps](float x) { return unit->process_taps(x, taps) + taps[0]; });
}

void BM_Damper(benchmark::State& state)
{
    zelsp_filter_dattorro_damper damper;
    damper.damping = 0.5f;
    prepare(damper);
    zelsp_block* unit = &damper;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_LowShelf(benchmark::State& state)
{
    zelsp_filter_hollin_low_shelf shelf;
    shelf.set_frequency(1000.0f);
    shelf.set_gain(6.0f);
    prepare(shelf);
    zelsp_block* unit = &shelf;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_HighShelf(benchmark::State& state)
{
    zelsp_filter_hollin_high_shelf shelf;
    shelf.set_frequency(1000.0f);
    shelf.set_gain(-6.0f);
    prepare(shelf);
    zelsp_block* unit = &shelf;
    run(state, [unit](float x) { return unit->process(x); });
}

void BM_SmootherTick(benchmark::State& state)
{
    zelsp_set_sample_rate(44100.0f);
    zelsp_smoother smoother;
    zelsp_smoother_init(&smoother);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.005f);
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

} // namespace

BENCHMARK(BM_InputLowPass);
BENCHMARK(BM_PreDelay);
BENCHMARK(BM_InputDiffuser);
BENCHMARK(BM_TankDiffuserTaps);
BENCHMARK(BM_ModulatedDiffuser);
BENCHMARK(BM_TankDelayTaps)->Arg(2)->Arg(3);
BENCHMARK(BM_Damper);
BENCHMARK(BM_LowShelf);
BENCHMARK(BM_HighShelf);
BENCHMARK(BM_SmootherTick);
BENCHMARK(BM_FollowerTick);
