// Schroeder allpass section of the plate (v = x - g v(n-L), y = g v + v(n-L))
// on a ring of `length` samples inside a fixed 4000-sample buffer, with two
// taps that read the internal signal v. A length or tap that does not fit is
// ignored and the old one stays; the requested milliseconds are kept so a
// later sample rate can try them again.
#pragma once

#include "zelsp_filter.h"

#include <memory>

class zelsp_dattorro_diffuser : public zelsp_filter
{
public:
    zelsp_dattorro_diffuser(); // length 200, g 0.5, capacity 4000
    ~zelsp_dattorro_diffuser() override;
    zelsp_dattorro_diffuser(const zelsp_dattorro_diffuser&) = delete;
    zelsp_dattorro_diffuser& operator=(const zelsp_dattorro_diffuser&) = delete;

    // Keeps the capacity; replays length and taps from their milliseconds.
    void set_sample_rate(float rate) override;
    float process(float x) override;

    // Virtual slots 13 to 22. Lengths are 1..capacity samples, taps
    // 0..length-1; anything else is ignored.
    virtual void set_length(float samples); // rounded half up
    virtual void set_length_samples(int samples);
    virtual void set_length_ms(float ms);
    // Clears the ring. Below the present length, the length is cut to fit and
    // taps past it are folded back in.
    virtual void set_capacity(int samples);
    virtual void set_coefficient(float g);
    virtual void set_tap1_samples(int samples);
    virtual void set_tap2_samples(int samples);
    virtual void set_tap1_ms(float ms);
    virtual void set_tap2_ms(float ms);
    // Same output as process; tap 1 and tap 2 go to taps[0] and taps[1].
    virtual float process_taps(float in, float* taps);

    std::unique_ptr<float[]> buffer; // internal signal v
    int length = 200;      // samples, at most capacity
    float length_ms = 0.0f;
    int capacity = 4000;   // samples, the same at every rate
    int index = 0;         // read, then written, every step
    int tap1_index = 0;
    int tap2_index = 0;
    float tap1_ms = 0.0f;
    float tap2_ms = 0.0f;
    float coefficient = 0.5f; // allpass gain g

protected:
    // Refusal rule shared by both classes: 1..capacity samples.
    bool length_fits(int samples) const noexcept { return samples >= 1 && samples <= capacity; }
    // samples / sample_rate * 1000, in single precision.
    float samples_to_ms(int samples) const noexcept;

private:
    void place_tap(int& tap_index, float& tap_ms, int samples);
};
