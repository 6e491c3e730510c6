// Fractional delay read by linear interpolation between two neighbours.
#pragma once

#include "zelsp_delay.h"

class zelsp_delay_interp : public zelsp_delay
{
public:
    zelsp_delay_interp(); // capacity 4096 samples

    float process(float x) override;
    void set_delay_ms(float ms) override; // fractional, not truncated

    // Virtual slot 10. Delays below 1 sample are lengthened by one; a negative
    // or NaN delay counts as 0. Longer than the ring reads it modulo capacity.
    virtual void set_delay_fractional(float samples);

    float last_output = 0.0f; // last value returned by process
    float weight = 0.0f;      // weight of the newer sample, 1 - fraction
};
