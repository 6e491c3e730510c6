#pragma once

// Host threads that call the plug-in at the same moment, in a test process that a hang ends with
// a failing exit instead of holding up the run.
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halvane2test
{
// The round a test of rounds is in, for what endProcessIfStillRunningAfter says.
inline std::atomic<int> roundReached { 0 };

// How many threads make instances at once, and a time limit far beyond what their rounds take,
// also under AddressSanitizer.
constexpr int kThreadsAtOnce = 4;
constexpr unsigned kRoundsTimeLimitSeconds = 120;

// Ends this process with exit code 5, saying so and naming the round reached, if it still runs
// `seconds` from now: a case run as a death test then fails by its exit code rather than hanging
// the test run.
inline void endProcessIfStillRunningAfter (unsigned seconds)
{
    std::signal (SIGALRM, [] (int) {
        char said[32] = "hung in round ";
        size_t length = 14;
        char digits[12];
        int count = 0;
        for (int n = roundReached.load(); count == 0 || n > 0; n /= 10)
            digits[count++] = (char) ('0' + n % 10);
        while (count > 0)
            said[length++] = digits[--count];
        said[length++] = '\n';
        [[maybe_unused]] const auto written = write (STDERR_FILENO, said, length);
        _exit (5);
    });
    alarm (seconds);
}

// JUCE's message thread connects to the X display whenever the first instance sets it up (to
// ":0.0" when DISPLAY is unset), which takes server round trips; a display name that names no
// server lets it go on at once, the rest unchanged.
inline void withoutDisplay() { setenv ("DISPLAY", "none", 1); }

// Runs `body` (given its thread's index) on `count` new threads, and `meanwhile` on this one, all
// let go at one moment once every thread is running; returns when all are done.
inline void runAtOnce (int count, const std::function<void (int)>& body, const std::function<void()>& meanwhile = {})
{
    std::atomic<int> waiting { count + 1 };
    const auto startTogether = [&waiting] {
        --waiting;
        while (waiting.load() > 0)
            std::this_thread::yield();
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&, i] {
            startTogether();
            body (i);
        });
    startTogether();
    if (meanwhile)
        meanwhile();
    for (auto& t : threads)
        t.join();
}

// How the instances made at the same moment in one round are released.
enum class Release
{
    onTheMainThreadAfterwards,
    onTheirThreads,
    onTheMainThreadWhileTheNextAreMade,
};

// Rounds in which kThreadsAtOnce threads each make an instance at the same moment (`make` returns
// it, or null for none) and the instances are released with `end` as `release` says. Every round
// starts with none alive, but where the main thread releases the last round's while the next are
// made. Returns how many instances were not made.
template <typename Instance, typename Make, typename End>
int roundsOfInstancesMadeAtOnce (Release release, int rounds, Make&& make, End&& end)
{
    std::atomic<int> notMade { 0 };
    std::vector<Instance> previous;
    for (int round = 0; round < rounds; roundReached = ++round)
    {
        std::vector<Instance> made (kThreadsAtOnce);
        runAtOnce (
            kThreadsAtOnce,
            [&] (int thread) {
                Instance instance = make();
                if (! instance)
                    ++notMade;
                else if (release == Release::onTheirThreads)
                    end (instance);
                else
                    made[(size_t) thread] = std::move (instance);
            },
            [&] {
                for (auto& instance : previous)
                    end (instance);
                previous.clear();
            });

        if (release == Release::onTheMainThreadWhileTheNextAreMade)
            previous = std::move (made);
        else
            for (auto& instance : made)
                if (instance)
                    end (instance);
    }
    for (auto& instance : previous)
        end (instance);
    return notMade;
}
} // namespace halvane2test
