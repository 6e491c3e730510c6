/*
 * Gives each tap allpass interpolation: set_tap_ms puts the tap a whole number of samples behind
 * write_index and keeps the leftover fraction as its coefficient. process_allpass_taps runs every
 * tap's step before writing the input.
 */
#include "zelsp_delay_multitap_allpass.h"

#include "zelsp_numeric.h"

zelsp_delay_multitap_allpass::zelsp_delay_multitap_allpass(int taps)
    : zelsp_delay_multitap(taps)
{
    const auto n = static_cast<std::size_t>(tap_count);
    tap_coefficient.reset(new float[n]());
    tap_state.reset(new float[n]());
    tap_previous.reset(new float[n]());
}

void zelsp_delay_multitap_allpass::reset()
{
    zelsp_delay_multitap::reset();
    // Until a tap is placed again, a coefficient of 0 makes its step return tap_previous, the
    // sample it read one step earlier.
    for (int k = 0; k < tap_count; ++k) {
        tap_coefficient[k] = 0.0f;
        tap_state[k] = 0.0f;
        tap_previous[k] = 0.0f;
    }
}

void zelsp_delay_multitap_allpass::set_tap_ms(int tap, float ms)
{
    if (tap < 0 || tap >= tap_count)
        return;
    const double d = static_cast<double>(ms * samples_per_ms);
    // Rejects negative, NaN and infinite delays, and any delay too large for an int.
    if (!(d >= 0.0 && d < 2147483647.0))
        return;
    const int whole = zelsp_truncate(d);
    // Example: 3.25 samples gives whole 3 and coefficient 0.25, and the tap reads the slot written
    // 4 steps ago.
    tap_index[tap] = zelsp_wrap_index(write_index - whole - 1, capacity);
    tap_coefficient[tap] = static_cast<float>(d - static_cast<double>(whole));
}

void zelsp_delay_multitap_allpass::process_allpass_taps(float in, float* taps)
{
    for (int k = 0; k < tap_count; ++k) {
        const int j = tap_index[k];
        const float s = (buffer[j] - tap_state[k]) * tap_coefficient[k] + tap_previous[k];
        tap_state[k] = s;
        tap_previous[k] = buffer[j];
        taps[k] = s;
        tap_index[k] = j + 1 > last_index ? 0 : j + 1;
    }
    buffer[write_index] = in;
    write_index = zelsp_advance(write_index, capacity);
}
