#pragma once

#include <cstring>
#include <new>
#include <utility>

// An object in storage of its own, so that a test can destroy it and fill its bytes with garbage:
// whatever still reads it afterwards reads the garbage (a virtual call through it crashes) instead
// of freed memory that happens to look alive.
template <typename T>
class PoisonedAfterDestruction
{
public:
    template <typename... Args>
    explicit PoisonedAfterDestruction (Args&&... args)
    {
        object = new (storage) T (std::forward<Args> (args)...);
    }
    ~PoisonedAfterDestruction() { destroyAndPoison(); }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }

    void destroyAndPoison()
    {
        if (object == nullptr)
            return;
        object->~T();
        object = nullptr;
        std::memset (storage, 0xa5, sizeof (storage));
    }

private:
    alignas (T) unsigned char storage[sizeof (T)];
    T* object = nullptr;

    PoisonedAfterDestruction (const PoisonedAfterDestruction&) = delete;
    PoisonedAfterDestruction& operator= (const PoisonedAfterDestruction&) = delete;
};
