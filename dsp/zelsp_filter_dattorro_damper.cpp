/*
 * Each step moves y1 a (1 - damping) share of the way toward x.
 */
#include "zelsp_filter_dattorro_damper.h"

float zelsp_filter_dattorro_damper::process(float x)
{
    const float y = (1.0f - damping) * x + damping * y1;
    y1 = y;
    return y;
}
