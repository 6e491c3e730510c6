// Base of the first-order filters designed by the bilinear transform with
// pre-warping: omega = 2 pi f and k = omega / tan(pi f / fs), so the analog
// corner lands exactly on f. Double-precision coefficients, float history:
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_bilinear : public zelsp_filter
{
public:
    void reset() override; // x1, x2, y1, y2 = 0; the coefficients stay
    float process(float x) override;
    void compute_coefficients() override; // omega and bilinear_k only
    // On: b0 = 1, b1 = a1 = 0 (b2, a2 and the history stay). Off: recompute,
    // without a reset.
    void set_bypass(bool on) override;

    double b0 = 1.0; // a bare base is a wire
    double b1 = 0.0;
    double b2 = 0.0; // 0 in the first-order classes
    double a1 = 0.0;
    double a2 = 0.0; // 0 in the first-order classes
    double omega = 0.0;      // rad/s, 2 pi f
    double bilinear_k = 0.0; // omega / tan(pi f / fs)
    float y1 = 0.0f;
    float y2 = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;

protected:
    zelsp_filter_bilinear() noexcept; // 1000 Hz, 44100 Hz; computes nothing
};
