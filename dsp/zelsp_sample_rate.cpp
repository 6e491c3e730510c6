#include "zelsp_sample_rate.h"

// Constant-initialised, so they hold their values before any constructor runs.
zelsp_relaxed_float zelsp_sample_rate{44100.0f};
zelsp_relaxed_float zelsp_sample_period{1.0f / 44100.0f};

void zelsp_set_sample_rate(float rate)
{
    zelsp_sample_rate = rate;
    zelsp_sample_period = 1.0f / rate;
}

float zelsp_get_sample_rate()
{
    return zelsp_sample_rate;
}
