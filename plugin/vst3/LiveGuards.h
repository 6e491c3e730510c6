#pragma once

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

// The guards of one kind that are alive in this module. A host hands back pointers it got from
// them, or pointers of its own; only comparing against this list tells which is which, since an
// object of unknown origin cannot be asked what it is. Never used on the audio thread.
template <typename Guard>
class LiveGuards
{
public:
    static LiveGuards& instance()
    {
        static LiveGuards guards;
        return guards;
    }

    void add (Guard* guard)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        guards.push_back (guard);
    }

    void remove (Guard* guard)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        guards.erase (std::remove (guards.begin(), guards.end(), guard), guards.end());
    }

    // What `take` returns for the first live guard that `matches` (a default value when none
    // does), with the list locked so that no guard goes away meanwhile. Every creation and release
    // of a guard on any thread waits for this lock, so `take` only takes a reference; whatever
    // calls JUCE or the host runs after the lock is released.
    template <typename Match, typename Take>
    auto take (Match&& matches, Take&& take) -> decltype (take (std::declval<Guard&>()))
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto* guard : guards)
            if (matches (*guard))
                return take (*guard);
        return {};
    }

private:
    LiveGuards() = default;

    std::mutex mutex;
    std::vector<Guard*> guards;
};
