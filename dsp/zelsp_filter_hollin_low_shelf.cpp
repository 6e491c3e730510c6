/*
 * Turns the gain into a pole and a zero corner, maps each into z, and keeps the -1 b0 the shelf
 * base sets.
 */
#include "zelsp_filter_hollin_low_shelf.h"

zelsp_filter_hollin_low_shelf::zelsp_filter_hollin_low_shelf() noexcept
{
    zelsp_filter_hollin_low_shelf::compute_coefficients();
}

void zelsp_filter_hollin_low_shelf::compute_coefficients()
{
    float pole_hz;
    float zero_hz;
    low_corners(pole_hz, zero_hz);
    b1 = corner_to_z(zero_hz);
    a1 = corner_to_z(pole_hz);
    // b0 stays -1 from construction.
}
