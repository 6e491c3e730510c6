/*
 * Band-pass coefficients built on the base's w0, cos_w0 and alpha, with every term divided by a0 =
 * 1 + alpha; b1 is zero and b2 = -b0.
 */
#include "zelsp_filter_rbj_band_pass.h"

zelsp_filter_rbj_band_pass::zelsp_filter_rbj_band_pass() noexcept
{
    zelsp_filter_rbj_band_pass::compute_coefficients();
}

void zelsp_filter_rbj_band_pass::compute_coefficients()
{
    zelsp_filter_rbj::compute_coefficients();
    const float g = 1.0f / (alpha + 1.0f);
    b0 = alpha * g;
    b1 = 0.0f;
    b2 = -alpha * g;
    a1 = (cos_w0 * -2.0f) * g;
    a2 = (1.0f - alpha) * g;
}
