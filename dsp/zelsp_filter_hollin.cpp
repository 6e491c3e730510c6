/*
 * Runs the one-pole, one-zero step for the subclasses; the coefficients start at 1 until a
 * subclass computes them.
 */
#include "zelsp_filter_hollin.h"

zelsp_filter_hollin::zelsp_filter_hollin() noexcept
{
    frequency = 1000.0f;
}

void zelsp_filter_hollin::reset()
{
    x1 = 0.0f;
    y1 = 0.0f;
}

float zelsp_filter_hollin::process(float x)
{
    const float y = (b1 * x1 + b0 * x) + a1 * y1;
    x1 = x;
    y1 = y;
    return y;
}
