/*
 * Recomputes omega and k, then the low-pass coefficients from them; at 1000 Hz and 44100 Hz, b0 =
 * b1 ≈ 0.0666 and a1 ≈ -0.8668.
 */
#include "zelsp_filter_bilinear_low_pass.h"

zelsp_filter_bilinear_low_pass::zelsp_filter_bilinear_low_pass() noexcept
{
    zelsp_filter_bilinear_low_pass::compute_coefficients();
}

void zelsp_filter_bilinear_low_pass::compute_coefficients()
{
    zelsp_filter_bilinear::compute_coefficients();
    const double sum = bilinear_k + omega;
    b0 = omega / sum;
    b1 = b0;
    a1 = (omega - bilinear_k) / sum;
}
