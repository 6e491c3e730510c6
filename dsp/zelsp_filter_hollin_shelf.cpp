/*
 * Shared shelf machinery: the dB gain becomes a linear factor that moves one corner away from the
 * set frequency, and each corner maps to a z-plane root. The constructor fixes b0 at -1 for the
 * subclasses.
 */
#include "zelsp_filter_hollin_shelf.h"

#include <cmath>

zelsp_filter_hollin_shelf::zelsp_filter_hollin_shelf() noexcept
{
    b0 = -1.0f;
}

float zelsp_filter_hollin_shelf::linear_gain() const noexcept
{
    return std::pow(10.0f, gain_db * 0.05f);
}

void zelsp_filter_hollin_shelf::low_corners(float& pole_hz, float& zero_hz) const noexcept
{
    const float a = linear_gain();
    // A cut raises the pole above f, while a boost or 0 dB raises the zero; for example, +6 dB at
    // 1000 Hz puts the zero near 1995 Hz.
    if (gain_db < 0.0f) {
        pole_hz = frequency / a;
        zero_hz = frequency;
    } else {
        pole_hz = frequency;
        zero_hz = frequency * a;
    }
}

float zelsp_filter_hollin_shelf::corner_to_z(float corner_hz) const noexcept
{
    const double pi = 3.141592653589793;
    const float exponent = static_cast<float>(static_cast<double>(corner_hz) * -pi
                                              * static_cast<double>(sample_period));
    return std::exp(exponent);
}

void zelsp_filter_hollin_shelf::compute_coefficients()
{
    float pole_hz;
    float zero_hz;
    low_corners(pole_hz, zero_hz);
    b1 = corner_to_z(zero_hz);
}

void zelsp_filter_hollin_shelf::set_gain(float db)
{
    gain_db = db;
    compute_coefficients();
}
