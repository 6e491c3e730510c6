// Every filter's measured magnitude response against its analytic one: a sine
// through process, its steady-state level, at a few frequencies. The analytic
// responses come from the analog prototypes and their bilinear mapping in
// double precision, not from the classes' own coefficients.
#include "zelsp_filter_allpass_second_order.h"
#include "zelsp_filter_band_pass.h"
#include "zelsp_filter_bilinear_low_pass.h"
#include "zelsp_filter_bilinear_pole.h"
#include "zelsp_filter_cubic_tuned.h"
#include "zelsp_filter_direct_form_two.h"
#include "zelsp_filter_hollin_low_pass.h"
#include "zelsp_filter_ladder_four_pole.h"
#include "zelsp_filter_rbj_band_pass.h"
#include "zelsp_filter_rbj_high_pass.h"
#include "zelsp_filter_rbj_high_shelf.h"
#include "zelsp_filter_rbj_low_shelf.h"
#include "zelsp_filter_rbj_multimode.h"
#include "zelsp_filter_rbj_notch.h"
#include "zelsp_filter_tan_coefficient.h"
#include "zelsp_filter_tan_one_pole.h"
#include "zelsp_filter_three_output.h"
#include "zelsp_filter_three_section_cascade.h"
#include "zelsp_filter_two_section_cascade.h"
#include "zelsp_test_support.h"

#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace {

using cplx = std::complex<double>;
const double kPi = 3.141592653589793;

// 4096-sample windows: every test frequency is a whole number of cycles per
// window, so projecting onto sin and cos gives the level without leakage.
constexpr int kWindow = 4096;
// Six windows, 24576 samples, are run and discarded before measuring, so the result is the steady
// state only if the filter's transient has died out by then.
constexpr int kSettle = 6 * kWindow;

// Steady-state gain of `filter` for a sine of `bin` cycles per window.
double measured_gain(zelsp_block& filter, int bin, double amplitude)
{
    // Radians per sample. For example, bin 93 at 44100 Hz is 93 · 44100 / 4096 ≈ 1001.3 Hz.
    const double w = 2.0 * kPi * bin / kWindow;
    for (int n = 0; n < kSettle; ++n)
        filter.process(static_cast<float>(amplitude * std::sin(w * n)));
    double s = 0.0;
    double c = 0.0;
    for (int n = 0; n < kWindow; ++n) {
        // The phase continues from n + kSettle, so the measured window joins the settling run
        // without a jump.
        const double y = filter.process(static_cast<float>(amplitude * std::sin(w * (n + kSettle))));
        s += y * std::sin(w * (n + kSettle));
        c += y * std::cos(w * (n + kSettle));
    }
    // For an output of level G·A and phase phi, s = G·A·N/2·cos(phi) and c = G·A·N/2·sin(phi). So
    // 2·hypot(s, c)/N/A returns G whatever the phase shift.
    return 2.0 * std::hypot(s, c) / kWindow / amplitude;
}

// s on the analog side for a digital frequency, with the corner f0 mapped to 1.
double warped(double f, double f0, double rate)
{
    // Bilinear frequency warping: f = f0 gives 1, f = 0 gives 0, and the value grows without bound
    // near rate / 2. Evaluating the analog prototype at j·warped(f) therefore gives the digital
    // response at f.
    return std::tan(kPi * f / rate) / std::tan(kPi * f0 / rate);
}

cplx z_inverse(double f, double rate)
{
    // The value of z^-1 on the unit circle at f, used by the models that are written directly in
    // z.
    return std::polar(1.0, -2.0 * kPi * f / rate);
}

// The library's biquads derive alpha = sinh(1 / 2q) sin(w0); the cookbook's
// sin(w0) / 2Q then has Q = 1 / (2 sinh(1 / 2q)).
double rbj_q(double q)
{
    // Converts the library's q to a cookbook Q. For example, q = 0.707 gives sinh(0.7072) ≈
    // 0.7677, so Q ≈ 0.651.
    return 1.0 / (2.0 * std::sinh(1.0 / (2.0 * q)));
}

cplx second_order_denominator(cplx s, double big_q)
{
    // Normalised second-order denominator with its corner at s = j.
    return s * s + s / big_q + 1.0;
}

double rbj_low_pass(double f, double f0, double q, double rate)
{
    const cplx s(0.0, warped(f, f0, rate));
    // Gain is 1 at DC and exactly Q at the corner, because the denominator there is j/Q.
    return std::abs(1.0 / second_order_denominator(s, rbj_q(q)));
}

double rbj_high_pass(double f, double f0, double q, double rate)
{
    const cplx s(0.0, warped(f, f0, rate));
    return std::abs(s * s / second_order_denominator(s, rbj_q(q)));
}

double rbj_band_pass(double f, double f0, double big_q, double rate)
{
    const cplx s(0.0, warped(f, f0, rate));
    // Takes the cookbook Q directly, not the library's q, so callers convert it first or pass Q
    // itself. The peak is exactly 1 at the corner.
    return std::abs((s / big_q) / second_order_denominator(s, big_q));
}

double rbj_notch(double f, double f0, double q, double rate)
{
    const cplx s(0.0, warped(f, f0, rate));
    // The zero at s = j sends the expected level toward 0 near the corner, where the tolerance's
    // 2e-4 absolute floor takes over.
    return std::abs((s * s + 1.0) / second_order_denominator(s, rbj_q(q)));
}

// Cookbook shelves with gain_db and slope S.
double rbj_shelf(bool high, double f, double f0, double gain_db, double slope, double rate)
{
    // a is the square root of the linear shelf gain, e.g. +9 dB gives a ≈ 1.679 and a² ≈ 2.818.
    const double a = std::pow(10.0, gain_db / 40.0);
    // The 1/Q term from the slope: S = 1 makes the first term vanish, so it is sqrt(2) at any
    // gain.
    const double inv_q = std::sqrt((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
    const cplx s(0.0, warped(f, f0, rate));
    const double ra = std::sqrt(a);
    if (!high)
        return std::abs(a * (s * s + ra * inv_q * s + a) / (a * s * s + ra * inv_q * s + 1.0));
    // The high shelf is the mirror image: 1 at s = 0 and a² as s grows without bound.
    return std::abs(a * (a * s * s + ra * inv_q * s + 1.0) / (s * s + ra * inv_q * s + a));
}

double one_pole_low_pass(double f, double f0, double rate)
{
    // First-order low-pass, 1/|1 + s|; at the corner this is 1/sqrt(2).
    return 1.0 / std::abs(cplx(1.0, warped(f, f0, rate)));
}

double svf(int output, double f, double f0, double q, double rate)
{
    const cplx s(0.0, warped(f, f0, rate));
    const cplx d = s * s + s / q + 1.0;
    // Output 0 is low-pass, 1 is high-pass, and any other value is band-pass, whose peak at the
    // corner equals q, e.g. 2 for q = 2.
    const cplx n = output == 0 ? cplx(1.0) : output == 1 ? s * s : s;
    return std::abs(n / d);
}

// make returns a freshly configured filter, expected maps a frequency in Hz and a rate to a
// magnitude, and amplitude is the level of the test sine.
struct ResponseCase
{
    const char* name;
    float rate;
    std::function<std::unique_ptr<zelsp_block>()> make;
    std::function<double(double f, double rate)> expected;
    double amplitude;
};

template <typename Filter, typename Configure>
std::function<std::unique_ptr<zelsp_block>()> maker(float rate, Configure configure)
{
    // rate and configure are captured by value so the factory can run after response_cases
    // returns. The sample rate is set before configure runs, so the filter is configured at the
    // case's rate.
    return [rate, configure] {
        auto f = std::make_unique<Filter>();
        f->set_sample_rate(rate);
        configure(*f);
        return std::unique_ptr<zelsp_block>(std::move(f));
    };
}

std::vector<ResponseCase> response_cases()
{
    std::vector<ResponseCase> cases;
    const float fs = 44100.0f;
    const float fs48 = 48000.0f;

    // Only the frequency is set, so the model's q of 0.707 must match the filter's default q.
    cases.push_back({"rbj high-pass 2 kHz q 0.707", fs,
        maker<zelsp_filter_rbj_high_pass>(fs, [](auto& f) { f.set_frequency(2000.0f); }),
        [](double f, double r) { return rbj_high_pass(f, 2000.0, 0.707, r); }, 0.5});
    // Only q is set; the expected curve centred at 1000 Hz means the filter must default to 1 kHz.
    cases.push_back({"rbj band-pass 1 kHz q 2 at 48 kHz", fs48,
        maker<zelsp_filter_rbj_band_pass>(fs48, [](auto& f) { f.set_q(2.0f); }),
        [](double f, double r) { return rbj_band_pass(f, 1000.0, rbj_q(2.0), r); }, 0.5});
    cases.push_back({"rbj notch 3 kHz q 1", fs,
        maker<zelsp_filter_rbj_notch>(fs, [](auto& f) { f.set_frequency(3000.0f); f.set_q(1.0f); }),
        [](double f, double r) { return rbj_notch(f, 3000.0, 1.0, r); }, 0.5});
    // At amplitude 0.25 the peak gain of about 2.82 gives an output of about 0.70.
    cases.push_back({"rbj low shelf 500 Hz +9 dB S 1", fs,
        maker<zelsp_filter_rbj_low_shelf>(fs, [](auto& f) { f.set_frequency(500.0f); f.set_gain(9.0f); }),
        [](double f, double r) { return rbj_shelf(false, f, 500.0, 9.0, 1.0, r); }, 0.25});
    cases.push_back({"rbj low shelf 800 Hz -12 dB S 0.5 at 48 kHz", fs48,
        maker<zelsp_filter_rbj_low_shelf>(fs48, [](auto& f) {
            f.set_frequency(800.0f); f.set_gain(-12.0f); f.set_slope(0.5f); }),
        [](double f, double r) { return rbj_shelf(false, f, 800.0, -12.0, 0.5, r); }, 0.5});
    cases.push_back({"rbj high shelf 4 kHz -6 dB S 1", fs,
        maker<zelsp_filter_rbj_high_shelf>(fs, [](auto& f) { f.set_frequency(4000.0f); f.set_gain(-6.0f); }),
        [](double f, double r) { return rbj_shelf(true, f, 4000.0, -6.0, 1.0, r); }, 0.5});
    cases.push_back({"rbj high shelf 2 kHz +6 dB S 0.8", fs,
        maker<zelsp_filter_rbj_high_shelf>(fs, [](auto& f) {
            f.set_frequency(2000.0f); f.set_gain(6.0f); f.set_slope(0.8f); }),
        [](double f, double r) { return rbj_shelf(true, f, 2000.0, 6.0, 0.8, r); }, 0.25});
    // Mode 1 is compared with the high-pass model at the default q of 0.707.
    cases.push_back({"rbj multimode high-pass 700 Hz", fs,
        maker<zelsp_filter_rbj_multimode>(fs, [](auto& f) { f.set_mode(1); f.set_frequency(700.0f); }),
        [](double f, double r) { return rbj_high_pass(f, 700.0, 0.707, r); }, 0.5});
    cases.push_back({"two-section cascade 2 kHz", fs,
        maker<zelsp_filter_two_section_cascade>(fs, [](auto& f) { f.set_frequency(2000.0f); }),
        [](double f, double r) {
            // The sections run in series, so the expected response is the product of their
            // responses, each q going through rbj_q.
            return rbj_low_pass(f, 2000.0, 0.5412, r) * rbj_low_pass(f, 2000.0, 1.3066, r); }, 0.5});
    cases.push_back({"three-section cascade 5 kHz at 48 kHz", fs48,
        maker<zelsp_filter_three_section_cascade>(fs48, [](auto& f) { f.set_frequency(5000.0f); }),
        [](double f, double r) {
            return rbj_low_pass(f, 5000.0, 0.5176, r) * rbj_low_pass(f, 5000.0, 0.7071, r)
                   * rbj_low_pass(f, 5000.0, 1.9319, r); }, 0.5});
    cases.push_back({"second-order allpass 1.5 kHz q 3", fs,
        maker<zelsp_filter_allpass_second_order>(fs, [](auto& f) { f.set_frequency(1500.0f); f.set_q(3.0f); }),
        [](double, double) { return 1.0; }, 0.5});
    cases.push_back({"direct-form-II allpass 600 Hz q 0.5", fs,
        maker<zelsp_filter_direct_form_two>(fs, [](auto& f) { f.set_frequency(600.0f); f.set_q(0.5f); }),
        [](double, double) { return 1.0; }, 0.5});
    // alpha = sin(w0) / (1 + 100 q) is the cookbook's band-pass with Q = (1 + 100 q) / 2.
    cases.push_back({"width band-pass 2 kHz q 0.05", fs,
        maker<zelsp_filter_band_pass>(fs, [](auto& f) { f.set_frequency(2000.0f); f.set_q(0.05f); }),
        [](double f, double r) { return rbj_band_pass(f, 2000.0, 3.0, r); }, 0.5});
    // With q 0, the mapping in the comment above gives Q = (1 + 0) / 2 = 0.5, at the default 1
    // kHz.
    cases.push_back({"width band-pass 1 kHz q 0 at 48 kHz", fs48,
        maker<zelsp_filter_band_pass>(fs48, [](auto& f) { f.set_q(0.0f); }),
        [](double f, double r) { return rbj_band_pass(f, 1000.0, 0.5, r); }, 0.5});
    cases.push_back({"hollin low-pass 1.2 kHz", fs,
        maker<zelsp_filter_hollin_low_pass>(fs, [](auto& f) { f.set_frequency(1200.0f); }),
        [](double f, double r) {
            // e is the pole, exp(-pi · 1200 / rate).
            const double e = std::exp(-kPi * 1200.0 / r);
            // Dividing by 1.12 sets the DC gain to (b0 · 1.12) / (1 - e) = 1, because the zero
            // term adds 0.12 at z = 1.
            const double b0 = (1.0 - e) / 1.12;
            return std::abs(b0 * (1.0 + 0.12 * z_inverse(f, r)) / (1.0 - e * z_inverse(f, r))); }, 0.5});
    for (float value : {0.0f, 6.0f}) {
        cases.push_back({value == 0.0f ? "ladder 2 kHz, no resonance" : "ladder 2 kHz, resonance 6", fs,
            maker<zelsp_filter_ladder_four_pole>(fs, [value](auto& f) { f.set_frequency(2000.0f); f.set_q(value); }),
            [value](double f, double r) {
                // c is the ladder's cutoff term 1.16 · 2f / rate, the same formula the Ladder
                // tests check on the class.
                const double c = 1.16 * 2.0 * 2000.0 / r;
                const double q = 0.4 * value;
                const cplx zi = z_inverse(f, r);
                const cplx stage = (1.0 + 0.3 * zi) / (1.0 - (1.0 - c) * zi);
                // Each of the four stages contributes (1 + 0.3 z^-1) / (1 - (1 - c) z^-1). At DC
                // the stage gives 1.3 / c, so the loop gives 0.35013 · 1.3^4 ≈ 1.000006.
                const cplx loop = std::pow(c, 4) * 0.35013 * std::pow(stage, 4);
                const double feedback = (1.0 - 0.15 * c * c) * q;
                // With value 0 the feedback is 0, so the DC gain is 2 · 1.000006 ≈ 2.00001.
                return std::abs((2.0 + 0.75 * q) * loop / (1.0 + feedback * loop * zi)); }, 0.05});
    }
    cases.push_back({"bilinear low-pass 3 kHz", fs,
        maker<zelsp_filter_bilinear_low_pass>(fs, [](auto& f) { f.set_frequency(3000.0f); }),
        [](double f, double r) { return one_pole_low_pass(f, 3000.0, r); }, 0.5});
    cases.push_back({"bilinear pole 2 kHz at 48 kHz", fs48,
        maker<zelsp_filter_bilinear_pole>(fs48, [](auto& f) { f.set_frequency(2000.0f); }),
        [](double f, double r) {
            const double t = std::tan(kPi * 2000.0 / r);
            // This is 1 / (1 + a1 z^-1) with a1 = (t - 1)/(t + 1); at a quarter of the rate t = 1,
            // so a1 = 0 and the gain is flat 1.
            return std::abs(1.0 / (1.0 + (t - 1.0) / (t + 1.0) * z_inverse(f, r))); }, 0.25});
    cases.push_back({"tan one-pole 800 Hz", fs,
        maker<zelsp_filter_tan_one_pole>(fs, [](auto& f) { f.set_frequency(800.0f); }),
        [](double f, double r) { return one_pole_low_pass(f, 800.0, r); }, 0.5});
    cases.push_back({"tan-coefficient allpass 2.5 kHz", fs,
        maker<zelsp_filter_tan_coefficient>(fs, [](auto& f) { f.set_frequency(2500.0f); }),
        [](double, double) { return 1.0; }, 0.5});
    cases.push_back({"cubic-tuned one-pole 3 kHz", fs,
        maker<zelsp_filter_cubic_tuned>(fs, [](auto& f) { f.set_frequency(3000.0f); }),
        [](double f, double r) {
            // x is the frequency as a fraction of Nyquist; for 3000 Hz at 44100 Hz it is 0.136.
            const double x = 2.0 * 3000.0 / r;
            const double k = -0.69346 * x * x * x - 0.59515 * x * x + 3.2937 * x - 1.0072;
            const cplx zi = z_inverse(f, r);
            // The DC gain is (k + 1) · 0.5 · 2 / (1 + k) = 1 for any k other than -1.
            return std::abs((k + 1.0) * 0.5 * (1.0 + zi) / (1.0 + k * zi)); }, 0.5});
    for (int type = 0; type < 3; ++type) {
        // The order of the names follows the output index used by svf: low, high, band.
        static const char* const names[] = {"state-variable low-pass 1 kHz q 2",
                                            "state-variable high-pass 1 kHz q 2",
                                            "state-variable band-pass 1 kHz q 2"};
        cases.push_back({names[type], fs,
            maker<zelsp_filter_three_output>(fs, [type](auto& f) { f.set_q(2.0f); f.set_output_type(type); }),
            [type](double f, double r) { return svf(type, f, 1000.0, 2.0, r); }, 0.25});
    }
    return cases;
}

} // namespace

// Tolerance: 0.3 % of the expected level, or 2e-4 absolute near a zero.
TEST(FilterResponse, MeasuredLevelMatchesTheAnalyticResponse)
{
    // These bins span about 96.9 Hz to 11994 Hz at 44100 Hz, and about 105.5 Hz to 13055 Hz at
    // 48000 Hz.
    const int bins[] = {9, 93, 186, 464, 1114};
    for (const ResponseCase& c : response_cases()) {
        SCOPED_TRACE(c.name);
        for (int bin : bins) {
            const double f = static_cast<double>(bin) * c.rate / kWindow;
            // Each bin gets a new filter, so no state carries over from the previous frequency.
            auto filter = c.make();
            const double measured = measured_gain(*filter, bin, c.amplitude);
            const double expected = c.expected(f, c.rate);
            // The tolerance is relative above about 0.067 expected level and absolute below it,
            // where 0.003 · expected falls under 2e-4.
            EXPECT_NEAR(measured, expected, std::max(0.003 * expected, 2e-4)) << f << " Hz";
        }
    }
}
