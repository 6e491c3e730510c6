// Four one-pole stages (1 + 0.3 z^-1) / (1 - (1 - cutoff) z^-1) in series
// with global feedback of the last stage and a clip to +-0.99 at the input of
// the stages, in double precision. q is 0.4 x the value given to set_q;
// about 4 makes the loop ring.
#pragma once

#include "zelsp_filter.h"

class zelsp_filter_ladder_four_pole : public zelsp_filter
{
public:
    zelsp_filter_ladder_four_pole() noexcept; // 1000 Hz, q 0, 44100 Hz

    void reset() override; // stage memory only; the offset keeps its sign
    float process(float x) override;
    void compute_coefficients() override;
    // q = 0.4 * value; only the feedback is recomputed, and only when the
    // scaled value differs from the stored q.
    void set_q(float value) override;

    double in1 = 0.0; // previous input of each stage
    double in2 = 0.0;
    double in3 = 0.0;
    double in4 = 0.0;
    double out1 = 0.0; // output of each stage; out4 is the filter's
    double out2 = 0.0;
    double out3 = 0.0;
    double out4 = 0.0;
    double cutoff = 0.0;   // 1.16 * 2 f T
    double feedback = 0.0; // (1 - 0.15 cutoff^2) q
    double one_minus_cutoff = 1.0;
    double cutoff_pow4 = 0.0;
    double denormal_offset = 1e-12; // sign flips every processed sample
};
