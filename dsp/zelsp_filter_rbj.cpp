#include "zelsp_filter_rbj.h"

#include <cmath>

zelsp_filter_rbj::zelsp_filter_rbj() noexcept
{
    frequency = 1000.0f;
    q = 0.707f;
}

void zelsp_filter_rbj::reset()
{
    x1 = 0.0f;
    x2 = 0.0f;
    y1 = 0.0f;
    y2 = 0.0f;
}

float zelsp_filter_rbj::process(float x)
{
    const float y = ((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    // The offset rides on y[n-2] only, never on the returned sample.
    y2 = y1 + denormal_offset;
    y1 = y;
    denormal_offset = -denormal_offset;
    return y;
}

float zelsp_filter_rbj::process_no_offset(float x)
{
    const float y = ((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void zelsp_filter_rbj::set_bypass(bool on)
{
    if (on) {
        b0 = 1.0f;
        b1 = 0.0f;
        b2 = 0.0f;
        a1 = 0.0f;
        a2 = 0.0f;
        return;
    }
    reset();
    compute_coefficients();
}

void zelsp_filter_rbj::set_resonance(float amount)
{
    set_q(amount * 10.0f + 1.0f);
}

void zelsp_filter_rbj::compute_coefficients()
{
    const double two_pi = 6.283185307179586;
    w0 = static_cast<float>(two_pi * static_cast<double>(frequency)
                            / static_cast<double>(sample_rate));
    cos_w0 = std::cos(w0);
    sin_w0 = std::sin(w0);
    // sinh(1 / 2q) * sin(w0) rather than the cookbook's sin(w0) / 2q: gives a
    // slightly wider bandwidth (q 0.707 acts like about 0.651).
    alpha = std::sinh(1.0f / (q + q)) * sin_w0;
}

void zelsp_filter_rbj::compute_shelf_terms() noexcept
{
    const float a = std::pow(10.0f, gain_db / 40.0f);
    shelf_gain = a;
    const double two_pi = 6.283185307179586;
    w0 = static_cast<float>(two_pi * static_cast<double>(frequency)
                            / static_cast<double>(sample_rate));
    cos_w0 = std::cos(w0);
    sin_w0 = std::sin(w0);
    // The cookbook's 2 sqrt(A) alpha without sin(w0): sqrt((A^2 + 1) / S - (A - 1)^2).
    shelf_root = std::sqrt((a * a + 1.0f) / shelf_slope - (a - 1.0f) * (a - 1.0f));
}
