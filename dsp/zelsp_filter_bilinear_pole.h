// The low-pass's pole alone: a1 follows the frequency, b0 and b1 are the
// owner's (1 and 0 from construction, a plain one-pole recursion
// y[n] = x[n] - a1 y[n-1]).
#pragma once

#include "zelsp_filter_bilinear.h"

class zelsp_filter_bilinear_pole : public zelsp_filter_bilinear
{
public:
    zelsp_filter_bilinear_pole() noexcept; // 1000 Hz, 44100 Hz

    void compute_coefficients() override; // a1 only
};
