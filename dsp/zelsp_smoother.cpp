/*
 * Moves a one-pole state toward its target, each tick keeping coef times the remaining distance:
 * with 1 ms at 44100 Hz the coefficient is exp(-1/44.1), about 0.978, so a step from 0 toward 1
 * first reaches about 0.022. Setting a time recomputes only that time's coefficient from the
 * current zelsp_sample_rate, so after a rate change zelsp_smoother_update is what refreshes both.
 */
#include "zelsp_smoother.h"

#include "zelsp_numeric.h"
#include "zelsp_sample_rate.h"

#include <cmath>

namespace {

// A time of 0 gives exp(-inf) = 0: the state jumps to the target.
float coefficient_for(float seconds)
{
    const float samples = zelsp_sample_rate * seconds;
    return static_cast<float>(std::exp(-1.0 / static_cast<double>(samples)));
}

} // namespace

void zelsp_smoother_init(zelsp_smoother* s)
{
    s->attack_time = 0.001f;
    s->release_time = 0.001f;
    zelsp_smoother_update(s);
    s->state = 0.0f;
    s->target = 0.0f;
}

void zelsp_smoother_set(zelsp_smoother* s, int id, float value)
{
    switch (id) {
    case ZELSP_SMOOTHER_ATTACK:
        s->attack_time = value;
        s->attack_coef = coefficient_for(value);
        break;
    case ZELSP_SMOOTHER_RELEASE:
        s->release_time = value;
        s->release_coef = coefficient_for(value);
        break;
    case ZELSP_SMOOTHER_TARGET:
        s->target = value;
        break;
    default:
        break;
    }
}

void zelsp_smoother_update(zelsp_smoother* s)
{
    s->attack_coef = coefficient_for(s->attack_time);
    s->release_coef = coefficient_for(s->release_time);
}

void zelsp_smoother_reset(zelsp_smoother* s)
{
    s->state = 0.0f;
}

float zelsp_smoother_tick(zelsp_smoother* s)
{
    s->state = zelsp_flush_denormal((s->state - s->target) * s->attack_coef + s->target);
    return s->state;
}

float zelsp_follower_tick(zelsp_smoother* s)
{
    // Choosing by direction lets a rising target be followed at the attack time and a falling or
    // equal one at the release time.
    const float coef = s->target > s->state ? s->attack_coef : s->release_coef;
    s->state = (s->state - s->target) * coef + s->target;
    return s->state;
}
