// First-order shelf with a gain in dB. The pole and zero sit at
// z = exp(-pi fc T) for corner frequencies derived from the gain. This generic
// rule only places the zero; the low and high shelves are the ones in use.
#pragma once

#include "zelsp_filter_hollin.h"

class zelsp_filter_hollin_shelf : public zelsp_filter_hollin
{
public:
    zelsp_filter_hollin_shelf() noexcept; // 1000 Hz, 0 dB

    void compute_coefficients() override;

    // Virtual slot 13: stores the gain and recomputes, even when unchanged.
    virtual void set_gain(float db);

    float gain_db = 0.0f;

protected:
    // Corners for a low-type shelf (0 dB counts as a boost), in Hz.
    void low_corners(float& pole_hz, float& zero_hz) const noexcept;
    // exp(-pi fc T): the product in double, the exponential in single.
    float corner_to_z(float corner_hz) const noexcept;
    // 10^(gain_db * 0.05) in single precision.
    float linear_gain() const noexcept;
};
