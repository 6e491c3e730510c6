// First-order allpass on a tan-warped coefficient, t = tan(pi f / fs):
//   c = (t - 1) / (t + 1),  H(z) = (c + z^-1) / (1 + c z^-1)
// Unit gain everywhere; the phase passes -90 degrees at f.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_tan_coefficient : public zelsp_filter
{
public:
    zelsp_filter_tan_coefficient() noexcept; // 1000 Hz, 44100 Hz

    void reset() override; // s1 = 0
    // Stores the rate and pi_over_rate, then recomputes; the history stays.
    void set_sample_rate(float rate) override;
    float process(float x) override;
    void compute_coefficients() override;

    // Virtual slot 13: stores `amount` when it changed, then recomputes. A
    // setting for owners; nothing in the library reads it.
    virtual void set_amount(float value);

    float amount = 0.0f;
    float pi_over_rate = 0.0f; // pi / fs, in double then rounded
    float coefficient = 0.0f;  // (t - 1) / (t + 1)
    float s1 = 0.0f;           // transposed-form state

private:
    void store_pi_over_rate() noexcept;
};
