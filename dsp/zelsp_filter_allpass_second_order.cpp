/*
 * Runs the allpass as a direct-form-II step on w, with s1 and s2 holding its two previous values.
 */
#include "zelsp_filter_allpass_second_order.h"

#include <cmath>

zelsp_filter_allpass_second_order::zelsp_filter_allpass_second_order() noexcept
{
    frequency = 1000.0f;
    q = 0.707f;
    zelsp_filter_allpass_second_order::compute_coefficients();
}

void zelsp_filter_allpass_second_order::reset()
{
    s1 = 0.0f;
    s2 = 0.0f;
}

float zelsp_filter_allpass_second_order::process(float x)
{
    const float w = (c1 * s1 + x) - c2 * s2;
    const float y = (c2 * w - c1 * s1) + s2;
    s2 = s1;
    s1 = w;
    return y;
}

void zelsp_filter_allpass_second_order::compute_coefficients()
{
    const float pi = 3.14159265f;
    const float a = frequency * pi / sample_rate;
    const float b = (a * -1.0f) / q;
    // At 1000 Hz, q 0.707 and 44100 Hz: a ≈ 0.0712, b ≈ -0.101, c1 ≈ 1.790, c2 ≈ 0.818.
    c1 = std::exp(b) * (2.0f * std::cos(a + a));
    c2 = std::exp(b + b);
}
