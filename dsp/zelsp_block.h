// Common interface of every per-sample DSP object of the library.
#pragma once

class zelsp_block
{
public:
    zelsp_block() noexcept;
    virtual ~zelsp_block();

    // Virtual slots 1 to 6, in this order; subclasses append after them.
    virtual void reset();
    virtual void set_sample_rate(float rate);
    virtual void reserved();
    virtual float process(float x);
    virtual void process_block(const float* in, float* out, unsigned count);
    virtual void set_bypass(bool on);

    // The object's own rate; the process-wide zelsp_sample_rate is separate.
    float sample_rate;    // Hz
    float sample_period;  // s, 1 / sample_rate in single precision
    float samples_per_ms; // sample_rate * 0.001f

protected:
    // Stores the three forms of the rate, nothing else.
    void store_rate(float rate) noexcept;
};
