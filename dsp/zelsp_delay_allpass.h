// Fractional delay read through a first-order allpass interpolator whose
// coefficient is `weight` (1 - fraction). Reads before it writes.
#pragma once

#include "zelsp_delay_interp.h"

class zelsp_delay_allpass : public zelsp_delay_interp
{
public:
    zelsp_delay_allpass(); // capacity 4096 samples

    float process(float x) override;

    float allpass_state = 0.0f; // previous output
};
