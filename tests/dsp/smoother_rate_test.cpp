/*
 * Tests the process-wide sample rate and period pair, and the one-pole smoother and envelope
 * follower built on that period. The pair can be read with load() or as plain floats, and
 * zelsp_set_sample_rate updates both. A smoother stores its attack and release times and derives
 * each coefficient from the time and the period current when it is set or updated. The tick moves
 * the state toward the target. Every test that changes the rate puts back 44100, and the Smoother
 * fixture runs ProcessRate's setup before zelsp_smoother_init.
 */
#include "zelsp_sample_rate.h"
#include "zelsp_smoother.h"
#include "zelsp_test_support.h"

#include <cstring>
#include <thread>

namespace {

// The fixture starts every smoother test from the values zelsp_smoother_init gives.
class Smoother : public ProcessRate
{
protected:
    void SetUp() override
    {
        ProcessRate::SetUp();
        zelsp_smoother_init(&smoother);
    }
    zelsp_smoother smoother;
};

} // namespace

TEST(SampleRate, LoadTimeValuesAndTheSetter)
{
    // No test leaves the pair changed, so these are the load-time values.
    EXPECT_EQ(static_cast<float>(zelsp_sample_rate), 44100.0f);
    EXPECT_EQ(zelsp_sample_period.load(), 1.0f / 44100.0f);
    EXPECT_PRINTED(zelsp_sample_period.load(), "2.2675737e-5");

    zelsp_set_sample_rate(96000.0f);
    EXPECT_EQ(zelsp_get_sample_rate(), 96000.0f);
    EXPECT_EQ(zelsp_sample_period.load(), 1.0f / 96000.0f);

    // Plain float syntax works both ways.
    zelsp_sample_rate = 22050.0f;
    // The rate and the period are assigned separately here, so the pair stays consistent. The
    // final setter call restores 44100 for later tests.
    zelsp_sample_period = 1.0f / zelsp_sample_rate;
    const float rate = zelsp_sample_rate;
    EXPECT_EQ(rate, 22050.0f);
    EXPECT_EQ(zelsp_get_sample_rate(), 22050.0f);
    zelsp_set_sample_rate(44100.0f);
}

// The writer alternates between two rates 20000 times. Any value the reader sees must be exactly
// one of the two.
TEST(SampleRate, ConcurrentWritersAndReadersSeeWholeValues)
{
    // Meant for ThreadSanitizer; in a plain build it checks values are never torn.
    std::thread writer([] {
        for (int i = 0; i < 20000; ++i)
            zelsp_set_sample_rate(i % 2 == 0 ? 48000.0f : 44100.0f);
    });
    for (int i = 0; i < 20000; ++i) {
        const float rate = zelsp_get_sample_rate();
        ASSERT_TRUE(rate == 48000.0f || rate == 44100.0f) << rate;
    }
    writer.join();
    // The rate is restored only after join(), so the writer cannot overwrite it afterwards.
    zelsp_set_sample_rate(44100.0f);
}

// The printed coefficients match exp(-1/(time × rate)). For example, 1 ms at 44.1 kHz gives
// exp(-1/44.1) = 0.977579, and 5 ms at 48 kHz gives exp(-1/240) = 0.995842.
TEST_F(Smoother, CoefficientsForTimeAndRate)
{
    EXPECT_EQ(smoother.attack_time, 0.001f);
    EXPECT_EQ(smoother.release_time, 0.001f);
    EXPECT_PRINTED(smoother.attack_coef, "0.977579");
    EXPECT_EQ(smoother.release_coef, smoother.attack_coef);
    EXPECT_EQ(smoother.state, 0.0f);
    EXPECT_EQ(smoother.target, 0.0f);

    const struct { float rate; const char* coef; } cases[] = {
        {44100.0f, "0.995475"}, {48000.0f, "0.995842"}, {96000.0f, "0.997919"},
    };
    for (const auto& c : cases) {
        zelsp_set_sample_rate(c.rate);
        zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.005f);
        zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_RELEASE, 0.005f);
        EXPECT_PRINTED(smoother.attack_coef, c.coef);
        EXPECT_EQ(smoother.release_coef, smoother.attack_coef);
    }
}

// zelsp_smoother_update recomputes both coefficients from the stored times at the new rate. State
// and target are left untouched, so smoothing continues from where it was.
TEST_F(Smoother, UpdateFollowsTheRateAndKeepsStateAndTarget)
{
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.005f);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_RELEASE, 0.005f);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_TARGET, 0.8f);
    zelsp_smoother_tick(&smoother);
    const float state = smoother.state;
    zelsp_set_sample_rate(48000.0f);
    zelsp_smoother_update(&smoother);
    EXPECT_PRINTED(smoother.attack_coef, "0.995842");
    EXPECT_PRINTED(smoother.release_coef, "0.995842");
    EXPECT_EQ(smoother.state, state);
    EXPECT_EQ(smoother.target, 0.8f);
}

// The ids around the valid ones, plus 0 and a negative value, must leave the struct byte-for-byte
// unchanged.
TEST_F(Smoother, UnknownIdsChangeNothing)
{
    zelsp_smoother before = smoother;
    for (int id : {535, 0, 400, 541, -530})
        zelsp_smoother_set(&smoother, id, 7.0f);
    EXPECT_EQ(std::memcmp(&before, &smoother, sizeof smoother), 0);
}

// With a coefficient of 0, a tick's (state - target) × coef + target is just the target, so one
// tick reaches it.
TEST_F(Smoother, ZeroTimeJumpsToTheTarget)
{
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.0f);
    EXPECT_EQ(smoother.attack_coef, 0.0f);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_TARGET, 0.3f);
    EXPECT_EQ(zelsp_smoother_tick(&smoother), 0.3f);
}

// With a coefficient of about 0.797 and a target of 0, the smoother's state shrinks each tick. The
// tick must skip the subnormal range and reach exactly 0. The follower, starting at 1e-37, goes
// below FLT_MIN (about 1.18e-38) within about ten ticks, and it must be seen there.
TEST_F(Smoother, TickFlushesADenormalStateAndTheFollowerDoesNot)
{
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.0001f); // coefficient ~0.797
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_RELEASE, 0.0001f);
    smoother.state = 1.0f;
    bool reached_zero = false;
    for (int n = 0; n < 2000 && !reached_zero; ++n) {
        const float s = zelsp_smoother_tick(&smoother);
        ASSERT_NE(std::fpclassify(s), FP_SUBNORMAL) << n;
        reached_zero = s == 0.0f;
    }
    EXPECT_TRUE(reached_zero);

    smoother.state = 1e-37f;
    bool saw_denormal = false;
    for (int n = 0; n < 200; ++n)
        saw_denormal |= std::fpclassify(zelsp_follower_tick(&smoother)) == FP_SUBNORMAL;
    EXPECT_TRUE(saw_denormal);
}

// The attack coefficient is used only when the target is above the state. A falling or equal
// target uses the release coefficient. When the state equals the target, the result does not
// change whatever the coefficient.
TEST_F(Smoother, FollowerPicksAttackRisingAndReleaseOtherwise)
{
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.001f);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_RELEASE, 0.0f); // release jumps
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_TARGET, 1.0f);
    const float rising = zelsp_follower_tick(&smoother);
    EXPECT_EQ(rising, (0.0f - 1.0f) * smoother.attack_coef + 1.0f);

    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_TARGET, 0.0f);
    EXPECT_EQ(zelsp_follower_tick(&smoother), 0.0f); // falling: release coefficient 0

    smoother.state = 0.25f;
    smoother.target = 0.25f;
    smoother.release_coef = 0.5f;
    EXPECT_EQ(zelsp_follower_tick(&smoother), 0.25f); // equal: release, no change
}

TEST_F(Smoother, ResetZeroesTheStateOnly)
{
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_TARGET, 0.5f);
    zelsp_smoother_tick(&smoother);
    zelsp_smoother_reset(&smoother);
    EXPECT_EQ(smoother.state, 0.0f);
    EXPECT_EQ(smoother.target, 0.5f);
}

TEST_F(Smoother, FiveMillisecondsSettleToOnePercentInAbout23Ms)
{
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_ATTACK, 0.005f);
    zelsp_smoother_set(&smoother, ZELSP_SMOOTHER_TARGET, 1.0f);
    int n = 0;
    while (zelsp_smoother_tick(&smoother) < 0.99f)
        ++n;
    EXPECT_NEAR(static_cast<double>(n) / 44.1, 23.0, 0.5);
}
