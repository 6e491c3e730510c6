/*
 * One biquad that picks a low-pass, high-pass or band-pass numerator by mode, sharing the base
 * intermediates and the common denominator terms a1 and a2.
 */
#include "zelsp_filter_rbj_multimode.h"

zelsp_filter_rbj_multimode::zelsp_filter_rbj_multimode() noexcept
{
    zelsp_filter_rbj_multimode::compute_coefficients();
}

void zelsp_filter_rbj_multimode::compute_coefficients()
{
    zelsp_filter_rbj::compute_coefficients();
    const float g = 1.0f / (alpha + 1.0f);
    // Each mode rounds exactly as its single-mode class does.
    switch (mode) {
    case 0:
        b0 = ((1.0f - cos_w0) * 0.5f) * g;
        b1 = (1.0f - cos_w0) * g;
        b2 = b0;
        break;
    case 1:
        b0 = ((cos_w0 + 1.0f) * 0.5f) * g;
        b1 = (-1.0f - cos_w0) * g;
        b2 = b0;
        break;
    case 2:
        b0 = alpha * g;
        b1 = 0.0f;
        b2 = -alpha * g;
        break;
    default:
        // An unknown mode leaves all five coefficients as they were, so the previous response
        // keeps playing.
        return;
    }
    a1 = (cos_w0 * -2.0f) * g;
    a2 = (1.0f - alpha) * g;
}

void zelsp_filter_rbj_multimode::set_mode(int new_mode)
{
    // An unchanged mode returns here, so its history is never cleared for nothing.
    if (new_mode == mode)
        return;
    mode = new_mode;
    // The old response's history would click through the new coefficients.
    x1 = 0.0f;
    x2 = 0.0f;
    y1 = 0.0f;
    y2 = 0.0f;
    compute_coefficients();
}
