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

// Ends this process with exit code 5, saying so and naming the round reached, if it still runs
// `seconds` from now: a case run as a death test then fails by its exit code rather than hanging
// the test run.
inline void endProcessIfStillRunningAfter (unsigned seconds)
{
    std::signal (SIGALRM, [] (int) {
        char said[] = "hung in round          \n";
        for (int n = roundReached.load(), at = 22; at > 13; --at, n /= 10)
        {
            said[at] = (char) ('0' + n % 10);
            if (n < 10)
                break;
        }
        [[maybe_unused]] const auto written = write (STDERR_FILENO, said, sizeof said - 1);
        _exit (5);
    });
    alarm (seconds);
}

// JUCE's message thread connects to the X display whenever the first instance sets it up, which
// takes a server round trip or more; without a display it goes on at once, the rest unchanged.
inline void withoutDisplay() { unsetenv ("DISPLAY"); }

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
} // namespace halvane2test
