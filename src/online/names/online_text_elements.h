#pragma once
// Text helpers of player names: Unicode white-space trimming and user-perceived characters (a base
// character with its combining marks, ZWNJ/ZWJ and variation selectors counts once).

#include <cstddef>
#include <string>
#include <string_view>

namespace Quillmoor::Online::TextElements {

bool IsWhiteSpace(char32_t c);
// The text without leading and trailing white space (Unicode's, not only ASCII's).
std::string_view Trim(std::string_view text);
bool IsBlank(std::string_view text);
// Whether the code point joins the text element before it.
bool Extends(char32_t c);
// The byte length of the first `count` text elements, and whether the text has more than that.
std::size_t PrefixOfElements(std::string_view text, std::size_t count, bool* more);
std::size_t CountElements(std::string_view text);
// Unicode general categories through HarfBuzz's functions.
bool IsLetter(char32_t c);
bool IsDecimalDigit(char32_t c);

}  // namespace Quillmoor::Online::TextElements
