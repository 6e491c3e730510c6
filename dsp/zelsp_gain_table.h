// 200 gains for zelsp_table_gain: strictly decreasing from 0.999969 at entry 0
// to 0.253750 at entry 198 (about -12 dB), entry 199 exactly 0. Entry 38 is
// 0.707245 (-3 dB), entry 99 0.448883. Each entry is a multiple of 1/32768
// written to six decimals. No bounds handling here.
#pragma once

constexpr int ZELSP_GAIN_TABLE_SIZE = 200;

extern const float zelsp_gain_table[ZELSP_GAIN_TABLE_SIZE];
