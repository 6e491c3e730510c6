// Shared helpers for the zelsp tests.
#pragma once

#include "zelsp_sample_rate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Half a unit in the last printed digit of `printed` ("0.109003",
// "4.56832e-3"), widened by four float ULP for the maths library.
inline double printed_tolerance(const char* printed, double value)
{
    const char* dot = std::strchr(printed, '.');
    int decimals = 0;
    if (dot != nullptr) {
        for (const char* c = dot + 1; *c >= '0' && *c <= '9'; ++c)
            ++decimals;
    }
    int exponent = 0;
    if (const char* e = std::strpbrk(printed, "eE"))
        exponent = std::atoi(e + 1);
    const double ulp = std::fabs(std::nextafter(static_cast<float>(value), INFINITY) - static_cast<float>(value));
    return 0.5 * std::pow(10.0, exponent - decimals) + 4.0 * ulp;
}

// The value as printed, to its printed precision.
#define EXPECT_PRINTED(actual, printed)                                                 \
    do {                                                                                \
        const double zelsp_expected_ = std::strtod(printed, nullptr);                   \
        EXPECT_NEAR(static_cast<double>(actual), zelsp_expected_,                       \
                    printed_tolerance(printed, zelsp_expected_))                        \
            << "expected " << printed;                                                  \
    } while (0)

// Puts the process-wide rate back to its load-time values after each test
// that changes it.
class ProcessRate : public ::testing::Test
{
protected:
    void SetUp() override { zelsp_set_sample_rate(44100.0f); }
    void TearDown() override { zelsp_set_sample_rate(44100.0f); }
};

// A unit impulse followed by zeros.
inline float impulse(int n)
{
    return n == 0 ? 1.0f : 0.0f;
}
