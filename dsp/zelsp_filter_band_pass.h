// Band-pass with a 0 dB peak whose width follows q: alpha = sin(w0) / (1 + 100 q),
// so q 0 is the widest band (the cookbook's Q 0.5) and larger q narrows it.
// Subnormal values are flushed from the recursion instead of offset.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_band_pass : public zelsp_filter
{
public:
    zelsp_filter_band_pass() noexcept; // 1000 Hz, q 0.01 (cookbook Q 1), 44100 Hz

    void reset() override; // x1, x2, y1, y2 = 0
    float process(float x) override;
    void compute_coefficients() override;
    // Recomputes from the stored w0: the frequency is not read again.
    void set_q(float new_q) override;

    float w0 = 0.0f; // rad per sample
    float b0 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f; // subtracted
    float a2 = 0.0f; // subtracted
    float cos_w0 = 1.0f;
    float alpha = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    float y1 = 0.0f;

private:
    void compute_from_w0() noexcept;
};
