// The tank's tail at low sample rates: it dies away at every setting, about as fast in dB per
// second as the same setting at 44.1 kHz. Reverb Time at its maximum is where the tank is closest
// to holding its tail.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

using namespace enginetest;

namespace
{
struct Setting
{
    float size, lowContour, highContour, rolloff, diffusion; // plain values
};

// RMS level in dB of a window of both channels.
double levelDb (const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return 10.0 * std::log10 (sum / (b.getNumChannels() * length) + 1.0e-300);
}

// How far the tail falls, in dB, from 1 s to 4.5 s after a 0.1 s burst of noise (0.5 s windows).
// A tail that reaches the tank's floor of alternating 1e-12 counts as a fall of kFloorFall.
constexpr double kFloorFall = 60.0;

double fallDb (const Setting& s, double rate)
{
    Halvane2AudioProcessor p;
    setPlain (p, kReverbTime, 9.9f);
    setPlain (p, kSize, s.size);
    setPlain (p, kLowContour, s.lowContour);
    setPlain (p, kHighContour, s.highContour);
    setPlain (p, kRolloff, s.rolloff);
    setPlain (p, kDiffusion, s.diffusion);
    setPlain (p, kOutputMix, 100.0f);
    prepare (p, rate, 512);

    const int burst = (int) (0.1 * rate), window = (int) (0.5 * rate);
    auto signal = silence (2, (int) (5.0 * rate));
    const auto noiseBurst = noise (2, burst, 0.1f, 3);
    for (int ch = 0; ch < 2; ++ch)
        signal.copyFrom (ch, 0, noiseBurst, ch, 0, burst);
    const auto out = run (p, signal, 512);

    const double early = levelDb (out, (int) (1.0 * rate), window);
    const double late = levelDb (out, (int) (4.5 * rate), window);
    if (! std::isfinite (late))
        return -1.0e9;
    return std::min (kFloorFall, early - late);
}

std::vector<Setting> grid()
{
    std::vector<Setting> settings;
    for (float size : { 1.0f, 31.8f, 99.0f }) // normalised 0, 0.314 and 1
        for (int c = 0; c < 81; ++c)
            settings.push_back ({ size, (float) (c % 3), (float) (c / 3 % 3), (float) (c / 9 % 3), (float) (c / 27) });
    return settings;
}

// Runs f over every setting on a few threads (each processor is independent) and returns the results in order.
template <typename T, typename F>
std::vector<double> forEverySetting (const std::vector<T>& settings, F f)
{
    const size_t workers = std::clamp<size_t> (std::thread::hardware_concurrency() / 2, 1, 4);
    std::vector<double> results (settings.size());
    std::vector<std::future<void>> jobs;
    for (size_t w = 0; w < workers; ++w)
        jobs.push_back (std::async (std::launch::async, [&, w] {
            for (size_t i = w; i < settings.size(); i += workers)
                results[i] = f (settings[i]);
        }));
    for (auto& j : jobs)
        j.get();
    return results;
}

juce::String describe (const Setting& s)
{
    return "Size " + juce::String (s.size) + ", Low Contour " + juce::String ((int) s.lowContour) + ", High Contour "
         + juce::String ((int) s.highContour) + ", Rolloff " + juce::String ((int) s.rolloff) + ", Diffusion "
         + juce::String ((int) s.diffusion);
}
} // namespace

// Every switch combination at three Sizes and Reverb Time 9.9: at each low rate the tail falls, and
// by at least half as many dB as at 44.1 kHz over the same seconds. Before the tank's filters and
// diffusers kept their 44.1 kHz layout below that rate, Low Contour X.5 with High Contour X1,
// Rolloff and Diffusion High made the tail grow at 8 to 12 kHz and hold at 16 to 24 kHz, and
// longer tank diffusers made many settings die at a third of their 44.1 kHz pace.
TEST (LowRateDecay, EverySettingDiesAwayNearlyAsFastAsAt44100Hz)
{
    const auto settings = grid();
    const auto reference = forEverySetting (settings, [] (const Setting& s) { return fallDb (s, 44100.0); });

    const double rates[] = { 8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0 };
    for (const auto& r : rates)
    {
        const auto falls = forEverySetting (settings, [&] (const Setting& s) { return fallDb (s, r); });
        for (size_t i = 0; i < settings.size(); ++i)
        {
            ASSERT_GT (reference[i], 1.0) << describe (settings[i]) << " at 44.1 kHz";
            EXPECT_GE (falls[i], 0.5 * reference[i])
                << describe (settings[i]) << " at " << r << " Hz: " << falls[i] << " dB against " << reference[i] << " dB at 44.1 kHz";
        }
    }
}

namespace
{
// Levels in dB (both channels, 0.5 s windows) at the given seconds after a 0.1 s burst of noise,
// rendered a second at a time so that long tails at high rates stay small in memory.
std::vector<double> levelsAt (const Setting& s, double rate, const std::vector<int>& seconds)
{
    Halvane2AudioProcessor p;
    setPlain (p, kReverbTime, 9.9f);
    setPlain (p, kSize, s.size);
    setPlain (p, kLowContour, s.lowContour);
    setPlain (p, kHighContour, s.highContour);
    setPlain (p, kRolloff, s.rolloff);
    setPlain (p, kDiffusion, s.diffusion);
    setPlain (p, kOutputMix, 100.0f);
    prepare (p, rate, 512);

    const int second = (int) rate, burst = (int) (0.1 * rate);
    std::vector<double> levels;
    for (int t = 0; t <= seconds.back(); ++t)
    {
        auto signal = silence (2, second);
        if (t == 0)
        {
            const auto noiseBurst = noise (2, burst, 0.1f, 3);
            for (int ch = 0; ch < 2; ++ch)
                signal.copyFrom (ch, 0, noiseBurst, ch, 0, burst);
        }
        const auto out = run (p, signal, 512);
        if (std::find (seconds.begin(), seconds.end(), t) != seconds.end())
            levels.push_back (levelDb (out, 0, second / 2));
    }
    return levels;
}

// The tank's floor (its alternating 1e-12 guard against denormals, built up by the loop) lies near
// -216 dB; a tail below this has died.
constexpr double kDeadDb = -200.0;
} // namespace

// Above 192 kHz the part of the tail that lasts longest lies near Nyquist: the audible part falls
// away within a few seconds, what is left falls about 1 dB/s at these settings. Before the
// modulated diffusers' ring grew with the rate, Size refused their lengths from 384 kHz up and,
// from about 6 s on, the tail grew by 0.7 dB/s (384 kHz) to 3 dB/s (705.6 kHz). The worst
// settings only: 20 s of tail at 768 kHz for the whole grid would take minutes.
TEST (HighRateDecay, TheLongestLastingSettingsDieAwayAbove192kHz)
{
    std::vector<Setting> settings;
    for (float size : { 31.8f, 60.0f, 99.0f }) // normalised 0.314, 0.6 and 1
        for (float lowContour : { 0.0f, 1.0f })
            settings.push_back ({ size, lowContour, 2.0f, 2.0f, 2.0f });

    const double rates[] = { 256000.0, 352800.0, 384000.0, 512000.0, 705600.0, 768000.0 };
    struct Case { Setting setting; double rate; };
    std::vector<Case> cases;
    for (const auto& r : rates)
        for (const auto& s : settings)
            cases.push_back ({ s, r });

    // The fall from 6 s to 20 s; a tail that has reached the floor by 20 s counts as kFloorFall.
    const auto falls = forEverySetting (cases, [] (const Case& c) {
        const auto levels = levelsAt (c.setting, c.rate, { 6, 20 });
        return levels[1] < kDeadDb ? kFloorFall : levels[0] - levels[1];
    });

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_GE (falls[i], 7.0) // 0.5 dB/s
            << describe (cases[i].setting) << " at " << cases[i].rate << " Hz: " << falls[i] << " dB from 6 s to 20 s";
}
