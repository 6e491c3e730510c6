// The process-wide sample rate and its inverse, shared by every plug-in
// instance in the process. Read by the function-style units (smoother, LFO)
// and by the owner's own rate-dependent mappings; the block classes keep
// their own rate instead.
//
// Any thread may write while another reads, so each value is an atomic float
// with relaxed ordering. It reads and writes like a plain float:
//     float sr = zelsp_sample_rate;          // relaxed load
//     zelsp_sample_rate = 48000.0f;          // relaxed store
// The pair is not updated as one: a reader racing a writer may see the new
// rate with the old period for a moment.
#pragma once

#include <atomic>

class zelsp_relaxed_float
{
public:
    constexpr explicit zelsp_relaxed_float(float initial) noexcept : value(initial) {}
    zelsp_relaxed_float(const zelsp_relaxed_float&) = delete;
    zelsp_relaxed_float& operator=(const zelsp_relaxed_float&) = delete;

    float load(std::memory_order order = std::memory_order_relaxed) const noexcept
    {
        return value.load(order);
    }
    void store(float v, std::memory_order order = std::memory_order_relaxed) noexcept
    {
        value.store(v, order);
    }
    operator float() const noexcept { return load(); }
    zelsp_relaxed_float& operator=(float v) noexcept
    {
        store(v);
        return *this;
    }

private:
    std::atomic<float> value;
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread must not lock");
};

extern zelsp_relaxed_float zelsp_sample_rate;   // Hz; 44100 at load
extern zelsp_relaxed_float zelsp_sample_period; // s; 1 / 44100 in single precision at load

// zelsp_sample_rate = rate, zelsp_sample_period = 1 / rate (single precision).
void zelsp_set_sample_rate(float rate);
float zelsp_get_sample_rate();
