// One-pole smoother toward a target, in function style; doubles as an
// envelope follower with separate attack and release. Coefficients use the
// process-wide zelsp_sample_rate at the time they are computed.
#pragma once

// zelsp_smoother_set ids.
constexpr int ZELSP_SMOOTHER_ATTACK = 530;  // seconds
constexpr int ZELSP_SMOOTHER_RELEASE = 531; // seconds
constexpr int ZELSP_SMOOTHER_TARGET = 540;  // target value

struct zelsp_smoother
{
    float attack_time;  // s
    float release_time; // s
    float attack_coef;  // exp(-1 / (zelsp_sample_rate * attack_time))
    float release_coef; // exp(-1 / (zelsp_sample_rate * release_time))
    float state;        // current output
    float target;
};

// Both times 1 ms, coefficients for them, state and target 0.
void zelsp_smoother_init(zelsp_smoother* s);
// Unknown ids are ignored.
void zelsp_smoother_set(zelsp_smoother* s, int id, float value);
// Recomputes both coefficients for the current zelsp_sample_rate.
void zelsp_smoother_update(zelsp_smoother* s);
// state = 0; the target stays.
void zelsp_smoother_reset(zelsp_smoother* s);
// One step with the attack coefficient; a zero or denormal state becomes 0.
float zelsp_smoother_tick(zelsp_smoother* s);
// Attack while the target is above the state, release otherwise; no flush.
float zelsp_follower_tick(zelsp_smoother* s);
