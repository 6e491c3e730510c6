// Second-order allpass: poles at radius exp(-pi f / (q fs)) and angle 2 pi f / fs,
//   H(z) = (c2 - c1 z^-1 + z^-2) / (1 - c1 z^-1 + c2 z^-2), unit gain everywhere.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_allpass_second_order : public zelsp_filter
{
public:
    zelsp_filter_allpass_second_order() noexcept; // 1000 Hz, q 0.707, 44100 Hz

    void reset() override; // s1, s2 = 0
    float process(float x) override;
    void compute_coefficients() override;

    float c1 = 0.0f; // 2 r cos(theta)
    float c2 = 0.0f; // r^2
    float s1 = 0.0f; // w[n-1]
    float s2 = 0.0f; // w[n-2]
};
