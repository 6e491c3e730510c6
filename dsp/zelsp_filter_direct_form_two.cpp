#include "zelsp_filter_direct_form_two.h"

#include <cmath>

zelsp_filter_direct_form_two::zelsp_filter_direct_form_two() noexcept
{
    frequency = 1000.0f;
    q = 0.707f;
    zelsp_filter_direct_form_two::compute_coefficients();
}

void zelsp_filter_direct_form_two::reset()
{
    s1 = 0.0f;
    s2 = 0.0f;
}

float zelsp_filter_direct_form_two::process(float x)
{
    const float w = (c1 * s1 + c5 * x) + c2 * s2;
    const float y = (c4 * s1 + c3 * w) + s2;
    s2 = s1;
    s1 = w;
    return y;
}

void zelsp_filter_direct_form_two::compute_coefficients()
{
    // Poles at radius r = exp(-pi f / (q fs)), angle 2 pi f / fs; the
    // numerator is the denominator reversed, so |H| = 1.
    const float pi = 3.14159265f;
    const float a = frequency * pi / sample_rate;
    const float b = (a * -1.0f) / q;
    const float r2 = std::exp(b + b);
    const float two_r_cos = std::exp(b) * (2.0f * std::cos(a + a));
    c1 = two_r_cos;
    c2 = -r2;
    c3 = r2;
    c4 = -two_r_cos;
    c5 = 1.0f;
}
