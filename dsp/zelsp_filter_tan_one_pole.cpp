/*
 * One-pole trapezoidal low-pass. compute_coefficients turns frequency into tan_ratio, which
 * process reads every sample, and also fills tan_coefficient for owners.
 */
#include "zelsp_filter_tan_one_pole.h"

#include <cmath>

zelsp_filter_tan_one_pole::zelsp_filter_tan_one_pole() noexcept
{
    frequency = 1000.0f;
    zelsp_filter_tan_one_pole::compute_coefficients();
}

void zelsp_filter_tan_one_pole::reset()
{
    state1 = 0.0f;
    state2 = 0.0f;
    state3 = 0.0f;
    state4 = 0.0f;
    state5 = 0.0f;
}

float zelsp_filter_tan_one_pole::process(float x)
{
    const float v = (x - state1) * tan_ratio;
    const float y = v + state1;
    // The state becomes y + v, the trapezoidal integrator update; for a constant input x, v falls
    // to 0, so the state settles at x and y equals x.
    state1 = y + v;
    return y;
}

void zelsp_filter_tan_one_pole::compute_coefficients()
{
    const float pi = 3.14159265f;
    const float t = std::tan(frequency * pi * sample_period);
    tan_ratio = t / (t + 1.0f);
    tan_coefficient = (t - 1.0f) / (t + 1.0f);
}

void zelsp_filter_tan_one_pole::set_frequency(float hz)
{
    frequency = hz;
    compute_coefficients();
}

void zelsp_filter_tan_one_pole::set_resonance(float amount)
{
    resonance = amount * 2.5f;
    q = resonance;
}
