// Direct-form-II second-order step whose oldest internal value enters the
// output with weight 1:
//   w[n] = c5 x[n] + c1 w[n-1] + c2 w[n-2]
//   y[n] = c3 w[n] + c4 w[n-1] + w[n-2]
// H(z) = c5 (c3 + c4 z^-1 + z^-2) / (1 - c1 z^-1 - c2 z^-2). The coefficients
// are public; compute_coefficients makes the step the second-order allpass of
// frequency and q (mirrored numerator, c5 = 1).
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_direct_form_two : public zelsp_filter
{
public:
    zelsp_filter_direct_form_two() noexcept; // allpass, 1000 Hz, q 0.707, 44100 Hz

    void reset() override; // s1, s2 = 0
    float process(float x) override;
    void compute_coefficients() override;

    float c1 = 0.0f; // weight of w[n-1] in w
    float c2 = 0.0f; // weight of w[n-2] in w
    float c3 = 0.0f; // weight of w[n] in y
    float c4 = 0.0f; // weight of w[n-1] in y
    float c5 = 1.0f; // input gain
    float s1 = 0.0f; // w[n-1]
    float s2 = 0.0f; // w[n-2]
};
