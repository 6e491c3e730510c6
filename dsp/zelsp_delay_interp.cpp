/*
 * Places the read position for a fractional delay, then reads two neighbouring ring slots, giving
 * the newer weight and the older 1 - weight. set_delay_ms passes milliseconds straight to
 * set_delay_fractional, so the fraction survives.
 */
#include "zelsp_delay_interp.h"

#include "zelsp_numeric.h"

zelsp_delay_interp::zelsp_delay_interp() = default;

void zelsp_delay_interp::set_delay_fractional(float d)
{
    // Largest delay kept exact in single precision; beyond it only the ring
    // position matters, and this keeps the int conversions defined.
    const float longest = 16777216.0f;
    // NaN fails this test and is treated as 0.
    if (!(d >= 0.0f))
        d = 0.0f;
    else if (d > longest)
        d = longest;
    if (d < 1.0f)
        d = d + 1.0f;

    const int whole = static_cast<int>(d);
    delay_samples = whole;
    const float fraction = d - static_cast<float>(whole);
    weight = 1.0f - fraction;
    // Example: d 2.25 at write_index 10 gives whole 2, weight 0.75 and read_index 7, so the next
    // process returns 0.75 x(n-2) + 0.25 x(n-3).
    const float position = static_cast<float>(write_index) - static_cast<float>(whole + 1);
    read_index = zelsp_wrap_index(static_cast<int>(position), capacity);
}

void zelsp_delay_interp::set_delay_ms(float ms)
{
    delay_ms = ms;
    set_delay_fractional(ms * samples_per_ms);
}

float zelsp_delay_interp::process(float x)
{
    buffer[write_index] = x;
    write_index = zelsp_advance(write_index, capacity);
    const float older = (1.0f - weight) * buffer[read_index];
    read_index = zelsp_advance(read_index, capacity);
    const float y = weight * buffer[read_index] + older;
    last_output = y;
    return y;
}
