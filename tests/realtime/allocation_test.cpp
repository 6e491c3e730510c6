// Counts every operator new of the process while the audio thread is inside processBlock.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct CountAllocations
{
    CountAllocations() { counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
using namespace enginetest;

TEST (RealTime, ProcessBlockAllocatesNothingAtAPreparedRate)
{
    for (auto [ins, outs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
    {
        Halvane2AudioProcessor p;
        prepare (p, 48000.0, 512, ins, outs);
        auto block = noise (2, 512, 0.5f);
        juce::MidiBuffer midi;

        allocations = 0;
        for (int i = 0; i < 200; ++i)
        {
            // Host automation arrives on the audio thread just before a block.
            p.getTaggedParameter (i % kNumParameters)->setValue ((float) (i % 7) / 6.0f);
            CountAllocations scope;
            p.processBlock (block, midi);
        }
        EXPECT_EQ (allocations.load(), 0) << ins << " in, " << outs << " out";

        // The counter itself works: a rate change re-prepares and reallocates the delay lines.
        p.setRateAndBufferSizeDetails (96000.0, 512);
        {
            CountAllocations scope;
            p.processBlock (block, midi);
        }
        EXPECT_GT (allocations.load(), 0);
    }
}

TEST (RealTime, TheHostsBypassAllocatesNothingAtAPreparedRate)
{
    // Switched every few blocks, in blocks up to four times longer than prepared.
    for (auto [ins, outs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
        for (int block : { 256, 1024 })
        {
            Halvane2AudioProcessor p;
            prepare (p, 48000.0, 256, ins, outs);
            auto buffer = noise (2, block, 0.5f);
            juce::MidiBuffer midi;

            allocations = 0;
            for (int i = 0; i < 100; ++i)
            {
                CountAllocations scope;
                if ((i / 3) % 2 == 1)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
            }
            EXPECT_EQ (allocations.load(), 0) << ins << " in, " << outs << " out, blocks of " << block;
        }
}
} // namespace
