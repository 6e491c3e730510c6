/*
 * Base per-sample DSP object: process passes its input through, process_block applies process to
 * each sample, reset, bypass and the reserved slot do nothing, and set_sample_rate only stores the
 * rate's three forms.
 */
#include "zelsp_block.h"

zelsp_block::zelsp_block() noexcept
{
    // A rate is stored at construction, so period and samples per ms are valid before any
    // set_sample_rate call.
    store_rate(44100.0f);
}

zelsp_block::~zelsp_block() = default;

void zelsp_block::store_rate(float rate) noexcept
{
    sample_rate = rate;
    sample_period = 1.0f / rate;
    samples_per_ms = rate * 0.001f;
}

void zelsp_block::reset() {}

void zelsp_block::set_sample_rate(float rate)
{
    store_rate(rate);
}

void zelsp_block::reserved() {}

float zelsp_block::process(float x)
{
    return x;
}

void zelsp_block::process_block(const float* in, float* out, unsigned count)
{
    // Each input is read before its output is written, so in == out works.
    for (unsigned i = 0; i < count; ++i)
        out[i] = process(in[i]);
}

void zelsp_block::set_bypass(bool) {}
