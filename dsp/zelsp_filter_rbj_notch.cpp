/*
 * Notch coefficients: the numerator 1 - 2 cos(w0) z^-1 + z^-2 over a0 = 1 + alpha puts both zeros
 * on the unit circle at w0.
 */
#include "zelsp_filter_rbj_notch.h"

zelsp_filter_rbj_notch::zelsp_filter_rbj_notch() noexcept
{
    zelsp_filter_rbj_notch::compute_coefficients();
}

void zelsp_filter_rbj_notch::compute_coefficients()
{
    zelsp_filter_rbj::compute_coefficients();
    const float g = 1.0f / (alpha + 1.0f);
    b0 = g;
    b1 = (cos_w0 * -2.0f) * g;
    b2 = g;
    a1 = (cos_w0 * -2.0f) * g;
    a2 = (1.0f - alpha) * g;
}
