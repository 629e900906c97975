#pragma once
// UTF-8 <-> code points: the one decoder of the game. Malformed bytes decode to U+FFFD, one per
// bad byte; overlong forms, surrogates and values past U+10FFFF count as malformed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

// One decoded code point and the bytes it came from.
struct Utf8CodePoint {
    char32_t value;
    std::size_t offset;  // of its first byte in the source
    std::size_t length;  // bytes (1 for a malformed byte)
};

// The code point that starts at byte `offset` (which must be inside `utf8`).
Utf8CodePoint DecodeUtf8At(std::string_view utf8, std::size_t offset);
std::vector<Utf8CodePoint> DecodeUtf8WithOffsets(std::string_view utf8);
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

// UTF-16 units of one code point: two outside the basic plane.
constexpr std::size_t Utf16Units(char32_t codepoint) { return codepoint >= 0x10000 ? 2 : 1; }
// The bytes of the longest start of `utf8` that holds at most `maxUnits` UTF-16 units; a code
// point that would straddle the limit is left out whole.
std::size_t Utf8PrefixWithinUtf16Units(std::string_view utf8, std::size_t maxUnits);

}  // namespace Quillmoor::Platform
