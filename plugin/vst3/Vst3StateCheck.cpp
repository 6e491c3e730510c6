#include "Vst3StateCheck.h"

#include <cstdint>
#include <cstring>

namespace Vst3StateCheck
{
namespace
{
using Bytes = const unsigned char*;

std::uint32_t bigEndian32 (Bytes p) { return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3]; }
std::uint32_t littleEndian32 (Bytes p) { return (std::uint32_t) p[3] << 24 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[1] << 8 | p[0]; }
std::uint64_t littleEndian64 (Bytes p) { return (std::uint64_t) littleEndian32 (p + 4) << 32 | littleEndian32 (p); }

constexpr char kTrailerName[] = "JUCEPrivateData";
constexpr std::int64_t kTrailerNameLength = sizeof (kTrailerName) - 1;
// Before the name: the private data's length (8 bytes); before the private data: 8 zero bytes.
constexpr std::int64_t kTrailerOverhead = kTrailerNameLength + 8 + 8;
constexpr int kMaxTreeDepth = 8;

// The client decodes the last bytes as UTF-8 text to compare them with the trailer's name; a lead
// byte near the end makes it read continuation bytes past the end.
bool nameDecodesInside (Bytes p, std::int64_t n)
{
    for (std::int64_t i = 0; i < n && p[i] != 0;)
    {
        const unsigned c = p[i++];
        int extra = 0;
        for (unsigned bit = 0x40; (c & 0x80) != 0 && (c & bit) != 0 && bit > 0x8; bit >>= 1)
            ++extra;

        for (int k = 0; k < extra; ++k, ++i)
        {
            if (i >= n)
                return false;
            if ((p[i] & 0xc0) != 0x80)
                break;
        }
    }
    return true;
}

// JUCE's binary value tree as its stream reader takes it: reads at the end give zeros for free,
// so every count must be covered by bytes still to come, or the reader loops or allocates for it.
struct TreeReader
{
    Bytes p;
    std::int64_t left;

    enum class Result { unsafe, stop, ok };

    void skip (std::int64_t k)
    {
        k = k < left ? k : left;
        p += k;
        left -= k;
    }

    int readByte()
    {
        if (left == 0)
            return 0;
        --left;
        return *p++;
    }

    // A zero-terminated string; whether it was empty.
    bool readString()
    {
        bool any = false;
        while (left > 0)
        {
            --left;
            if (*p++ == 0)
                break;
            any = true;
        }
        return any;
    }

    std::int64_t readCompressedInt()
    {
        const int sizeByte = readByte();
        const int numBytes = sizeByte & 0x7f;
        if (sizeByte == 0 || numBytes > 4)
            return 0;
        if (left < numBytes)
        {
            skip (left);
            return 0;
        }

        std::uint32_t value = 0;
        for (int i = 0; i < numBytes; ++i)
            value |= (std::uint32_t) p[i] << (8 * i);
        skip (numBytes);

        const auto number = (std::int64_t) (std::int32_t) value;
        return (sizeByte & 0x80) != 0 ? -number : number;
    }

    bool readVar (int depth)
    {
        const auto numBytes = readCompressedInt();
        if (numBytes <= 0)
            return true;

        switch (readByte())
        {
            case 1: skip (4); return true;             // int
            case 2: case 3: return true;               // bool
            case 4: case 6: skip (8); return true;     // double, int64
            case 8:                                    // binary: allocated before it is read
                if (numBytes - 1 > left)
                    return false;
                skip (numBytes - 1);
                return true;
            case 7:                                    // array
            {
                const auto count = readCompressedInt();
                if (count > left || depth >= kMaxTreeDepth)
                    return false;
                for (std::int64_t i = 0; i < count; ++i)
                    if (! readVar (depth + 1))
                        return false;
                return true;
            }
            default: skip (numBytes - 1); return true; // string and anything else
        }
    }

    Result readTree (int depth)
    {
        if (depth > kMaxTreeDepth)
            return Result::unsafe;
        if (! readString())
            return Result::stop; // no type: an invalid tree ends the reading

        const auto numProperties = readCompressedInt();
        if (numProperties < 0)
            return Result::ok; // read as a tree without properties or children
        if (numProperties > left)
            return Result::unsafe;
        for (std::int64_t i = 0; i < numProperties; ++i)
            if (readString() && ! readVar (depth))
                return Result::unsafe;

        const auto numChildren = readCompressedInt();
        if (numChildren > left)
            return Result::unsafe;
        for (std::int64_t i = 0; i < numChildren; ++i)
        {
            // An invalid child ends this tree's children; the tree itself still counts.
            const auto child = readTree (depth + 1);
            if (child == Result::unsafe)
                return Result::unsafe;
            if (child == Result::stop)
                break;
        }
        return Result::ok;
    }
};

// What the client's own state reader does with a block before handing the rest to the processor:
// it looks for the trailer and, when it finds one, cuts the private data off the end.
bool stateOk (Bytes p, std::int64_t n)
{
    if (n < 0)
        return false;
    if (n < kTrailerNameLength + 8)
        return true;

    Bytes name = p + n - kTrailerNameLength;
    if (! nameDecodesInside (name, kTrailerNameLength))
        return false;
    if (std::memcmp (name, kTrailerName, (size_t) kTrailerNameLength) != 0)
        return true;

    if (n < kTrailerOverhead)
        return false;
    const auto privateSize = littleEndian64 (name - 8);
    if (privateSize > (std::uint64_t) (n - kTrailerOverhead))
        return false;

    TreeReader reader { name - 8 - privateSize, (std::int64_t) privateSize };
    return privateSize == 0 || reader.readTree (0) != TreeReader::Result::unsafe;
}

// A VST2 bank holding one chunk: a 160-byte header, the chunk's length at 156.
bool bankOk (Bytes p, std::int64_t n)
{
    constexpr std::int64_t header = 160;
    if (n < header)
        return false;

    const auto chunkSize = (std::int64_t) (std::int32_t) bigEndian32 (p + 156);
    return stateOk (p + header, chunkSize < n - header ? chunkSize : n - header);
}

// The VST2-compatible wrapping: "VstW", the length of the rest of its header, then a bank.
bool wrappedOk (Bytes p, std::int64_t n)
{
    if (n < 8)
        return false;

    const std::int64_t headerLength = (std::int64_t) bigEndian32 (p + 4) + 8;
    return headerLength <= n && bankOk (p + headerLength, n - headerLength);
}

// A whole .vstpreset: a chunk list at the offset stored at 40, whose "Comp" entries each hold a
// wrapped state. Where the client stops at an entry past the end, it reads everything as a plain
// state instead.
bool presetFileOk (Bytes p, std::int64_t n)
{
    if (n < 48)
        return stateOk (p, n);

    const auto listOffset = (std::int64_t) (std::int32_t) littleEndian32 (p + 40);
    if (listOffset < 0 || listOffset > n - 8)
        return false;

    const auto entryCount = (std::int64_t) (std::int32_t) littleEndian32 (p + listOffset + 4);
    for (std::int64_t i = 0; i < entryCount; ++i)
    {
        const auto entry = listOffset + 8 + 20 * i;
        if (entry + 20 > n)
            return stateOk (p, n);

        if (std::memcmp (p + entry, "Comp", 4) != 0)
            continue;

        const auto offset = littleEndian64 (p + entry + 4);
        const auto size = littleEndian64 (p + entry + 12);
        if (offset + size > (std::uint64_t) n)
            return stateOk (p, n);
        if (offset > (std::uint64_t) n || size > (std::uint64_t) n - offset)
            return false; // a negative offset or size that wrapped the client's sum
        if (! wrappedOk (p + offset, (std::int64_t) size))
            return false;
    }
    return true;
}
} // namespace

bool isSafe (const void* data, std::size_t numBytes)
{
    if (numBytes > kMaxBytes)
        return false;
    if (numBytes == 0)
        return true;
    if (data == nullptr)
        return false;

    const auto* p = static_cast<Bytes> (data);
    const auto n = (std::int64_t) numBytes;

    if (n >= 4)
    {
        if (std::memcmp (p, "VstW", 4) == 0)
            return wrappedOk (p, n);
        if (std::memcmp (p, "CcnK", 4) == 0)
            return bankOk (p, n);
        if (std::memcmp (p, "VST3", 4) == 0)
            return presetFileOk (p, n);
    }
    return stateOk (p, n);
}
} // namespace Vst3StateCheck
