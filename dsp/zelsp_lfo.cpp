#include "zelsp_lfo.h"

#include "zelsp_numeric.h"
#include "zelsp_sample_rate.h"

#include <cmath>

const float zelsp_quarter_sine[129] = {
    0.000000f, 0.012272f, 0.024541f, 0.036807f, 0.049068f, 0.061321f, 0.073565f, 0.085797f,
    0.098017f, 0.110222f, 0.122411f, 0.134581f, 0.146730f, 0.158858f, 0.170962f, 0.183040f,
    0.195090f, 0.207111f, 0.219101f, 0.231058f, 0.242980f, 0.254866f, 0.266713f, 0.278520f,
    0.290285f, 0.302006f, 0.313682f, 0.325310f, 0.336890f, 0.348419f, 0.359895f, 0.371317f,
    0.382683f, 0.393992f, 0.405241f, 0.416430f, 0.427555f, 0.438616f, 0.449611f, 0.460539f,
    0.471397f, 0.482184f, 0.492898f, 0.503538f, 0.514103f, 0.524590f, 0.534998f, 0.545325f,
    0.555570f, 0.565732f, 0.575808f, 0.585798f, 0.595699f, 0.605511f, 0.615232f, 0.624859f,
    0.634393f, 0.643832f, 0.653173f, 0.662416f, 0.671559f, 0.680601f, 0.689541f, 0.698376f,
    0.707107f, 0.715731f, 0.724247f, 0.732654f, 0.740951f, 0.749136f, 0.757209f, 0.765167f,
    0.773010f, 0.780737f, 0.788346f, 0.795837f, 0.803208f, 0.810457f, 0.817585f, 0.824589f,
    0.831470f, 0.838225f, 0.844854f, 0.851355f, 0.857729f, 0.863973f, 0.870087f, 0.876070f,
    0.881921f, 0.887640f, 0.893224f, 0.898674f, 0.903989f, 0.909168f, 0.914210f, 0.919114f,
    0.923880f, 0.928506f, 0.932993f, 0.937339f, 0.941544f, 0.945607f, 0.949528f, 0.953306f,
    0.956940f, 0.960431f, 0.963776f, 0.966976f, 0.970031f, 0.972940f, 0.975702f, 0.978317f,
    0.980785f, 0.983105f, 0.985278f, 0.987301f, 0.989177f, 0.990903f, 0.992480f, 0.993907f,
    0.995185f, 0.996313f, 0.997290f, 0.998118f, 0.998795f, 0.999322f, 0.999699f, 0.999925f,
    0.999969f,};

namespace {

constexpr int kSize = ZELSP_LFO_TABLE_SIZE;
constexpr int kHalf = kSize / 2;
constexpr int kQuarter = kSize / 4;

void fill(float* table, int first, int last, float value)
{
    for (int i = first; i <= last; ++i)
        table[i] = value;
}

// Entries 0..127 are given; 128..255 mirror them (the peak is two points
// wide) and the second half is the negated (bipolar) or complemented
// (unipolar) first half.
void finish_symmetric(float* table, bool unipolar)
{
    for (int i = 0; i < kQuarter; ++i)
        table[kHalf - 1 - i] = table[i];
    for (int i = 0; i < kHalf; ++i)
        table[kHalf + i] = unipolar ? 1.0f - table[i] : -table[i];
}

// Rising staircase from -1 to +1 in `steps` levels, each level the previous
// plus 2 / (steps - 1) in single precision. Entries past the last full step
// continue the top level.
void staircase(float* table, int steps)
{
    const int step_length = kSize / steps;
    const float increment = 2.0f / static_cast<float>(steps - 1);
    float level = -1.0f;
    for (int k = 0; k < steps; ++k) {
        fill(table, k * step_length, k * step_length + step_length - 1, level);
        if (k + 1 < steps)
            level = level + increment;
    }
    fill(table, steps * step_length, kSize - 1, level);
}

// Writes the shape; returns false (table untouched) for a number without one.
// Single points between two plateaus get the midpoint of the two levels.
bool write_shape(float* table, int shape)
{
    switch (shape) {
    case 0: // sine
    case 10: // sine, unipolar
        for (int i = 0; i < kQuarter; ++i)
            table[i] = shape == 0 ? zelsp_quarter_sine[i] : zelsp_quarter_sine[i] * 0.5f + 0.5f;
        finish_symmetric(table, shape == 10);
        return true;
    case 1: // square
        fill(table, 0, 255, 1.0f);
        table[256] = 0.0f;
        fill(table, 257, 511, -1.0f);
        return true;
    case 2: // triangle, peak 0.9921875
        for (int i = 0; i < kQuarter; ++i)
            table[i] = static_cast<float>(i) / 128.0f;
        finish_symmetric(table, false);
        return true;
    case 4: // rising ramp, -1 .. 0.99609375
        for (int i = 0; i < kSize; ++i)
            table[i] = static_cast<float>(i) / 256.0f - 1.0f;
        return true;
    case 5: // narrow pulse
        fill(table, 0, 51, 1.0f);
        fill(table, 52, 511, -1.0f);
        return true;
    case 6: // quarter pulse
        fill(table, 0, 127, 1.0f);
        table[128] = 0.0f;
        fill(table, 129, 511, -1.0f);
        return true;
    case 9: // third pulse
        fill(table, 0, 169, 1.0f);
        table[170] = 0.0f;
        fill(table, 171, 511, -1.0f);
        return true;
    case 11: // square, unipolar
        fill(table, 0, 255, 1.0f);
        table[256] = 0.5f;
        fill(table, 257, 511, 0.0f);
        return true;
    case 12: // triangle, unipolar
        for (int i = 0; i < kQuarter; ++i)
            table[i] = 0.5f + static_cast<float>(i) / 256.0f;
        finish_symmetric(table, true);
        return true;
    case 13: // rising ramp, unipolar
        for (int i = 0; i < kSize; ++i)
            table[i] = static_cast<float>(i) / 512.0f;
        return true;
    case 20: // three levels
        fill(table, 0, 169, -1.0f);
        table[170] = -0.5f;
        fill(table, 171, 340, 0.0f);
        table[341] = 0.5f;
        fill(table, 342, 511, 1.0f);
        return true;
    case 21: staircase(table, 4); return true;
    case 22: staircase(table, 5); return true;
    case 23: staircase(table, 7); return true;
    case 24: staircase(table, 9); return true;
    case 25: staircase(table, 13); return true;
    case 26: staircase(table, 17); return true;
    default:
        return false;
    }
}

void build_table(zelsp_lfo* lfo)
{
    write_shape(lfo->table, lfo->waveform);
    // Also applies to a kept table, so inverting twice restores it.
    if (lfo->polarity == -1.0f) {
        for (float& v : lfo->table)
            v = -v;
    }
}

// Brings a phase that one wrap could not fix (or NaN) back into [0, 512).
float fold_phase(float phase)
{
    if (!std::isfinite(phase))
        return 0.0f;
    float p = std::fmod(phase, static_cast<float>(kSize));
    if (p < 0.0f)
        p += static_cast<float>(kSize);
    return p < static_cast<float>(kSize) ? p : 0.0f;
}

} // namespace

void zelsp_lfo_init(zelsp_lfo* lfo)
{
    lfo->polarity = 1.0f;
    lfo->rate = 0.0f;
    lfo->phase = 0.0f;
    lfo->increment = 0.0f;
    lfo->output = 0.0f;
    zelsp_lfo_set(lfo, ZELSP_LFO_WAVEFORM, 0.0f);
}

void zelsp_lfo_tick(zelsp_lfo* lfo)
{
    float phase = lfo->phase + lfo->increment;
    if (phase >= 512.0f)
        phase -= 512.0f;
    else if (phase < 0.0f)
        phase += 512.0f;
    // Out-of-limit phases or rates, and -tiny + 512 rounding up to 512.
    if (!(phase >= 0.0f && phase < 512.0f))
        phase = fold_phase(phase);
    lfo->phase = phase;

    const int i = static_cast<int>(phase);
    const float f = phase - static_cast<float>(i);
    const double older = static_cast<double>(lfo->table[i]) * static_cast<double>(1.0f - f);
    const float newer = f * lfo->table[(i + 1) & (kSize - 1)];
    lfo->output = static_cast<float>(older + static_cast<double>(newer));
}

void zelsp_lfo_set(zelsp_lfo* lfo, int id, float value)
{
    switch (id) {
    case ZELSP_LFO_RATE:
        lfo->rate = value;
        lfo->increment = value * 512.0f * zelsp_sample_period.load();
        break;
    case ZELSP_LFO_PHASE:
        lfo->phase = value / 360.0f * 512.0f;
        break;
    case ZELSP_LFO_INVERT:
        lfo->polarity = value == 0.0f ? 1.0f : -1.0f;
        build_table(lfo);
        break;
    case ZELSP_LFO_WAVEFORM:
        lfo->waveform = zelsp_truncate(value);
        build_table(lfo);
        break;
    default:
        break;
    }
}
