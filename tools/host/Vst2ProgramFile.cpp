#include "Vst2ProgramFile.h"

#include <cstdint>
#include <cstring>

namespace halvane2host
{
namespace
{
using Bytes = const unsigned char*;

// Counts and sizes are big-endian.
std::int64_t bigEndianInt (Bytes p)
{
    return (std::int32_t) ((std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3]);
}

// JUCE takes a magic number in either byte order.
bool hasMagic (Bytes p, const char* name)
{
    const char reversed[] = { name[3], name[2], name[1], name[0] };
    return std::memcmp (p, name, 4) == 0 || std::memcmp (p, reversed, 4) == 0;
}

// The records' layout: a common header of seven 32-bit fields, then per kind.
constexpr std::int64_t kHeader = 28;
constexpr std::int64_t kProgramParams = kHeader + 28;  // after the 28-character program name
constexpr std::int64_t kBankPrograms = kHeader + 128;  // after 128 reserved bytes
constexpr std::int64_t kBankChunk = kBankPrograms + 4; // after the chunk size
constexpr std::int64_t kProgramChunk = kProgramParams + 4;
} // namespace

bool vst2ProgramFileFits (const void* data, std::size_t size, int currentProgram)
{
    const auto* p = static_cast<Bytes> (data);
    const auto n = (std::int64_t) size;

    if (p == nullptr || n < kHeader || ! hasMagic (p, "CcnK") || bigEndianInt (p + 12) > 1)
        return true; // JUCE reads no further

    Bytes kind = p + 8;

    if (hasMagic (kind, "FxCk"))
    {
        const auto numParams = bigEndianInt (p + 24);
        return numParams <= (n - kProgramParams) / 4 && n >= kProgramParams;
    }

    if (hasMagic (kind, "FxBk"))
    {
        const auto numPrograms = bigEndianInt (p + 24);
        if (numPrograms < 0)
            return true;
        if (n < kBankPrograms + kProgramParams)
            return false;

        // Every program is read with the first one's length, and then by its own count.
        const auto numParams = bigEndianInt (p + kBankPrograms + 24);
        if (numParams < 0)
            return false;
        const auto programLength = kProgramParams + 4 * numParams;
        const auto programsRead = numPrograms > currentProgram ? numPrograms : (std::int64_t) currentProgram + 1;
        if (programsRead > (n - kBankPrograms) / programLength)
            return false;

        for (std::int64_t i = 0; i < programsRead; ++i)
            if (bigEndianInt (p + kBankPrograms + i * programLength + 24) != numParams)
                return false;
        return true;
    }

    if (hasMagic (kind, "FBCh"))
        return n >= kBankChunk;

    if (hasMagic (kind, "FPCh"))
        return n >= kProgramChunk;

    return true;
}
} // namespace halvane2host
