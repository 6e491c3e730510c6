/*
 * Band-pass biquad in the cookbook form with b1 = 0. compute_coefficients derives w0 and its
 * cosine from frequency and rate, and set_q reuses them, so only sin(w0) and the divisions run
 * again.
 */
#include "zelsp_filter_band_pass.h"

#include "zelsp_numeric.h"

#include <cmath>

zelsp_filter_band_pass::zelsp_filter_band_pass() noexcept
{
    frequency = 1000.0f;
    q = 0.01f;
    zelsp_filter_band_pass::compute_coefficients();
}

void zelsp_filter_band_pass::reset()
{
    x1 = 0.0f;
    x2 = 0.0f;
    y1 = 0.0f;
    y2 = 0.0f;
}

float zelsp_filter_band_pass::process(float x)
{
    // No x[n-1] term: b1 is 0 for a band-pass.
    const float y = ((b0 * x + b2 * x2) - a2 * y2) - a1 * y1;
    x2 = x1;
    x1 = x;
    // y1 passes through zelsp_flush_denormal on its way to y2; y is returned and kept as computed.
    y2 = zelsp_flush_denormal(y1);
    y1 = y;
    return y;
}

void zelsp_filter_band_pass::compute_coefficients()
{
    const double two_pi = 6.283185307179586;
    w0 = static_cast<float>(two_pi * static_cast<double>(frequency)
                            / static_cast<double>(sample_rate));
    cos_w0 = std::cos(w0);
    compute_from_w0();
}

void zelsp_filter_band_pass::set_q(float new_q)
{
    if (new_q == q)
        return;
    q = new_q;
    compute_from_w0();
}

void zelsp_filter_band_pass::compute_from_w0() noexcept
{
    const float s = std::sin(w0);
    // Example: q 0.01 gives alpha = sin(w0) / 2, the cookbook's Q 1; q 0.1 gives sin(w0) / 11.
    alpha = s / ((q + 0.01f) / 0.01f);
    const float a0 = alpha + 1.0f;
    a1 = (cos_w0 * -2.0f) / a0;
    a2 = (1.0f - alpha) / a0;
    b0 = alpha / a0;
    b2 = -alpha / a0;
}
