#pragma once

#include <algorithm>
#include <mutex>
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
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        guards.push_back (guard);
    }

    void remove (Guard* guard)
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        guards.erase (std::remove (guards.begin(), guards.end(), guard), guards.end());
    }

    // Runs `use` on the first live guard that `matches`, with the list locked so that no guard
    // goes away meanwhile; whether one matched.
    template <typename Match, typename Use>
    bool withGuard (Match&& matches, Use&& use)
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        for (auto* guard : guards)
        {
            if (matches (*guard))
            {
                use (*guard);
                return true;
            }
        }
        return false;
    }

private:
    LiveGuards() = default;

    // Recursive: what runs under the lock may release another guard on the same thread.
    std::recursive_mutex mutex;
    std::vector<Guard*> guards;
};
