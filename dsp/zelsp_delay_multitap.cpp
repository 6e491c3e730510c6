/*
 * Runs a loop of length L (delay_samples) in the first L slots of the buffer, with each tap a read
 * position stepping through the same loop. run_loop is the shared step: it reads the main output
 * and every tap, then overwrites the oldest slot. process and process_taps differ only in where
 * the tap samples go. Changing L or the rate re-places every tap from its stored delay through the
 * virtual set_tap_ms.
 */
#include "zelsp_delay_multitap.h"

#include "zelsp_numeric.h"

// The base constructor leaves L at 44100, half of this capacity.
zelsp_delay_multitap::zelsp_delay_multitap(int taps)
    : zelsp_delay(88200)
{
    tap_count = taps < 0 ? 0 : taps;
    read_index = 0;
    const auto n = static_cast<std::size_t>(tap_count);
    tap_index.reset(new int[n]());
    tap_samples.reset(new int[n]());
    tap_ms.reset(new float[n]());
}

void zelsp_delay_multitap::keep_positions_inside() noexcept
{
    read_index = zelsp_wrap_index(read_index, capacity);
    write_index = zelsp_wrap_index(write_index, capacity);
    for (int k = 0; k < tap_count; ++k)
        tap_index[k] = zelsp_wrap_index(tap_index[k], capacity);
}

void zelsp_delay_multitap::reset()
{
    for (int i = 0; i < capacity; ++i)
        buffer[i] = 0.0f;
    keep_positions_inside();
}

template <typename TapSink>
float zelsp_delay_multitap::run_loop(float in, TapSink&& sink)
{
    const int loop = delay_samples;
    const float y = buffer[read_index];
    for (int k = 0; k < tap_count; ++k) {
        sink(k, buffer[tap_index[k]]);
        // Taps wrap at L, not at the capacity, so they stay inside the loop.
        tap_index[k] = zelsp_advance(tap_index[k], loop);
    }
    buffer[read_index] = in;
    read_index = zelsp_advance(read_index, loop);
    return y;
}

float zelsp_delay_multitap::process_taps(float in, float* taps)
{
    return run_loop(in, [taps](int k, float s) { taps[k] = s; });
}

float zelsp_delay_multitap::process(float x)
{
    // The main output is read first, so summing from it gives y + t0 + t1 + ...
    float sum = buffer[read_index];
    run_loop(x, [&sum](int, float s) { sum += s; });
    return sum;
}

void zelsp_delay_multitap::set_tap_samples(int tap, int samples)
{
    if (tap < 0 || tap >= tap_count || samples < 0)
        return;
    tap_samples[tap] = samples;
    tap_ms[tap] = static_cast<float>(samples) / samples_per_ms;
    // A tap of s samples reads x(n - s); s of 0 lands on read_index, the main output's slot.
    tap_index[tap] = zelsp_wrap_index(read_index - samples, delay_samples);
}

void zelsp_delay_multitap::set_length_samples(int samples)
{
    // A loop needs at least one sample; beyond the capacity it cannot fit.
    if (samples < 1 || samples > capacity)
        return;
    delay_samples = samples;
    delay_ms = static_cast<float>(samples) / samples_per_ms;
    if (read_index >= samples)
        read_index = 0;
    for (int k = 0; k < tap_count; ++k)
        set_tap_ms(k, tap_ms[k]);
}

void zelsp_delay_multitap::set_delay_ms(float ms)
{
    delay_ms = ms;
    set_length_samples(zelsp_round_half_up(ms * samples_per_ms));
}

void zelsp_delay_multitap::set_tap_ms(int tap, float ms)
{
    set_tap_samples(tap, zelsp_truncate(ms * samples_per_ms + 0.5f));
}

void zelsp_delay_multitap::set_tap_fraction(int tap, float fraction)
{
    // Example: L 1000 and fraction 0.25 give a tap of 250 samples.
    set_tap_samples(tap, zelsp_truncate(static_cast<float>(delay_samples) * fraction));
}

void zelsp_delay_multitap::set_sample_rate(float rate)
{
    if (!rescale_for_rate(rate))
        return;
    // When the new length is accepted, this places the taps against the old write_index; the loop
    // below places them again once write_index has moved.
    set_delay_ms(delay_ms);
    // L may equal the capacity; the allpass taps' write position stays inside.
    write_index = zelsp_wrap_index(delay_samples, capacity);
    for (int k = 0; k < tap_count; ++k)
        set_tap_ms(k, tap_ms[k]);
}
