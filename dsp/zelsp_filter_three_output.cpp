/*
 * State-variable filter: compute_coefficients derives g, k and a1 to a3 from frequency, q and
 * rate. process updates both integrators once, stores all three outputs, and returns the one
 * chosen by set_output_type through a member pointer.
 */
#include "zelsp_filter_three_output.h"

#include <cmath>

zelsp_filter_three_output::zelsp_filter_three_output() noexcept
{
    frequency = 1000.0f;
    q = 0.707f;
    zelsp_filter_three_output::compute_coefficients();
}

void zelsp_filter_three_output::reset()
{
    low_pass = 0.0f;
    high_pass = 0.0f;
    band_pass = 0.0f;
    ic1eq = 0.0f;
    ic2eq = 0.0f;
    v1 = 0.0f;
    v2 = 0.0f;
    v3 = 0.0f;
}

float zelsp_filter_three_output::process(float x)
{
    v3 = x - ic2eq;
    v1 = a1 * ic1eq + a2 * v3;
    v2 = (ic2eq + a2 * ic1eq) + a3 * v3;
    // Each integrator state becomes 2v minus its old value, the trapezoidal update that keeps the
    // loop free of a unit delay.
    ic1eq = (v1 + v1) - ic1eq;
    ic2eq = (v2 + v2) - ic2eq;
    low_pass = v2;
    band_pass = v1;
    high_pass = (x - k * v1) - v2;
    return this->*selected;
}

void zelsp_filter_three_output::compute_coefficients()
{
    const float pi = 3.14159265f;
    g = std::tan(frequency * pi / sample_rate);
    k = 1.0f / q;
    // For example, at f = fs / 4, g = 1, and with q 0.707, k is about 1.414, so a1 = 1 / 3.414,
    // about 0.293.
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void zelsp_filter_three_output::set_output_type(int type)
{
    switch (type) {
    case 0: selected = &zelsp_filter_three_output::low_pass; break;
    case 1: selected = &zelsp_filter_three_output::high_pass; break;
    case 2: selected = &zelsp_filter_three_output::band_pass; break;
    default: break;
    }
}
