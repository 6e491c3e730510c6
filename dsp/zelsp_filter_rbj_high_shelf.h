// RBJ-cookbook second-order high shelf: gain_db in dB, slope S (1 is the
// steepest slope without overshoot). A slope beyond the limit for the gain,
// where (A^2 + 1) / S - (A - 1)^2 is not positive, or S = 0, keeps the old
// coefficients.
#pragma once

#include "zelsp_filter_rbj.h"

class zelsp_filter_rbj_high_shelf : public zelsp_filter_rbj
{
public:
    zelsp_filter_rbj_high_shelf() noexcept; // 1000 Hz, 0 dB, S 1, 44100 Hz

    void compute_coefficients() override;

    // Virtual slots 14 and 15: store and recompute, even when unchanged.
    virtual void set_gain(float db);
    virtual void set_slope(float slope);
};
