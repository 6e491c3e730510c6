// Multi-tap delay whose extra taps are read through first-order allpass
// interpolators on write_index, wrapping at the capacity. The inherited loop
// (process, process_taps) still runs on read_index and L.
#pragma once

#include "zelsp_delay_multitap.h"

#include <memory>

class zelsp_delay_multitap_allpass : public zelsp_delay_multitap
{
public:
    explicit zelsp_delay_multitap_allpass(int taps); // capacity 88200

    // Clears the samples and every tap's coefficient, state and previous input.
    void reset() override;
    // Places an allpass tap (a fractional delay); tap_samples and tap_ms stay.
    // A negative, NaN or infinite delay is ignored.
    void set_tap_ms(int tap, float ms) override;

    // Virtual slot 15: tap k's sample goes to taps[k], then `in` is written.
    virtual void process_allpass_taps(float in, float* taps);

    std::unique_ptr<float[]> tap_coefficient; // fraction of each tap's delay
    std::unique_ptr<float[]> tap_state;       // previous output
    std::unique_ptr<float[]> tap_previous;    // previous input sample
};
