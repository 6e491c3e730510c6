// Fourth-order Butterworth low-pass: two RBJ low-pass sections (q 1.31, then
// q 0.54) in series, driven as one filter. The cut-off lives in the sections.
#pragma once

#include "zelsp_filter_rbj_low_pass.h"

class zelsp_filter_butterworth_fourth_order_low_pass : public zelsp_filter
{
public:
    zelsp_filter_butterworth_fourth_order_low_pass() noexcept; // 1000 Hz

    void reset() override;                      // empty: sections keep history
    void set_sample_rate(float rate) override;  // forwards to both sections
    float process(float x) override;            // section2, then section1
    void set_frequency(float hz) override;      // forwards to both sections
    float get_frequency() override;             // the sections' cut-off
    void compute_coefficients() override;       // empty

    zelsp_filter_rbj_low_pass section1; // q 0.54, runs second
    zelsp_filter_rbj_low_pass section2; // q 1.31, runs first
};
