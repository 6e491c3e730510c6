#include "zelsp_filter_hollin_low_pass.h"

#include <cmath>

zelsp_filter_hollin_low_pass::zelsp_filter_hollin_low_pass() noexcept
{
    zelsp_filter_hollin_low_pass::compute_coefficients();
}

void zelsp_filter_hollin_low_pass::compute_coefficients()
{
    // The shelves' corner mapping: the product in double, the exponential in single.
    const double pi = 3.141592653589793;
    const float e = std::exp(static_cast<float>(static_cast<double>(frequency) * -pi
                                                * static_cast<double>(sample_period)));
    a1 = e;
    b0 = (1.0f - e) / 1.12f;
    b1 = b0 * 0.12f;
}
