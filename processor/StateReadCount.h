#pragma once

#include <cstdint>

// How many state blocks the processor has read on the calling thread. A format layer that hands
// bytes on through code that reports no outcome learns from it whether the processor found a
// state in them.
namespace StateReadCount
{
void noteRead() noexcept;
std::uint64_t onThisThread() noexcept;
} // namespace StateReadCount
