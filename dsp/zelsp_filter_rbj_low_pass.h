// RBJ-cookbook second-order low-pass.
#pragma once

#include "zelsp_filter_rbj.h"

class zelsp_filter_rbj_low_pass : public zelsp_filter_rbj
{
public:
    zelsp_filter_rbj_low_pass() noexcept; // 1000 Hz, q 0.707, 44100 Hz

    void compute_coefficients() override;
};
