#pragma once

#include <functional>

// What JUCE's plug-in clients set up for all their instances together: the message manager, and
// on Linux the message thread that serves it. JUCE makes them with the first instance and ends
// them with the last, counting instances without a lock, so two first instances made at once, or
// a first made while the last ends, set them up or end them over each other (two message
// managers, a message thread left serving a deleted queue, a message manager whose dispatch has
// stopped). Here they are made before the first object of this library is made and ended after
// the last is gone, and every creation and end of JUCE's objects runs one at a time.
//
// The lock: an end waits for the message thread (JUCE's destructors take the message manager's
// lock) before it takes this lock, and gives up the message manager's lock again while it waits
// for this one; a creation takes this lock alone and waits for nothing the message thread does.
// So the lock is never held while waiting for the message thread, nor waited for while keeping
// the message thread waiting, and the shared objects end only once no object of this library is
// left to take the message manager's lock.
namespace SharedJuceObjects
{
// Runs `create`, which returns whether it made an object that keeps the shared objects until its
// `end`, with the shared objects made and no other creation or end running.
bool create (const std::function<bool()>& create);

// Runs `end`, which may end JUCE objects and returns whether it ended one that `create` made,
// with no creation or other end running. The shared objects end after the last such object.
void end (const std::function<bool()>& end);
} // namespace SharedJuceObjects
