#include "SharedJuceObjects.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 // JUCE's message thread for plug-ins, the one its clients share, is declared over X's headers.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <mutex>
#include <optional>
#include <utility>

namespace
{
// What JUCE's clients hold for each instance, held once more for as long as any object of this
// library lives, so that JUCE's own code never makes or ends it.
struct Shared
{
    juce::ScopedJuceInitialiser_GUI initialiser;
#if JUCE_LINUX || JUCE_BSD
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
#endif
};

// Recursive: a creation or end may call the host, which may create or release on the same thread.
std::recursive_mutex lock;
thread_local int depth = 0; // creations and ends this thread is inside
int objects = 0;            // made by create and not yet ended
// Not ended when the library unloads: objects a host never released still hold it then, as they
// would hold JUCE's own.
Shared* shared = nullptr;

// This thread inside a creation or end, with the lock held.
class Inside
{
public:
    Inside() : held (lock) { ++depth; }
    explicit Inside (std::unique_lock<std::recursive_mutex>&& taken) : held (std::move (taken)) { ++depth; }
    ~Inside() { --depth; }

private:
    std::unique_lock<std::recursive_mutex> held;
};

// Outside every other creation and end of this thread only: an outer one may still need them.
void endIfUnused()
{
    if (depth == 1 && objects == 0 && shared != nullptr)
        delete std::exchange (shared, nullptr);
}
} // namespace

bool SharedJuceObjects::create (const std::function<bool()>& create)
{
    const Inside inside;
    if (shared == nullptr)
        shared = new Shared();

    bool made = false;
    try
    {
        made = create();
    }
    catch (...)
    {
        endIfUnused();
        throw;
    }
    if (made)
        ++objects;
    endIfUnused();
    return made;
}

void SharedJuceObjects::end (const std::function<bool()>& end)
{
    const auto endOne = [&end] {
        if (end())
            --objects;
    };

    if (depth > 0)
    {
        const Inside inside;
        endOne();
        return;
    }

#if JUCE_LINUX || JUCE_BSD
    for (;;)
    {
        {
            // JUCE's destructors wait for the message thread: that wait comes first, with the lock
            // free, and JUCE's then finds the message manager locked by this thread already.
            std::optional<juce::MessageManagerLock> messageThreadWaits;
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                messageThreadWaits.emplace();

            std::unique_lock<std::recursive_mutex> taken (lock, std::try_to_lock);
            if (taken.owns_lock())
            {
                const Inside inside (std::move (taken));
                endOne();
                break;
            }
        }
        // Another creation or end runs, which may wait for the message thread: waited for with
        // the message manager's lock given up.
        const std::lock_guard<std::recursive_mutex> waitForIt (lock);
    }
#else
    {
        const Inside inside;
        endOne();
    }
#endif

    // With the message manager's lock given up: ending the message thread waits for it.
    const Inside inside;
    endIfUnused();
}
