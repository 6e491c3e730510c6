#include "zelsp_filter_ladder_four_pole.h"

#include <algorithm>

zelsp_filter_ladder_four_pole::zelsp_filter_ladder_four_pole() noexcept
{
    frequency = 1000.0f;
    q = 0.0f;
    zelsp_filter_ladder_four_pole::compute_coefficients();
}

void zelsp_filter_ladder_four_pole::reset()
{
    in1 = in2 = in3 = in4 = 0.0;
    out1 = out2 = out3 = out4 = 0.0;
}

float zelsp_filter_ladder_four_pole::process(float x)
{
    const double xd = x;
    double u = (xd - out4 * feedback) + (static_cast<double>(q) * 0.75 + 1.0) * xd;
    // Holds the stages' input within +-0.99 whatever the feedback; NaN also
    // ends at 0.99, so one bad sample cannot poison the state.
    if (u < -0.99)
        u = -0.99;
    else
        u = std::min(0.99, u);
    // cutoff^4 * 0.35013 brings the loop's gain at 0 Hz to 1.
    const double v = (denormal_offset + u) * (cutoff_pow4 * 0.35013);
    denormal_offset = -denormal_offset;

    out1 = (0.3 * in1 + v) + one_minus_cutoff * out1;
    in1 = v;
    out2 = (0.3 * in2 + out1) + one_minus_cutoff * out2;
    in2 = out1;
    out3 = (0.3 * in3 + out2) + one_minus_cutoff * out3;
    in3 = out2;
    out4 = (0.3 * in4 + out3) + one_minus_cutoff * out4;
    in4 = out3;
    return static_cast<float>(out4);
}

void zelsp_filter_ladder_four_pole::compute_coefficients()
{
    const double f = frequency;
    const double fc = (f + f) * static_cast<double>(sample_period);
    cutoff = fc * 1.16;
    one_minus_cutoff = 1.0 - cutoff;
    feedback = (1.0 - (cutoff * 0.15) * cutoff) * static_cast<double>(q);
    cutoff_pow4 = (cutoff * cutoff) * (cutoff * cutoff);
}

void zelsp_filter_ladder_four_pole::set_q(float value)
{
    // Compared after scaling: set_q(4) after set_q(10) must not be taken for
    // "unchanged" just because 4 is the stored q.
    const float scaled = value * 0.1f * 4.0f;
    if (scaled == q)
        return;
    q = scaled;
    feedback = (1.0 - cutoff * static_cast<double>(0.15f) * cutoff) * static_cast<double>(q);
}
