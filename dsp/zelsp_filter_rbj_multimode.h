// RBJ-cookbook biquad whose response is chosen by a mode number:
// 0 low-pass, 1 high-pass, 2 band-pass (0 dB peak).
#pragma once

#include "zelsp_filter_rbj.h"

class zelsp_filter_rbj_multimode : public zelsp_filter_rbj
{
public:
    zelsp_filter_rbj_multimode() noexcept; // low-pass, 1000 Hz, q 0.707, 44100 Hz

    // Another mode number only updates w0, cos_w0, sin_w0 and alpha.
    void compute_coefficients() override;

    // Virtual slot 14. A new mode clears the history, then recomputes; the
    // current one changes nothing. Any int is stored.
    virtual void set_mode(int new_mode);

    int mode = 0;
};
