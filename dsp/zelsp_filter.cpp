/*
 * Keeps frequency and q and sends each real change to compute_coefficients, which is empty here,
 * so every subclass supplies its own rule.
 */
#include "zelsp_filter.h"

void zelsp_filter::set_sample_rate(float rate)
{
    // reset runs before the recompute, so state built at the old rate is dropped.
    store_rate(rate);
    reset();
    compute_coefficients();
}

void zelsp_filter::set_frequency(float hz)
{
    // An equal value skips the transcendental work; NaN never compares equal.
    if (hz == frequency)
        return;
    frequency = hz;
    compute_coefficients();
}

void zelsp_filter::set_q(float new_q)
{
    if (new_q == q)
        return;
    q = new_q;
    compute_coefficients();
}

float zelsp_filter::get_frequency()
{
    return frequency;
}

float zelsp_filter::get_q()
{
    return q;
}

void zelsp_filter::set_resonance(float amount)
{
    set_q(amount);
}

void zelsp_filter::compute_coefficients() {}
