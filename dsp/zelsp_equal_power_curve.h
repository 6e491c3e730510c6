// 512 gains along an equal-power curve, about cos(pi/2 * i / 512): entry 0 is
// 0.999939, entry 511 exactly 0. Each entry is a multiple of 1/32768 written
// to six decimals. The caller picks the index (0..511); no interpolation and
// no bounds handling here.
#pragma once

constexpr int ZELSP_EQUAL_POWER_CURVE_SIZE = 512;

extern const float zelsp_equal_power_curve[ZELSP_EQUAL_POWER_CURVE_SIZE];
