// RBJ-cookbook second-order notch: unity gain away from the centre, zero at it.
#pragma once

#include "zelsp_filter_rbj.h"

class zelsp_filter_rbj_notch : public zelsp_filter_rbj
{
public:
    zelsp_filter_rbj_notch() noexcept; // 1000 Hz, q 0.707, 44100 Hz

    void compute_coefficients() override;
};
