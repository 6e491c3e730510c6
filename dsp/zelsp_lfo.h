// Wavetable LFO in function style: a plain record, read through a 512-point
// table with linear interpolation. The rate follows the process-wide
// zelsp_sample_period at the moment it is set.
#pragma once

// zelsp_lfo_set ids.
constexpr int ZELSP_LFO_RATE = 400;     // Hz
constexpr int ZELSP_LFO_PHASE = 410;    // degrees
constexpr int ZELSP_LFO_INVERT = 415;   // 0 normal, anything else inverted
constexpr int ZELSP_LFO_WAVEFORM = 420; // shape number 0..26

constexpr int ZELSP_LFO_TABLE_SIZE = 512;

struct zelsp_lfo
{
    float rate;      // Hz
    float phase;     // table points, 0 <= phase < 512
    float increment; // points per sample
    float table[ZELSP_LFO_TABLE_SIZE];
    float polarity;  // +1, or -1 when the table is stored negated
    int waveform;    // shape last selected
    float output;    // value of the last tick
};

// sin(pi/2 * i / 128) to six decimals for i 0..127; entry 128 is 0.999969.
extern const float zelsp_quarter_sine[129];

// Sine table, rate 0, phase 0, polarity +1.
void zelsp_lfo_init(zelsp_lfo* lfo);
// One sample on; the new value lands in lfo->output.
void zelsp_lfo_tick(zelsp_lfo* lfo);
// Unknown ids are ignored; shape numbers without a shape keep the table.
void zelsp_lfo_set(zelsp_lfo* lfo, int id, float value);
