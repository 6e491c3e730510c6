/*
 * First-order allpass whose coefficient comes from tan(pi f / fs). The cached pi / fs must be
 * refreshed before recomputing when the rate changes, and set_sample_rate does both in that order.
 */
#include "zelsp_filter_tan_coefficient.h"

#include <cmath>

zelsp_filter_tan_coefficient::zelsp_filter_tan_coefficient() noexcept
{
    frequency = 1000.0f;
    store_pi_over_rate();
    zelsp_filter_tan_coefficient::compute_coefficients();
}

void zelsp_filter_tan_coefficient::store_pi_over_rate() noexcept
{
    pi_over_rate = static_cast<float>(3.141592653589793 / static_cast<double>(sample_rate));
}

void zelsp_filter_tan_coefficient::reset()
{
    s1 = 0.0f;
}

void zelsp_filter_tan_coefficient::set_sample_rate(float rate)
{
    store_rate(rate);
    store_pi_over_rate();
    compute_coefficients();
}

float zelsp_filter_tan_coefficient::process(float x)
{
    // Transposed form: s1 carries x - c y into the next output; at f = fs / 4, t = 1 and c = 0, so
    // the filter becomes a one-sample delay.
    const float y = coefficient * x + s1;
    s1 = x - coefficient * y;
    return y;
}

void zelsp_filter_tan_coefficient::compute_coefficients()
{
    const float t = std::tan(pi_over_rate * frequency);
    coefficient = (t - 1.0f) / (t + 1.0f);
}

void zelsp_filter_tan_coefficient::set_amount(float value)
{
    if (value == amount)
        return;
    amount = value;
    compute_coefficients();
}
