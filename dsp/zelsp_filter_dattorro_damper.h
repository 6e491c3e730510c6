// One-pole damping low-pass of the plate tank:
//   y[n] = (1 - damping) x[n] + damping y[n-1]
// The owner writes `damping` directly; reset and the rate leave y1 alone so
// the tank's memory survives.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_dattorro_damper : public zelsp_filter
{
public:
    zelsp_filter_dattorro_damper() noexcept = default;

    float process(float x) override;

    float damping = 0.0005f; // 0 <= damping < 1 in use; 0 is a wire
    float y1 = 0.0f;
};
