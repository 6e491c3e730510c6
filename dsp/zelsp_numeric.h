// Small numeric helpers shared by the zelsp units. Header-only, no state.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

// Zero or denormal (exponent bits all zero) becomes exactly +0; anything else
// passes unchanged. Keeps recursive loops off the slow denormal path.
inline float zelsp_flush_denormal(float v) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) == 0u ? 0.0f : v;
}

// Truncation toward zero that is defined for every input. NaN and values
// below the int range give INT_MIN, values above it INT_MAX; every length
// setter refuses both, so a nonsense request never becomes an index.
inline int zelsp_truncate(double v) noexcept
{
    if (!(v > -2147483649.0))
        return INT_MIN;
    if (!(v < 2147483648.0))
        return INT_MAX;
    return static_cast<int>(v);
}

// "Rounded half up": 0.5 added in double precision, then truncated.
inline int zelsp_round_half_up(float v) noexcept
{
    return zelsp_truncate(static_cast<double>(v) + 0.5);
}

// One step along a ring of `bound` positions. The >= (rather than ==) keeps
// an index that somehow sits past the bound from running off the buffer.
inline int zelsp_advance(int i, int bound) noexcept
{
    ++i;
    return i >= bound ? 0 : i;
}

// Any int folded into [0, n) (floored modulo); n < 1 gives 0. The in-range
// case costs one comparison, which is all the per-sample callers ever hit.
inline int zelsp_wrap_index(int i, int n) noexcept
{
    if (n < 1)
        return 0;
    if (i >= 0 && i < n)
        return i;
    if (i < 0 && i + n >= 0)
        return i + n;
    int r = i % n;
    return r < 0 ? r + n : r;
}
