/*
 * Allpass section on a ring of `length` samples within `capacity`: each step reads the oldest
 * value, writes the new internal signal v and advances the index, and two optional taps walk in
 * lockstep behind it. Length and tap setters refuse values that do not fit, and set_sample_rate
 * replays them from their stored milliseconds.
 */
#include "zelsp_dattorro_diffuser.h"

#include "zelsp_numeric.h"

#include <new>

zelsp_dattorro_diffuser::zelsp_dattorro_diffuser()
    : buffer(new float[4000]())
{
    // With the default 200 samples at the constructor's 44100 Hz this is about 4.535 ms; the taps
    // store half of it while their indices stay 0.
    length_ms = static_cast<float>(length) / sample_rate * 1000.0f;
    tap1_ms = length_ms * 0.5f;
    tap2_ms = length_ms * 0.5f;
}

zelsp_dattorro_diffuser::~zelsp_dattorro_diffuser() = default;

float zelsp_dattorro_diffuser::samples_to_ms(int samples) const noexcept
{
    return static_cast<float>(samples) / sample_rate * 1000.0f;
}

float zelsp_dattorro_diffuser::process(float x)
{
    const float delayed = buffer[index];
    // Denormals are flushed before being stored, so a decaying tail recirculating through the ring
    // does not slow the loop.
    const float v = zelsp_flush_denormal(x - delayed * coefficient);
    buffer[index] = v;
    index = zelsp_advance(index, length);
    return v * coefficient + delayed;
}

float zelsp_dattorro_diffuser::process_taps(float in, float* taps)
{
    // Taps read before v is written: a tap at `index` returns the delayed sample.
    const float delayed = buffer[index];
    taps[0] = buffer[tap1_index];
    taps[1] = buffer[tap2_index];
    const float v = zelsp_flush_denormal(in - delayed * coefficient);
    buffer[index] = v;
    index = zelsp_advance(index, length);
    tap1_index = zelsp_advance(tap1_index, length);
    tap2_index = zelsp_advance(tap2_index, length);
    return v * coefficient + delayed;
}

void zelsp_dattorro_diffuser::set_length_samples(int samples)
{
    // Outside 1..capacity the old length stays; the index is reset only if it lies past the new
    // length, and the ring's contents are kept.
    if (!length_fits(samples))
        return;
    length = samples;
    length_ms = samples_to_ms(samples);
    if (index >= samples)
        index = 0;
}

void zelsp_dattorro_diffuser::set_length(float samples)
{
    set_length_samples(zelsp_round_half_up(samples));
}

void zelsp_dattorro_diffuser::set_length_ms(float ms)
{
    // Stored before the check, so a length refused at this rate is retried by a later
    // set_sample_rate.
    length_ms = ms;
    set_length_samples(zelsp_round_half_up(ms * samples_per_ms));
}

void zelsp_dattorro_diffuser::set_capacity(int samples)
{
    if (samples == capacity || samples < 1)
        return;
    // Allocation uses nothrow; on failure the old buffer and capacity stay unchanged.
    float* fresh = new (std::nothrow) float[static_cast<std::size_t>(samples)]();
    if (fresh == nullptr)
        return;
    buffer.reset(fresh);
    capacity = samples;
    index = 0;
    if (length > capacity)
        length = capacity;
    tap1_index = zelsp_wrap_index(tap1_index, length);
    tap2_index = zelsp_wrap_index(tap2_index, length);
}

void zelsp_dattorro_diffuser::set_coefficient(float g)
{
    coefficient = g;
}

void zelsp_dattorro_diffuser::place_tap(int& tap_index, float& tap_ms, int samples)
{
    // Taps must lie within 0..length-1. The tap sits `samples` behind the write index, wrapping:
    // index 10, samples 30 and length 200 give position 180, which then advances with index and
    // reads v from `samples` steps ago.
    if (samples < 0 || samples >= length)
        return;
    int position = index - samples;
    if (position < 0)
        position += length;
    tap_index = position;
    tap_ms = samples_to_ms(samples);
}

void zelsp_dattorro_diffuser::set_tap1_samples(int samples)
{
    place_tap(tap1_index, tap1_ms, samples);
}

void zelsp_dattorro_diffuser::set_tap2_samples(int samples)
{
    place_tap(tap2_index, tap2_ms, samples);
}

void zelsp_dattorro_diffuser::set_tap1_ms(float ms)
{
    tap1_ms = ms;
    set_tap1_samples(zelsp_round_half_up(ms * samples_per_ms));
}

void zelsp_dattorro_diffuser::set_tap2_ms(float ms)
{
    tap2_ms = ms;
    set_tap2_samples(zelsp_round_half_up(ms * samples_per_ms));
}

void zelsp_dattorro_diffuser::set_sample_rate(float rate)
{
    // The rate is stored first so samples_per_ms is current; set_capacity with the same capacity
    // returns at once, so the ring is not cleared; the length is replayed before the taps because
    // taps are checked against it.
    store_rate(rate);
    set_capacity(capacity);
    set_length_ms(length_ms);
    set_tap1_ms(tap1_ms);
    set_tap2_ms(tap2_ms);
}
