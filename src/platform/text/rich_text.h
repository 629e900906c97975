#pragma once
// Rich-text tags: <color=#RRGGBB[AA]>, <b>, <size=N> (pixels) or <size=N%>, and <sprite=N>
// (also <sprite index=N>), each closed by its own </tag> except sprites. A tag that does not
// parse stays in the text as written. The entities "&lt;", "&gt;" and "&amp;" stand for their
// characters, so escaped text is shown literally.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text_types.h"

namespace Quillmoor::Platform {

// Stands for an inline sprite in the plain text (one character wide for bidi and wrapping).
inline constexpr char32_t kInlineSpriteChar = U'\uFFFC';

struct CharStyle {
    bool bold = false;
    bool hasColor = false;
    TextColor color{};
    float size = 0;          // absolute pixel size from <size=N>; 0 = the label's size
    float sizeScale = 1.0f;  // from <size=N%>
    int sprite = -1;         // sprite index for kInlineSpriteChar
    friend bool operator==(const CharStyle&, const CharStyle&) = default;
};

struct StyledText {
    std::u32string text;                 // tags removed
    std::vector<std::uint16_t> styleOf;  // per character, index into styles
    std::vector<CharStyle> styles;       // styles[0] is the plain style

    float SizeOf(std::size_t i, float baseSize) const {
        const CharStyle& s = styles[styleOf[i]];
        return (s.size > 0 ? s.size : baseSize) * s.sizeScale;
    }
};

// With `richText` false the text is taken literally.
StyledText ParseRichText(std::string_view utf8, bool richText);

// "#RRGGBB" or "#RRGGBBAA" (the '#' optional).
bool ParseHexColor(std::string_view text, TextColor& out);

}  // namespace Quillmoor::Platform
