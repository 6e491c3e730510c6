// Two RBJ low-pass sections in series, driven as one filter: a fourth-order
// low-pass on the Butterworth section q values 0.5412 and 1.3066 (the base's
// sinh-form alpha makes them act as about 0.47 and 1.27, a slightly soft knee).
#pragma once

#include "zelsp_filter_rbj_low_pass.h"

class zelsp_filter_two_section_cascade : public zelsp_filter
{
public:
    zelsp_filter_two_section_cascade() noexcept; // 1000 Hz, 44100 Hz

    void reset() override;                     // clears both sections
    void set_sample_rate(float rate) override; // section1, then section2
    float process(float x) override;           // section2, then section1
    void set_frequency(float hz) override;     // stored, then both sections

    zelsp_filter_rbj_low_pass section1; // q 0.5412, runs last
    zelsp_filter_rbj_low_pass section2; // q 1.3066, runs first
};
