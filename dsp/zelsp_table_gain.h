// A gain read from zelsp_gain_table by `amount`, -1 to 1, with linear
// interpolation between neighbouring entries: -1 gives 0.999969, 0 gives
// 0.448883, 1 gives 0.253750.
#pragma once

#include "zelsp_block.h"

class zelsp_table_gain : public zelsp_block
{
public:
    zelsp_table_gain() noexcept = default; // amount 0, 44100 Hz

    // An amount outside -1..1 (or NaN) reads as the nearer end (NaN as -1),
    // so the table is never read outside its entries.
    float process(float x) override;

    float last_input = 0.0f;
    float amount = 0.0f; // -1..1; written by the owner
    float last_output = 0.0f;
};
