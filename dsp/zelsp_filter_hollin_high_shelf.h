// First-order high shelf, H(z) = -k (1 - e_z z^-1) / (1 - a1 z^-1) with the
// gain at 0 Hz exactly 1; at 0 dB it passes its input.
#pragma once

#include "zelsp_filter_hollin_shelf.h"

class zelsp_filter_hollin_high_shelf : public zelsp_filter_hollin_shelf
{
public:
    zelsp_filter_hollin_high_shelf() noexcept; // 1000 Hz, 0 dB, 44100 Hz

    void compute_coefficients() override;
};
