// Plate allpass whose delay is a zelsp_delay_allpass swept by a sine LFO:
// the delay moves over length +- mod_depth samples at lfo_rate. The base
// class's buffer, index and taps are kept but not used by process.
#pragma once

#include "zelsp_dattorro_diffuser.h"
#include "zelsp_delay_allpass.h"
#include "zelsp_lfo.h"

#include <memory>

class zelsp_dattorro_diffuser_modulated : public zelsp_dattorro_diffuser
{
public:
    zelsp_dattorro_diffuser_modulated(); // 1 Hz, depth 8 samples

    // Base behaviour, then the LFO increment for the process-wide period, so
    // zelsp_sample_period must be written first.
    void set_sample_rate(float rate) override;
    float process(float x) override;
    void set_length(float samples) override; // 0.5 added in single precision
    // Refused lengths fall back to the present one; the delay is set either way.
    void set_length_samples(int samples) override;
    // Also resizes (and clears) the modulated delay, every time.
    void set_capacity(int samples) override;

    // Virtual slots 23 and 24.
    virtual void set_lfo_rate(float hz);
    virtual void set_mod_depth(int samples);

    float lfo_rate = 1.0f;  // Hz
    float mod_depth = 8.0f; // samples; keep at or below the length
    zelsp_lfo lfo;
    std::unique_ptr<zelsp_delay_allpass> modulated_delay;
    float delay_output = 0.0f; // the delay's output one sample ago
};
