// One-pole low-pass tuned by a cubic in the normalised frequency x = 2 f T:
//   k = -0.69346 x^3 - 0.59515 x^2 + 3.2937 x - 1.0072   (`tuning`, -1 .. 1)
//   y[n] = p (x[n] + x[n-1]) - k y[n-1],  p = (k + 1) / 2
// Unity at 0 Hz, 0 at fs / 2. Near 0 Hz and above fs / 2 the cubic leaves
// -1..1; the step holds k within +-0.9999 so the pole stays inside the unit
// circle.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_cubic_tuned : public zelsp_filter
{
public:
    zelsp_filter_cubic_tuned() noexcept; // 1000 Hz, 44100 Hz

    void reset() override; // x1, y1 = 0
    float process(float x) override;
    // The tuning for the stored frequency, so a new rate retunes it.
    void compute_coefficients() override;
    // Stores the frequency and tuning every time, then set_q with the stored q.
    void set_frequency(float hz) override;

    float tuning = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};
