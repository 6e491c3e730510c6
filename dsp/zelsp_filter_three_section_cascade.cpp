/*
 * Sixth-order low-pass made of three RBJ low-pass sections that share one frequency and rate. Each
 * setter forwards to every section, and process runs the highest-q section first.
 */
#include "zelsp_filter_three_section_cascade.h"

zelsp_filter_three_section_cascade::zelsp_filter_three_section_cascade() noexcept
{
    frequency = 1000.0f;
    // 1 / (2 cos(k pi/12)) for k = 1, 3, 5: the poles of a sixth-order Butterworth.
    section1.set_q(0.5176f);
    section2.set_q(0.7071f);
    section3.set_q(1.9319f);
}

void zelsp_filter_three_section_cascade::reset()
{
    section1.reset();
    section2.reset();
    section3.reset();
}

void zelsp_filter_three_section_cascade::set_sample_rate(float rate)
{
    // store_rate keeps the wrapper's own rate in step with the sections, although only the
    // sections filter.
    store_rate(rate);
    section1.set_sample_rate(rate);
    section2.set_sample_rate(rate);
    section3.set_sample_rate(rate);
}

float zelsp_filter_three_section_cascade::process(float x)
{
    return section1.process(section2.process(section3.process(x)));
}

void zelsp_filter_three_section_cascade::set_frequency(float hz)
{
    frequency = hz;
    section1.set_frequency(hz);
    section2.set_frequency(hz);
    section3.set_frequency(hz);
}
