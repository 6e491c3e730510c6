/*
 * One-pole low-pass whose coefficient comes from the cubic fit. The clamp is applied on each
 * sample, so tuning itself may hold values outside ±0.9999.
 */
#include "zelsp_filter_cubic_tuned.h"

zelsp_filter_cubic_tuned::zelsp_filter_cubic_tuned() noexcept
{
    frequency = 1000.0f;
    zelsp_filter_cubic_tuned::compute_coefficients();
}

void zelsp_filter_cubic_tuned::reset()
{
    x1 = 0.0f;
    y1 = 0.0f;
}

float zelsp_filter_cubic_tuned::process(float x)
{
    float k = tuning;
    if (k < -0.9999f)
        k = -0.9999f;
    else if (k > 0.9999f)
        k = 0.9999f;
    const float p = (k + 1.0f) * 0.5f;
    const float y = p * (x + x1) - k * y1;
    x1 = x;
    y1 = y;
    return y;
}

void zelsp_filter_cubic_tuned::compute_coefficients()
{
    const float x = (frequency + frequency) * sample_period;
    // Example: 1000 Hz at 44100 Hz gives x ≈ 0.0454 and tuning ≈ -0.859, so p ≈ 0.0704.
    tuning = ((x * x * x * -0.69346f) - x * x * 0.59515f) + x * 3.2937f - 1.0072f;
}

void zelsp_filter_cubic_tuned::set_frequency(float hz)
{
    frequency = hz;
    compute_coefficients();
    set_q(q);
}
