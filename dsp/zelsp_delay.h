// Whole-sample delay line on a circular heap buffer.
#pragma once

#include "zelsp_block.h"

#include <memory>

class zelsp_delay : public zelsp_block
{
public:
    zelsp_delay();                          // capacity 4096 samples
    explicit zelsp_delay(int capacity);     // samples; below 1 counts as 1
    ~zelsp_delay() override;
    zelsp_delay(const zelsp_delay&) = delete;
    zelsp_delay& operator=(const zelsp_delay&) = delete;

    // Clears every sample; write_index = delay_samples (0 for the delay that
    // equals the capacity), read_index = 0.
    void reset() override;
    // Stores the rate, rescales the buffer (the capacity as built or last set,
    // times new rate / the rate it was set at, + 4) and re-applies delay_ms.
    // A rate that is not positive and finite is ignored.
    void set_sample_rate(float rate) override;
    float process(float x) override;

    // Virtual slots 7 to 9.
    virtual void set_buffer_size(int samples); // at the current rate
    virtual void set_delay_samples(int samples); // 0..capacity; capacity = delay 0
    virtual void set_delay_ms(float ms);         // truncated to whole samples

    std::unique_ptr<float[]> buffer;
    int capacity = 0;      // samples in buffer
    int read_index = 0;    // 0 <= read_index < capacity
    int write_index = 0;   // 0 <= write_index < capacity
    int last_index = 0;    // capacity - 1
    int delay_samples = 0; // the delay; the loop length in the multi-tap classes
    float delay_ms = 0.0f; // ms; the whole-sample value after each accepted change
    // The capacity as built or last set with set_buffer_size, and the rate it
    // was set at. Every rate scales this one, not the last rescaled capacity,
    // so that a host switching rates back and forth does not grow the buffer
    // by its headroom each time.
    int nominal_capacity = 0;
    float nominal_rate = 44100.0f;

protected:
    // Rate fields plus the rescaled buffer; shared by the multi-tap classes.
    // Returns false for a rate that is not positive and finite.
    bool rescale_for_rate(float rate);

private:
    void resize_buffer(int samples);
};
