/*
 * Each step reads the ring at read_index and the slot before it, blends them with the previous
 * output by weight, then writes the input.
 */
#include "zelsp_delay_allpass.h"

#include "zelsp_numeric.h"

zelsp_delay_allpass::zelsp_delay_allpass() = default;

float zelsp_delay_allpass::process(float x)
{
    const int r = read_index;
    const float newer = buffer[r];
    // At read_index 0 the slot before it is last_index, the end of the ring.
    const float older = buffer[r == 0 ? last_index : r - 1];
    const float y = (newer - allpass_state) * weight + older;
    read_index = r + 1 > last_index ? 0 : r + 1;
    allpass_state = y;
    buffer[write_index] = x;
    write_index = zelsp_advance(write_index, capacity);
    return y;
}
