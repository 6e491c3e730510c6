/*
 * Recomputing sets only a1 from omega and k, and leaves b0 and b1 to the owner.
 */
#include "zelsp_filter_bilinear_pole.h"

zelsp_filter_bilinear_pole::zelsp_filter_bilinear_pole() noexcept
{
    zelsp_filter_bilinear_pole::compute_coefficients();
}

void zelsp_filter_bilinear_pole::compute_coefficients()
{
    zelsp_filter_bilinear::compute_coefficients();
    a1 = (omega - bilinear_k) / (bilinear_k + omega);
}
