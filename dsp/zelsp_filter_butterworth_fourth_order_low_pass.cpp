/*
 * Wraps two low-pass sections as one filter. Rate and frequency go to both sections, each sample
 * passes through section2 and then section1, and the wrapper's own frequency, q and coefficients
 * go unused.
 */
#include "zelsp_filter_butterworth_fourth_order_low_pass.h"

zelsp_filter_butterworth_fourth_order_low_pass::zelsp_filter_butterworth_fourth_order_low_pass() noexcept
{
    // set_q on the wrapper reaches only its own q, never these sections.
    section1.set_q(0.54f);
    section2.set_q(1.31f);
}

void zelsp_filter_butterworth_fourth_order_low_pass::reset() {}

void zelsp_filter_butterworth_fourth_order_low_pass::set_sample_rate(float rate)
{
    // The object's own rate fields stay at 44100; the sections hold the rate.
    section1.set_sample_rate(rate);
    section2.set_sample_rate(rate);
}

float zelsp_filter_butterworth_fourth_order_low_pass::process(float x)
{
    return section1.process(section2.process(x));
}

void zelsp_filter_butterworth_fourth_order_low_pass::set_frequency(float hz)
{
    section1.set_frequency(hz);
    section2.set_frequency(hz);
}

float zelsp_filter_butterworth_fourth_order_low_pass::get_frequency()
{
    return section1.frequency;
}

void zelsp_filter_butterworth_fourth_order_low_pass::compute_coefficients() {}
