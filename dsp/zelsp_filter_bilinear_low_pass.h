// First-order low-pass omega / (s + omega) by the pre-warped bilinear transform:
//   H(z) = b0 (1 + z^-1) / (1 + a1 z^-1); unity at 0 Hz, -3 dB at f, 0 at fs / 2.
#pragma once

#include "zelsp_filter_bilinear.h"

class zelsp_filter_bilinear_low_pass : public zelsp_filter_bilinear
{
public:
    zelsp_filter_bilinear_low_pass() noexcept; // 1000 Hz, 44100 Hz

    void compute_coefficients() override;
};
