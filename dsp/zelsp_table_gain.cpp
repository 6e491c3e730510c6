/*
 * Scales each sample by a gain interpolated from zelsp_gain_table at index 99 + 99 * amount, so
 * amount 0.5 reads halfway between entries 148 and 149.
 */
#include "zelsp_table_gain.h"

#include "zelsp_gain_table.h"

#include <cmath>

float zelsp_table_gain::process(float x)
{
    last_input = x;
    float held = amount;
    if (!(held >= -1.0f))
        held = -1.0f;
    else if (held > 1.0f)
        held = 1.0f;
    const float v = held * 99.0f;
    const int i = static_cast<int>(std::floor(v));
    const float fr = v - static_cast<float>(i);
    // At held = 1, i = 99 and fr = 0: entry 199 is read with weight 0.
    const float gain = (1.0f - fr) * zelsp_gain_table[99 + i] + fr * zelsp_gain_table[100 + i];
    const float y = gain * x;
    last_output = y;
    return y;
}
