/*
 * Turns raw UTF-8 text into a name fit to show. Normalize trims, puts Default in place of a blank
 * result, cuts what is too long, then trims and tests again, since the cut can leave white space
 * or nothing visible. Trim and IsBlank work on decoded code points, so spaces of several bytes
 * count too; IsBlank also looks past control and format characters that Trim leaves in.
 */
#include "core/startup/player_display_name.h"

#include <cstdint>
#include <vector>

#include "platform/text/utf8.h"

namespace Quillmoor::HomeDesign::Controllers {
namespace {

using CodePoint = Platform::Utf8CodePoint;
constexpr auto Decode = Platform::DecodeUtf8WithOffsets;

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsControlOrFormat(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C ||
           c == 0x6DD || c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

std::string PlayerDisplayName::Trim(std::string_view value) {
    // Most names start and end in an ASCII letter or digit: nothing to decode then.
    const auto plainEnd = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F;
    };
    // Bytes of a multi-byte character are 0x80 or more, so they fail this test and go on to
    // decoding.
    if (!value.empty() && plainEnd(value.front()) && plainEnd(value.back())) return std::string(value);
    auto cps = Decode(value);
    std::size_t first = 0, last = cps.size();
    while (first < last && IsWhiteSpace(cps[first].value)) ++first;
    while (last > first && IsWhiteSpace(cps[last - 1].value)) --last;
    if (first == last) return {};
    std::size_t begin = cps[first].offset;
    // Offsets and lengths are in bytes. For a space, a two-byte é and a space, begin is 1 and end
    // is 1 + 2 = 3.
    std::size_t end = cps[last - 1].offset + cps[last - 1].length;
    return std::string(value.substr(begin, end - begin));
}

bool PlayerDisplayName::IsBlank(std::string_view value) {
    for (const CodePoint& cp : Decode(value))
        if (!IsWhiteSpace(cp.value) && !IsControlOrFormat(cp.value)) return false;
    return true;
}

std::string PlayerDisplayName::Normalize(std::string_view value) {
    std::string name = Trim(value);
    if (IsBlank(name)) return std::string(Default);
    // A pair that would straddle unit 80 is dropped whole, leaving 79.
    const std::size_t cut = Platform::Utf8PrefixWithinUtf16Units(name, MaxUtf16Units);
    if (cut < name.size()) {
        name = Trim(std::string_view(name).substr(0, cut));
        // 80 zero-width spaces followed by a letter pass the first test, but the cut drops the
        // letter.
        if (IsBlank(name)) return std::string(Default);
    }
    return name;
}

}  // namespace Quillmoor::HomeDesign::Controllers
