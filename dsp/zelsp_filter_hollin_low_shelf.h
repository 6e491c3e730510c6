// First-order low shelf, H(z) = (-1 + b1 z^-1) / (1 - a1 z^-1).
// Its output is polarity-inverted at every setting: the gain at 0 Hz is
// -(1 - b1) / (1 - a1), near Nyquist -(1 + b1) / (1 + a1).
#pragma once

#include "zelsp_filter_hollin_shelf.h"

class zelsp_filter_hollin_low_shelf : public zelsp_filter_hollin_shelf
{
public:
    zelsp_filter_hollin_low_shelf() noexcept; // 1000 Hz, 0 dB, 44100 Hz

    void compute_coefficients() override;
};
