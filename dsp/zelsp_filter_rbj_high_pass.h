// RBJ-cookbook second-order high-pass.
#pragma once

#include "zelsp_filter_rbj.h"

class zelsp_filter_rbj_high_pass : public zelsp_filter_rbj
{
public:
    zelsp_filter_rbj_high_pass() noexcept; // 1000 Hz, q 0.707, 44100 Hz

    void compute_coefficients() override;
};
