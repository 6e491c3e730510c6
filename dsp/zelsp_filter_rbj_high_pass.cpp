/*
 * High-pass coefficients from the base's intermediates, scaled by g = 1 / (1 + alpha); the base
 * runs first so that alpha and cos_w0 are current.
 */
#include "zelsp_filter_rbj_high_pass.h"

zelsp_filter_rbj_high_pass::zelsp_filter_rbj_high_pass() noexcept
{
    zelsp_filter_rbj_high_pass::compute_coefficients();
}

void zelsp_filter_rbj_high_pass::compute_coefficients()
{
    zelsp_filter_rbj::compute_coefficients();
    const float g = 1.0f / (alpha + 1.0f);
    b0 = ((cos_w0 + 1.0f) * 0.5f) * g;
    b1 = (-1.0f - cos_w0) * g;
    b2 = b0;
    a1 = (cos_w0 * -2.0f) * g;
    a2 = (1.0f - alpha) * g;
}
