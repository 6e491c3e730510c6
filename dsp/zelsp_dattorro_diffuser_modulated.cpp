/*
 * Allpass section whose delay line is a separate fractional allpass delay, read at the base length
 * plus an LFO offset scaled by mod_depth. process feeds back the delay's output from the previous
 * sample, then advances the LFO, moves the delay and writes the new v into it. Length and capacity
 * setters keep the base bookkeeping and also reset the inner delay.
 */
#include "zelsp_dattorro_diffuser_modulated.h"

#include "zelsp_numeric.h"

zelsp_dattorro_diffuser_modulated::zelsp_dattorro_diffuser_modulated()
    : lfo()
    , modulated_delay(new zelsp_delay_allpass())
{
    zelsp_lfo_init(&lfo);
    zelsp_lfo_set(&lfo, ZELSP_LFO_WAVEFORM, 0.0f);
    zelsp_lfo_set(&lfo, ZELSP_LFO_RATE, lfo_rate);
}

float zelsp_dattorro_diffuser_modulated::process(float x)
{
    // Feedback from the previous sample's delay output, output from this one's.
    const float v = zelsp_flush_denormal(x - coefficient * delay_output);
    zelsp_lfo_tick(&lfo);
    // The inner delay is always exactly this class; naming it lets the per-sample calls inline.
    modulated_delay->zelsp_delay_allpass::set_delay_fractional(lfo.output * mod_depth + static_cast<float>(length));
    const float y = modulated_delay->zelsp_delay_allpass::process(v);
    delay_output = y;
    return v * coefficient + y;
}

void zelsp_dattorro_diffuser_modulated::set_length(float samples)
{
    // 0.5 is added in single precision, then truncated.
    set_length_samples(zelsp_truncate(samples + 0.5f));
}

void zelsp_dattorro_diffuser_modulated::set_length_samples(int samples)
{
    if (length_fits(samples)) {
        length = samples;
        length_ms = samples_to_ms(samples);
    } else {
        // A refused length keeps the present one, but the inner delay is still set to it.
        samples = length;
    }
    modulated_delay->set_delay_fractional(static_cast<float>(samples));
}

void zelsp_dattorro_diffuser_modulated::set_capacity(int samples)
{
    zelsp_dattorro_diffuser::set_capacity(samples);
    // Called after the base class, so a refused capacity still resizes the inner delay.
    modulated_delay->set_buffer_size(samples);
}

void zelsp_dattorro_diffuser_modulated::set_sample_rate(float rate)
{
    zelsp_dattorro_diffuser::set_sample_rate(rate);
    // After the base rate change, the LFO rate is applied again so its increment follows the new
    // period.
    set_lfo_rate(lfo_rate);
}

void zelsp_dattorro_diffuser_modulated::set_lfo_rate(float hz)
{
    lfo_rate = hz;
    zelsp_lfo_set(&lfo, ZELSP_LFO_RATE, hz);
}

void zelsp_dattorro_diffuser_modulated::set_mod_depth(int samples)
{
    mod_depth = static_cast<float>(samples);
}
