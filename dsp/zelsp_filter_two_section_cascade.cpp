/*
 * Fourth-order low-pass made of two RBJ low-pass sections that share frequency and rate; each
 * setting is stored here and forwarded to both sections.
 */
#include "zelsp_filter_two_section_cascade.h"

zelsp_filter_two_section_cascade::zelsp_filter_two_section_cascade() noexcept
{
    frequency = 1000.0f;
    // 1 / (2 cos(pi/8)) and 1 / (2 cos(3 pi/8)): the poles of a fourth-order Butterworth.
    section1.set_q(0.5412f);
    section2.set_q(1.3066f);
}

void zelsp_filter_two_section_cascade::reset()
{
    section1.reset();
    section2.reset();
}

void zelsp_filter_two_section_cascade::set_sample_rate(float rate)
{
    store_rate(rate);
    section1.set_sample_rate(rate);
    section2.set_sample_rate(rate);
}

float zelsp_filter_two_section_cascade::process(float x)
{
    return section1.process(section2.process(x));
}

void zelsp_filter_two_section_cascade::set_frequency(float hz)
{
    // The frequency is stored here too, so the wrapper reports the same value its sections use.
    frequency = hz;
    section1.set_frequency(hz);
    section2.set_frequency(hz);
}
