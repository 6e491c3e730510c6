#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// XML from outside the plug-in (preset files, clipboard text, state blocks) goes through these
// checks before JUCE's parser sees it: the parser is recursive, slow on many references and
// unsafe on some input, and the plug-in's own documents need none of what is refused.
namespace OutsideXml
{
// A state is about 1 KB and a preset file about 2 KB; anything larger is not ours.
constexpr std::size_t kMaxBytes = 1 << 20;
// The plug-in's documents nest two elements deep.
constexpr int kMaxNestingDepth = 16;

// UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing above U+10FFFF,
// no sequence cut short.
bool isStrictUtf8 (const char* bytes, std::size_t numBytes);

// The deepest element nesting of zero-terminated text, counted the way JUCE's parser descends
// (comments and declarations do not count, nor quoted attribute values).
int nestingDepth (const char* text);

// Parses UTF-8 bytes, or returns nothing when any check fails or the text is not XML. The text
// ends at its first zero byte, as it does for JUCE's parser.
std::unique_ptr<juce::XmlElement> parse (const char* utf8, std::size_t numBytes);
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// A preset file's text as UTF-8 bytes for parse: regular files only, up to kMaxBytes; UTF-16
// with a byte-order mark is converted. False for anything else.
bool readFile (const juce::File& file, juce::MemoryBlock& utf8);
} // namespace OutsideXml
