#include "zelsp_filter_rbj_low_shelf.h"

#include <cmath>

zelsp_filter_rbj_low_shelf::zelsp_filter_rbj_low_shelf() noexcept
{
    zelsp_filter_rbj_low_shelf::compute_coefficients();
}

void zelsp_filter_rbj_low_shelf::compute_coefficients()
{
    compute_shelf_terms();
    // A slope too steep for the gain has no real root (poles on or past the
    // unit circle), a slope of 0 an infinite one: the previous response stays
    // instead of NaN coefficients.
    if (!(shelf_root > 0.0f) || !std::isfinite(shelf_root))
        return;
    const float a = shelf_gain;
    const float ap1 = a + 1.0f;
    const float am1 = a - 1.0f;
    const float cw = cos_w0;
    const float r = shelf_root * sin_w0; // 2 sqrt(A) alpha
    const float a0 = (ap1 + am1 * cw) + r;
    const float inv = 1.0f / a0;
    b0 = (a * ((ap1 - am1 * cw) + r)) * inv;
    b1 = ((a + a) * (am1 - ap1 * cw)) * inv;
    b2 = (a * ((ap1 - am1 * cw) - r)) * inv;
    a1 = (-2.0f * (ap1 * cw + am1)) * inv;
    a2 = ((ap1 + am1 * cw) - r) * inv;
}

void zelsp_filter_rbj_low_shelf::set_gain(float db)
{
    gain_db = db;
    compute_coefficients();
}

void zelsp_filter_rbj_low_shelf::set_slope(float slope)
{
    shelf_slope = slope;
    compute_coefficients();
}
