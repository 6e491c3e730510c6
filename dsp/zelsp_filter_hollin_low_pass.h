// One-pole low-pass with a small zero term, e = exp(-pi f T):
//   y[n] = b0 x[n] + 0.12 b0 x[n-1] + e y[n-1],  b0 = (1 - e) / 1.12
// Unity gain at 0 Hz.
#pragma once

#include "zelsp_filter_hollin.h"

class zelsp_filter_hollin_low_pass : public zelsp_filter_hollin
{
public:
    zelsp_filter_hollin_low_pass() noexcept; // 1000 Hz, 44100 Hz

    void compute_coefficients() override;
};
