// Whole-processor cost: CPU seconds per second of stereo audio (playing, bypassed by the host,
// and with the bypass switched at every block), the cost of silence after a noise burst against
// the cost of noise, and the worst block against the median.
#include "Halvane2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
juce::AudioBuffer<float> noiseBlock (int samples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f);
    return b;
}

std::unique_ptr<Halvane2AudioProcessor> makeProcessor (double rate, int block)
{
    auto p = std::make_unique<Halvane2AudioProcessor>();
    p->setPlayConfigDetails (2, 2, rate, block);
    p->prepareToPlay (rate, block);
    p->setTaggedParameterPlainNotifyingHost (kReverbTime, 9.9f);
    return p;
}

void setCost (benchmark::State& state, double rate, int block)
{
    // CPU seconds spent per second of audio processed.
    state.counters["cpu_s_per_audio_s"] = benchmark::Counter ((double) block / rate, benchmark::Counter::kIsIterationInvariantRate
                                                                                          | benchmark::Counter::kInvert);
}

// How the host's bypass is set while the noise plays.
enum class Bypass { never, on, switchedEveryBlock };

void playNoise (benchmark::State& state, Bypass bypass)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    auto p = makeProcessor (rate, block);
    auto input = noiseBlock (block, 1);
    auto buffer = input;
    juce::MidiBuffer midi;
    bool on = bypass == Bypass::on;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        if (bypass == Bypass::switchedEveryBlock)
            on = ! on;
        if (on)
            p->processBlockBypassed (buffer, midi);
        else
            p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCost (state, rate, block);
}

void Noise (benchmark::State& state) { playNoise (state, Bypass::never); }
// The engine runs on unheard while bypassed, so that un-bypassing sounds as if it never was.
void Bypassed (benchmark::State& state) { playNoise (state, Bypass::on); }
// A crossfade under way in every block: the dearest way to be bypassed.
void BypassSwitchedEveryBlock (benchmark::State& state) { playNoise (state, Bypass::switchedEveryBlock); }

// Two seconds of noise, then silence: the tail decays towards denormal range, which must not
// make silence dearer than noise.
void SilenceAfterBurst (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    auto p = makeProcessor (rate, block);
    auto burst = noiseBlock (block, 2);
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) (2.0 * rate) / block; ++i)
    {
        auto b = burst;
        p->processBlock (b, midi);
    }

    juce::AudioBuffer<float> buffer (2, block);
    for (auto _ : state)
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCost (state, rate, block);
}

// The thread's CPU time in microseconds: time the scheduler gives to other processes (a loaded
// build machine) does not count against a block.
double threadMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e6 + (double) t.tv_nsec * 1e-3;
}

// Times each block of 20 s of noise and reports the median and the worst block, in microseconds
// of thread CPU time.
void BlockSpread (benchmark::State& state)
{
    const double rate = 48000.0;
    const int block = (int) state.range (0);
    std::vector<double> times;

    for (auto _ : state)
    {
        auto p = makeProcessor (rate, block);
        auto input = noiseBlock (block, 3);
        juce::MidiBuffer midi;
        times.clear();
        for (int i = 0; i < (int) (20.0 * rate) / block; ++i)
        {
            auto buffer = input;
            const double start = threadMicroseconds();
            p->processBlock (buffer, midi);
            times.push_back (threadMicroseconds() - start);
        }
    }

    std::sort (times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["worst_over_median"] = times.back() / times[times.size() / 2];
}
} // namespace

BENCHMARK (Noise)->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (Bypassed)->ArgsProduct ({ { 48000 }, { 64, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (BypassSwitchedEveryBlock)->ArgsProduct ({ { 48000 }, { 64, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (SilenceAfterBurst)->ArgsProduct ({ { 48000 }, { 64, 512 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (BlockSpread)->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
