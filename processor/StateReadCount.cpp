/*
 * Keeps one counter per thread: noteRead raises it and onThisThread returns it.
 */
#include "StateReadCount.h"

namespace StateReadCount
{
namespace
{
thread_local std::uint64_t count = 0;
}

void noteRead() noexcept { ++count; }
std::uint64_t onThisThread() noexcept { return count; }
} // namespace StateReadCount
