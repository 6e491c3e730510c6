// First-order filter, one pole and one zero:
//   y[n] = b0 x[n] + b1 x[n-1] + a1 y[n-1]   (a1 is added, not subtracted)
// The coefficient rule belongs to the subclasses.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_hollin : public zelsp_filter
{
public:
    void reset() override;           // x1, y1 = 0
    float process(float x) override; // first-order step
    void compute_coefficients() override = 0;

    float a1 = 1.0f;
    float b0 = 1.0f;
    float b1 = 1.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

protected:
    zelsp_filter_hollin() noexcept; // 1000 Hz
};
