// Direct-form-I biquad base with RBJ-cookbook intermediates. The response
// types derive from it and fill in the coefficients.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_rbj : public zelsp_filter
{
public:
    void reset() override;                 // clears the history only
    float process(float x) override;       // biquad step with the offset
    void set_bypass(bool on) override;     // on: a wire; off: reset + recompute
    void set_resonance(float amount) override; // q = 1 + 10 * amount
    void compute_coefficients() override;  // w0, cos_w0, sin_w0, alpha only

    // Virtual slot 13: the same step without the anti-denormal offset.
    virtual float process_no_offset(float x);

    // Normalised by a0; the a terms are subtracted.
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b0 = 1.0f; // a bare biquad is a wire until a response type computes
    float b1 = 0.0f;
    float b2 = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f; // y[n-2] plus the alternating offset
    float gain_db = 0.0f;
    float shelf_slope = 1.0f;
    float shelf_gain = 1.0f;
    float w0 = 0.0f;     // rad per sample
    float cos_w0 = 1.0f;
    float sin_w0 = 0.0f;
    float alpha = 0.0f;
    float shelf_root = 0.0f;
    float denormal_offset = 1e-12f; // sign flips every processed sample

protected:
    zelsp_filter_rbj() noexcept; // 1000 Hz, q 0.707; computes nothing

    // Shared first half of the shelves: shelf_gain, w0, cos_w0, sin_w0 and
    // shelf_root (NaN when the slope is too steep for the gain).
    void compute_shelf_terms() noexcept;
};
