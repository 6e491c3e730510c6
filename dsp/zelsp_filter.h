// Abstract base of the filters and diffusers: a frequency, a q, and
// coefficients that are recomputed only when a setting really changes.
#pragma once

#include "zelsp_block.h"

class zelsp_filter : public zelsp_block
{
public:
    // Stores the rate, then reset() and compute_coefficients() of the class.
    void set_sample_rate(float rate) override;

    // Virtual slots 7 to 12.
    virtual void set_frequency(float hz);
    virtual void set_q(float q);
    virtual float get_frequency();
    virtual float get_q();
    virtual void set_resonance(float amount);
    virtual void compute_coefficients();

    float frequency = 0.0f; // Hz; 0 in classes that never use it
    float q = 0.0f;         // dimensionless; 0 in classes that never use it

protected:
    zelsp_filter() noexcept = default;
};
