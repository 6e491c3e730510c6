#include "zelsp_filter_hollin_high_shelf.h"

zelsp_filter_hollin_high_shelf::zelsp_filter_hollin_high_shelf() noexcept
{
    zelsp_filter_hollin_high_shelf::compute_coefficients();
}

void zelsp_filter_hollin_high_shelf::compute_coefficients()
{
    // 0 dB counts as a cut here, unlike the low shelf; both give fp = fz = f.
    const float a = linear_gain();
    float pole_hz = frequency;
    float zero_hz = frequency;
    if (gain_db > 0.0f)
        pole_hz = frequency * a;
    else
        zero_hz = frequency / a;

    const float e_z = corner_to_z(zero_hz);
    a1 = corner_to_z(pole_hz);
    const float k = (1.0f - a1) / (e_z - 1.0f);
    b0 = k * -1.0f;
    b1 = k * e_z;
}
