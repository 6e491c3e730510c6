// State-variable filter in the trapezoidal (zero-delay) form with low-pass,
// high-pass and band-pass outputs computed together; process returns the
// selected one. g = tan(pi f / fs), k = 1 / q; the band-pass peaks at q.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_three_output : public zelsp_filter
{
public:
    zelsp_filter_three_output() noexcept; // low-pass, 1000 Hz, q 0.707, 44100 Hz

    void reset() override; // the three outputs and five state values = 0
    float process(float x) override;
    void compute_coefficients() override;

    // Virtual slot 13: 0 low-pass, 1 high-pass, 2 band-pass (the multimode
    // biquad's numbering); any other value keeps the selection.
    virtual void set_output_type(int type);

    float low_pass = 0.0f;
    float high_pass = 0.0f;
    float band_pass = 0.0f;
    float ic1eq = 0.0f; // the two integrators' states
    float ic2eq = 0.0f;
    float v1 = 0.0f; // the last sample's band-pass, low-pass and input-minus-low values
    float v2 = 0.0f;
    float v3 = 0.0f;
    // A member pointer, so a copied filter selects its own output.
    float zelsp_filter_three_output::*selected = &zelsp_filter_three_output::low_pass;

    float g = 0.0f;
    float k = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
};
