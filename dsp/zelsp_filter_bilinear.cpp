/*
 * Shared first-order step and pre-warp: compute_coefficients fills omega and bilinear_k,
 * subclasses turn them into b0, b1 and a1, and set_bypass switches between those and a wire.
 */
#include "zelsp_filter_bilinear.h"

#include <cmath>

zelsp_filter_bilinear::zelsp_filter_bilinear() noexcept
{
    frequency = 1000.0f;
}

void zelsp_filter_bilinear::reset()
{
    x1 = 0.0f;
    x2 = 0.0f;
    y1 = 0.0f;
    y2 = 0.0f;
}

float zelsp_filter_bilinear::process(float x)
{
    // The sum runs in double and is rounded to float once.
    const double acc = ((b1 * static_cast<double>(x1) + b0 * static_cast<double>(x))
                        + b2 * static_cast<double>(x2))
                       - a1 * static_cast<double>(y1) - a2 * static_cast<double>(y2);
    const float y = static_cast<float>(acc);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void zelsp_filter_bilinear::compute_coefficients()
{
    const double pi = 3.141592653589793;
    const double f = frequency;
    omega = f * (2.0 * pi);
    // Example: 1000 Hz at 44100 Hz gives omega ≈ 6283 and k ≈ 88046, just under 2 fs.
    bilinear_k = omega / std::tan(f * pi / static_cast<double>(sample_rate));
}

void zelsp_filter_bilinear::set_bypass(bool on)
{
    if (!on) {
        // The call is virtual, so each subclass restores its own coefficients; the history is
        // kept.
        compute_coefficients();
        return;
    }
    b0 = 1.0;
    b1 = 0.0;
    a1 = 0.0;
}
