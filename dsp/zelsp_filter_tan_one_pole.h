// One-pole low-pass on tan-warped terms, t = tan(pi f T), in the
// trapezoidal (zero-delay) form: v = (x - s) t / (t + 1), y = v + s,
// s = y + v. Unity at 0 Hz, -3 dB at f, 0 at fs / 2. tan_coefficient,
// (t - 1) / (t + 1), is the matching first-order allpass coefficient; it and
// `resonance` are kept for owners, the step reads neither.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_tan_one_pole : public zelsp_filter
{
public:
    zelsp_filter_tan_one_pole() noexcept; // 1000 Hz, resonance 0, 44100 Hz

    void reset() override; // state1 to state5 = 0
    float process(float x) override;
    void compute_coefficients() override;
    void set_frequency(float hz) override;      // stores and recomputes every time
    void set_resonance(float amount) override;  // q = resonance = 2.5 amount; no recompute

    float tan_coefficient = 0.0f; // (t - 1) / (t + 1)
    float tan_ratio = 0.0f;       // t / (t + 1)
    float resonance = 0.0f;
    float state1 = 0.0f; // the integrator; state2 to state5 are spare
    float state2 = 0.0f;
    float state3 = 0.0f;
    float state4 = 0.0f;
    float state5 = 0.0f;
};
