// Loop delay of a settable length L (delay_samples) with a fixed number of
// taps that read the loop at shorter delays. The loop runs on read_index
// alone, which reads the oldest sample and then writes the new one.
#pragma once

#include "zelsp_delay.h"

#include <memory>

class zelsp_delay_multitap : public zelsp_delay
{
public:
    explicit zelsp_delay_multitap(int taps); // capacity 88200; taps below 0 count as 0

    // Clears the samples; positions, L and taps keep their values.
    void reset() override;
    void set_sample_rate(float rate) override;
    // Main output plus every tap, added in tap order.
    float process(float x) override;
    // Loop length, rounded half up; refused when it does not fit.
    void set_delay_ms(float ms) override;

    // Virtual slots 10 to 14. A tap number outside 0..tap_count-1 and a
    // negative tap delay are ignored.
    virtual void set_tap_samples(int tap, int samples);
    virtual void set_length_samples(int samples); // 1..capacity, else ignored
    virtual void set_tap_ms(int tap, float ms);
    virtual void set_tap_fraction(int tap, float fraction); // of L
    // Returns the main output x(n - L); tap k's sample goes to taps[k].
    virtual float process_taps(float in, float* taps);

    int tap_count = 0;
    std::unique_ptr<int[]> tap_index;   // read positions
    std::unique_ptr<int[]> tap_samples; // delays in samples
    std::unique_ptr<float[]> tap_ms;    // delays in ms, tap_samples / samples_per_ms

protected:
    // After the buffer shrank, folds every position back inside it.
    void keep_positions_inside() noexcept;

private:
    template <typename TapSink>
    float run_loop(float in, TapSink&& sink);
};
