#include "zelsp_delay.h"

#include "zelsp_numeric.h"

#include <cmath>
#include <new>

zelsp_delay::zelsp_delay()
    : zelsp_delay(4096)
{
}

zelsp_delay::zelsp_delay(int requested_capacity)
{
    // Throws std::bad_alloc when the buffer cannot be had: no half-built line.
    capacity = requested_capacity < 1 ? 1 : requested_capacity;
    buffer.reset(new float[static_cast<std::size_t>(capacity)]());
    last_index = capacity - 1;
    nominal_capacity = capacity;
    nominal_rate = sample_rate;
    delay_samples = capacity / 2;
    delay_ms = static_cast<float>(delay_samples) / samples_per_ms;
    write_index = delay_samples;
    read_index = 0;
}

zelsp_delay::~zelsp_delay() = default;

void zelsp_delay::reset()
{
    for (int i = 0; i < capacity; ++i)
        buffer[i] = 0.0f;
    // delay_samples may equal the capacity (the delay 0): fold it back in.
    write_index = zelsp_wrap_index(delay_samples, capacity);
    read_index = 0;
}

bool zelsp_delay::rescale_for_rate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return false;
    store_rate(rate);
    const float scaled = static_cast<float>(nominal_capacity) * rate / nominal_rate + 4.0f;
    resize_buffer(zelsp_truncate(scaled + 0.5f));
    return true;
}

void zelsp_delay::set_sample_rate(float rate)
{
    if (rescale_for_rate(rate))
        set_delay_ms(delay_ms);
}

float zelsp_delay::process(float x)
{
    // Write first, so a delay of 0 returns the current input.
    buffer[write_index] = x;
    write_index = zelsp_advance(write_index, capacity);
    const float y = buffer[read_index];
    read_index = zelsp_advance(read_index, capacity);
    return y;
}

void zelsp_delay::set_buffer_size(int samples)
{
    resize_buffer(samples);
    if (capacity == samples) {
        nominal_capacity = samples;
        nominal_rate = sample_rate;
    }
}

void zelsp_delay::resize_buffer(int samples)
{
    // A size below 1 is treated like a failed reallocation: the old buffer stays.
    if (samples >= 1) {
        float* fresh = new (std::nothrow) float[static_cast<std::size_t>(samples)];
        if (fresh != nullptr) {
            buffer.reset(fresh);
            capacity = samples;
            last_index = samples - 1;
        }
    }
    if (delay_samples >= capacity)
        delay_samples = capacity - 1;
    reset();
}

void zelsp_delay::set_delay_samples(int samples)
{
    // Refused (the old delay stays) outside 0..capacity.
    if (samples < 0 || samples > capacity)
        return;
    delay_samples = samples;
    delay_ms = static_cast<float>(samples) / samples_per_ms;
    int w = read_index + samples;
    if (w >= capacity)
        w -= capacity;
    write_index = w;
}

void zelsp_delay::set_delay_ms(float ms)
{
    // A refused request leaves delay_ms holding it, so a later rate retries it.
    delay_ms = ms;
    set_delay_samples(zelsp_truncate(ms * samples_per_ms));
}
