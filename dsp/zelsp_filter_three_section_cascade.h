// Three RBJ low-pass sections in series, driven as one filter: a sixth-order
// low-pass on the Butterworth section q values 0.5176, 0.7071 and 1.9319 (the
// base's sinh-form alpha makes each act somewhat lower, a slightly soft knee).
#pragma once

#include "zelsp_filter_rbj_low_pass.h"

class zelsp_filter_three_section_cascade : public zelsp_filter
{
public:
    zelsp_filter_three_section_cascade() noexcept; // 1000 Hz, 44100 Hz

    void reset() override;                     // clears all three sections
    void set_sample_rate(float rate) override; // section1, section2, section3
    float process(float x) override;           // section3, section2, section1
    void set_frequency(float hz) override;     // stored, then every section

    zelsp_filter_rbj_low_pass section1; // q 0.5176, runs last
    zelsp_filter_rbj_low_pass section2; // q 0.7071
    zelsp_filter_rbj_low_pass section3; // q 1.9319, runs first
};
