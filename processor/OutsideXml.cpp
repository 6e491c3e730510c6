#include "OutsideXml.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace OutsideXml
{
namespace
{
// A reference as JUCE's writer produces them: one of the five named entities, or a numeric
// reference to a Unicode scalar value. Gives its length in bytes, or 0.
int plainReferenceLength (const char* p)
{
    for (const char* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (std::strncmp (p, named, std::strlen (named)) == 0)
            return (int) std::strlen (named);

    if (p[1] != '#')
        return 0;

    const bool hex = p[2] == 'x' || p[2] == 'X';
    int i = hex ? 3 : 2;
    juce::int64 value = 0;

    for (int digits = 0; digits < (hex ? 8 : 12); ++digits, ++i)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) p[i])
                              : (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : -1);
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + digit;
    }

    const bool scalar = value >= 1 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
    return i > (hex ? 3 : 2) && p[i] == ';' && scalar ? i + 1 : 0;
}

// JUCE's XML parser can read past the end of its text or never return on some input: processing
// instructions inside elements, a DTD with entities, malformed or out-of-range character
// references. Preset documents hold none of these (only a leading XML declaration and perhaps
// comments), so text that holds any is refused unparsed.
bool holdsOnlyPlainMarkup (const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    if (std::strncmp (p, "<?xml", 5) == 0)
        if (const char* end = std::strstr (p, "?>"))
            p = end + 2;

    for (; *p != 0; ++p)
    {
        if (p[0] == '<' && (p[1] == '?' || (p[1] == '!' && ! (p[2] == '-' && p[3] == '-'))))
            return false;

        if (*p == '&')
        {
            const int length = plainReferenceLength (p);
            if (length == 0)
                return false;
            p += length - 1;
        }
    }

    return true;
}

bool isContinuation (unsigned char c) { return (c & 0xc0) == 0x80; }
} // namespace

bool isStrictUtf8 (const char* bytes, std::size_t numBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const unsigned char c = *p;

        if (c < 0x80)
        {
            ++p;
            continue;
        }

        // The lead byte gives the length and the range the second byte must lie in: that range
        // is what excludes overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
        int length = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)
            length = 2;
        else if (c >= 0xe0 && c <= 0xef)
        {
            length = 3;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            length = 4;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false; // a continuation byte, C0, C1 or F5 to FF

        if (end - p < length || p[1] < low || p[1] > high)
            return false;

        for (int i = 2; i < length; ++i)
            if (! isContinuation (p[i]))
                return false;

        p += length;
    }

    return true;
}

int nestingDepth (const char* text)
{
    int depth = 0, deepest = 0;

    for (const char* p = text; *p != 0; ++p)
    {
        if (*p != '<')
            continue;

        if (std::strncmp (p, "<!--", 4) == 0)
        {
            const char* end = std::strstr (p + 4, "-->");
            if (end == nullptr)
                break;
            p = end + 2;
            continue;
        }

        if (p[1] == '?' || p[1] == '!')
            continue;

        if (p[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            continue;
        }

        // An opening tag: to its '>', stepping over quoted values; "/>" closes it at once.
        const char* q = p + 1;
        char quote = 0;
        for (; *q != 0 && (quote != 0 || *q != '>'); ++q)
            if (quote == 0 && (*q == '"' || *q == '\''))
                quote = *q;
            else if (*q == quote)
                quote = 0;

        if (*q == 0)
            break;

        if (q[-1] != '/')
            deepest = juce::jmax (deepest, ++depth);
        p = q;
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> parse (const char* utf8, std::size_t numBytes)
{
    if (utf8 == nullptr)
        return {};

    numBytes = (std::size_t) (std::find (utf8, utf8 + numBytes, 0) - utf8);

    if (numBytes == 0 || numBytes > kMaxBytes || ! isStrictUtf8 (utf8, numBytes))
        return {};

    const auto text = juce::String::fromUTF8 (utf8, (int) numBytes);
    const char* raw = text.toRawUTF8();

    if (nestingDepth (raw) > kMaxNestingDepth || ! holdsOnlyPlainMarkup (raw))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool readFile (const juce::File& file, juce::MemoryBlock& utf8)
{
    // Not a FIFO (which blocks), a device (which never ends) or a folder; and not large.
    std::error_code error;
    const auto path = std::filesystem::u8path (file.getFullPathName().toRawUTF8());

    if (! std::filesystem::is_regular_file (path, error))
        return false;

    const auto size = std::filesystem::file_size (path, error);
    if (error || size > kMaxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // The file may have grown since: never read past the limit.
    juce::MemoryBlock bytes;
    if (in.readIntoMemoryBlock (bytes, (ssize_t) kMaxBytes + 1) > kMaxBytes)
        return false;

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto numBytes = bytes.getSize();

    // UTF-16 with its byte-order mark is converted as JUCE reads it; everything else must be
    // UTF-8, with or without a byte-order mark, and is checked as it stands.
    if (numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
    {
        const auto text = juce::String::createStringFromData (data, (int) numBytes);
        utf8.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    else if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        utf8.replaceAll (data + 3, numBytes - 3);
    else
        utf8.swapWith (bytes);

    return true;
}
} // namespace OutsideXml
